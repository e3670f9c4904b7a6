/*
 * Shows SQL text in a modal dialog with a fixed-width font and returns it edited. The constructor
 * registers itself in frmSQL, and the destructor clears that only if it is still the registered
 * dialog. EditSqlText uses that dialog, or a temporary one.
 */
#include "EditSQL.h"

#include "ui_EditSQL.h"

TfrmSQL* frmSQL = nullptr;

TfrmSQL::TfrmSQL(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmSQL>()) {
  ui->setupUi(this);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  QFont font("Courier New");
  font.setPointSize(10);
  ui->txtMain->setFont(font);
  connect(ui->btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  frmSQL = this;
}

TfrmSQL::~TfrmSQL() {
  if (frmSQL == this) frmSQL = nullptr;
}

std::string TfrmSQL::Execute(const std::string& sql) {
  ui->txtMain->setPlainText(QString::fromStdString(sql));
  if (exec() != QDialog::Accepted) return sql;
  std::string edited;
  // Splitting on LF and appending CR LF gives every line, the last one included, a CR LF ending:
  // "a\nb" becomes "a\r\nb\r\n".
  for (const QString& line : ui->txtMain->toPlainText().split('\n'))
    edited += line.toStdString() + "\r\n";
  return edited;
}

std::string EditSqlText(QWidget* parent, const std::string& sql) {
  if (frmSQL) return frmSQL->Execute(sql);
  return TfrmSQL(parent).Execute(sql);
}
