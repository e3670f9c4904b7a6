/*
 * A modal column chooser. Execute stores the connection and table, fills the list through
 * getColumnInfo only while the list is still empty and the connection is connected, runs the
 * dialog, then returns the selected entry's text.
 */
#include "PickFields.h"

#include "Glob.h"
#include "QryThread.h"
#include "Todbc.h"
#include "ui_PickFields.h"

#include <vector>

TfrmPickFields::TfrmPickFields(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmPickFields>()) {
  ui->setupUi(this);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::close);
  connect(ui->lstMain, &QListWidget::itemDoubleClicked, this, &QDialog::close);
}

TfrmPickFields::~TfrmPickFields() = default;

std::string TfrmPickFields::Execute(TDereviDB* connection, const std::string& table) {
  dereviDB = connection;
  tableName = table;
  // When the connection refuses, the chooser is not shown and an empty name is returned.
  if (dereviDB && TQryThread::RefuseWhileRunning(*dereviDB)) return {};
  {
    // The busy cursor ends with this block, before the dialog runs.
    BusyCursor busy;
    if (dereviDB && dereviDB->Connected && ui->lstMain->count() == 0) FillFields();
    ui->lblTableName->setText(QString::fromStdString(tableName));
  }
  exec();
  const QListWidgetItem* item = ui->lstMain->currentItem();
  // A current row that the user deselected counts as no choice.
  return item && item->isSelected() ? item->text().toStdString() : std::string();
}

void TfrmPickFields::FillFields() {
  std::vector<std::string> names;
  // Without a connection the list is still cleared and left empty.
  if (dereviDB) dereviDB->getColumnInfo(tableName, &names);
  ui->lstMain->clear();
  for (const std::string& name : names) ui->lstMain->addItem(QString::fromStdString(name));
}
