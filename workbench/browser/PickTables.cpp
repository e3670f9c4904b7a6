#include "PickTables.h"

#include "Glob.h"
#include "Host.h"
#include "OwnerCombo.h"
#include "QryThread.h"
#include "Todbc.h"
#include "ui_PickTables.h"

#include <vector>

namespace {

constexpr int kTablesAndViews = 4;

}  // namespace

TfrmPickTables::TfrmPickTables(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmPickTables>()) {
  ui->setupUi(this);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  connect(ui->btnAdd, &QPushButton::clicked, this, &TfrmPickTables::btnAddClick);
  connect(ui->btnClose, &QPushButton::clicked, this, &TfrmPickTables::btnCloseClick);
  connect(ui->cmbUsers, &QComboBox::activated, this, &TfrmPickTables::cmbUsersClick);
  connect(ui->lstMain, &QListWidget::itemDoubleClicked, this, &TfrmPickTables::lstMainDblClick);
}

TfrmPickTables::~TfrmPickTables() = default;

std::string TfrmPickTables::Execute(TDereviDB* connection) {
  ShowTables(connection, nullptr);
  return SelectedEntry();
}

void TfrmPickTables::ShowTables(TDereviDB* connection, MessageReceiver* notify) {
  notifyWindow = notify;
  dereviDB = connection;
  if (dereviDB && TQryThread::RefuseWhileRunning(*dereviDB)) return;
  {
    BusyCursor busy;
    if (dereviDB && dereviDB->Connected && ui->lstMain->count() == 0) {
      FillOwnerCombo(*ui->cmbUsers, *dereviDB, false);
      FillTables(kTablesAndViews, ChosenOwner(*ui->cmbUsers));
    }
  }
  ui->btnAdd->setVisible(notifyWindow != nullptr);
  exec();
}

void TfrmPickTables::FillTables(int typeFilter, const std::string& owner) {
  std::vector<std::string> names;
  if (dereviDB) dereviDB->GetTableNames(typeFilter, &names, owner, "");
  ui->lstMain->clear();
  for (const std::string& name : names) ui->lstMain->addItem(QString::fromStdString(name));
}

std::string TfrmPickTables::SelectedEntry() const {
  const QListWidgetItem* item = ui->lstMain->currentItem();
  return item && item->isSelected() ? item->text().toStdString() : std::string();
}

void TfrmPickTables::cmbUsersClick() {
  if (!dereviDB || TQryThread::RefuseWhileRunning(*dereviDB)) return;
  BusyCursor busy;
  FillTables(kTablesAndViews, ChosenOwner(*ui->cmbUsers));
}

void TfrmPickTables::btnAddClick() {
  const std::string name = SelectedEntry();
  if (!notifyWindow || name.empty()) return;
  // The whole name: a cut one would name another table or none.
  CurrentHost().SendMessage(*notifyWindow, WM_ADD_TABLE, 0,
                            reinterpret_cast<std::intptr_t>(name.c_str()));
}

void TfrmPickTables::lstMainDblClick() {
  if (ui->btnAdd->isVisibleTo(this)) btnAddClick();
  else btnCloseClick();
}

void TfrmPickTables::btnCloseClick() { close(); }
