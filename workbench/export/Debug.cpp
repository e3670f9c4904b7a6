/*
 * Shows, in a dialog, what an export template file holds: the user and data source of both
 * connections, the output table and owner, and both SQL texts. Button3Click reads the file named
 * in the text box through TExpFmt and fills the answer box. Passwords are replaced by the fixed
 * mask, so the decoded values never reach the screen. Button2Click closes the dialog.
 */
#include "Debug.h"

#include "ExpFmt.h"
#include "Glob.h"
#include "ui_Debug.h"

#include <QStringList>

#include <filesystem>
#include <system_error>

TfrmDebug::TfrmDebug(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmDebug>()) {
  ui->setupUi(this);
  connect(ui->Button3, &QPushButton::clicked, this, &TfrmDebug::Button3Click);
  connect(ui->Button1, &QPushButton::clicked, this, &TfrmDebug::Button1Click);
  connect(ui->Button2, &QPushButton::clicked, this, &TfrmDebug::Button2Click);
}

TfrmDebug::~TfrmDebug() = default;

void TfrmDebug::Button3Click() {
  const std::string file = ui->txtSxtFile->text().toStdString();
  std::error_code error;
  // The error_code overload returns false for a missing or unreadable path instead of throwing.
  if (!std::filesystem::is_regular_file(file, error)) {
    ShowInfoMsg("File does not exist");
    return;
  }
  // The kind '0' is only a starting value: reading replaces it with the kind byte stored in the
  // file.
  TExpFmt exportTemplate(file, '0');
  if (!exportTemplate.ReadFromFile()) {
    ShowInfoMsg("Error reading the SXT file");
    return;
  }
  const TExportConnectionInfo info = exportTemplate.GetConnectionInfo();
  auto text = [](const std::string& value) { return QString::fromStdString(value); };
  // The decoded passwords in `info` are left unused. The single-space entries put blank lines
  // between the connection details and each SQL text.
  const QStringList lines = {
      "Source UID: " + text(info.SourceUser), QString("Source PWD: ") + kPasswordMask,
      "Source DSN: " + text(info.SourceDSN),  "Target UID: " + text(info.TargetUser),
      QString("Target PWD: ") + kPasswordMask, "Target DSN: " + text(info.TargetDSN),
      "Output Table: " + text(info.TargetTable), "Output Owner: " + text(info.TargetOwner),
      " ", "Source SQL: ", text(info.SourceSQL), " ", "Target SQL: ", text(info.TargetSQL)};
  ui->txtAnswer->clear();
  ui->txtAnswer->setPlainText(lines.join('\n'));
}

void TfrmDebug::Button1Click() {}

void TfrmDebug::Button2Click() { close(); }
