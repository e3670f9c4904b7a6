/*
 * Runs the ODBC login dialog. Execute fills it from the stored settings (last data source and
 * user, whether the options group shows) and from the listed data sources, then runs it modally.
 * On OK it copies the answers out, cut to their buffer sizes, and stores them back. The per-source
 * options AutoCommit and ServerSideCursor are loaded when a source is picked and written as soon
 * as either box is clicked, so they stay stored even if the dialog is cancelled. The options
 * button's "tag" property records whether the group is shown.
 */
#include "Login.h"

#include "Glob.h"
#include "Todbc.h"
#include "ui_Login.h"

#include <QStringList>

namespace {

// Converts using the explicit length, so text holding NUL bytes is not cut short.
QString qs(const std::string& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

constexpr const char* kRecommendation =
    "It is recommended that you leave this option off. Turning this option on may affect the speed "
    "of data returned from the server. However, some implementation of ODBC driver requires that "
    "you use server side cursor in order to open multiple ODBC statements on the data source. If "
    "you are not sure and the program is working fine, leave this option off.";

}  // namespace

TfrmLogin::TfrmLogin(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmLogin>()) {
  ui->setupUi(this);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  ui->cmbDSN->setInsertPolicy(QComboBox::InsertAlphabetically);
  // Tag 1 means the options are shown; the ShowOptions call in Execute sets the real state before
  // the dialog appears.
  ui->btnOptions->setProperty("tag", 1);
  connect(ui->btnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(ui->btnOptions, &QPushButton::clicked, this, &TfrmLogin::btnOptionsClick);
  connect(ui->cmbDSN, &QComboBox::activated, this, &TfrmLogin::cmbDSNClick);
  connect(ui->chkServerSideCursor, &QCheckBox::clicked, this, &TfrmLogin::chkServerSideCursorClick);
  // Both boxes share one handler, which tells them apart by sender() and stores both values each
  // time.
  connect(ui->chkAutoCommit, &QCheckBox::clicked, this, &TfrmLogin::chkServerSideCursorClick);
}

TfrmLogin::~TfrmLogin() = default;

bool TfrmLogin::Execute(const std::vector<std::string>& dataSources, std::string& dsnOut,
                        std::string& uidOut, std::string& pwdOut, TLoginFlags& flagsOut) {
  std::string storedDsn = ReadSetting("DSN", "");
  std::string storedUser = ReadSetting("User", "");
  // Options load from the stored name before the list is filled, whether or not that source is
  // still listed.
  if (!storedDsn.empty()) LoadOptions(storedDsn);

  QStringList names;
  for (const std::string& name : dataSources) names << qs(name);
  names.sort(Qt::CaseInsensitive);
  ui->cmbDSN->clear();
  ui->cmbDSN->addItems(names);
  // A stored name missing from the list gives findText -1, leaving no source selected.
  ui->cmbDSN->setCurrentIndex(storedDsn.empty() ? -1 : ui->cmbDSN->findText(qs(storedDsn)));
  ui->txtUID->setText(qs(storedUser));
  ui->txtPWD->clear();
  ShowOptions(ReadSetting("ShowLoginOption", "Yes") == "Yes");

  if (exec() != QDialog::Accepted) return false;

  dsnOut = CutToBuffer(SelectedDataSource(), kDsnBufferSize);
  uidOut = CutToBuffer(ui->txtUID->text().toStdString(), kUidBufferSize);
  pwdOut = CutToBuffer(ui->txtPWD->text().toStdString(), kPwdBufferSize);
  // The password is never stored, and it is cleared both before the dialog shows and after its
  // value is taken.
  ui->txtPWD->clear();
  flagsOut.AutoCommit = ui->chkAutoCommit->isChecked();
  flagsOut.ServerSideCursor = ui->chkServerSideCursor->isChecked();
  WriteSetting("DSN", ui->cmbDSN->currentText().toStdString());
  WriteSetting("User", ui->txtUID->text().toStdString());
  // isVisibleTo is used because the dialog itself is hidden once exec returns, which would make
  // plain isVisible false.
  WriteSetting("ShowLoginOption", ui->grpBottom->isVisibleTo(this) ? "Yes" : "No");
  return true;
}

void TfrmLogin::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormActivate();
}

void TfrmLogin::FormActivate() {
  if (ui->txtUID->text().trimmed().isEmpty()) ui->cmbDSN->setFocus();
  else ui->txtPWD->setFocus();
}

std::string TfrmLogin::SelectedDataSource() const {
  // Index -1, meaning nothing chosen, gives an empty name, which chkServerSideCursorClick treats
  // as no source to store options for.
  return ui->cmbDSN->currentIndex() < 0 ? std::string() : ui->cmbDSN->currentText().toStdString();
}

void TfrmLogin::LoadOptions(const std::string& dataSource) {
  bool stored = DataSourceSettingsExist(dataSource);
  // A source with no stored group defaults to auto-commit on and server-side cursor off; with a
  // group, only the text "1" turns either on.
  ui->chkAutoCommit->setChecked(!stored || ReadDataSourceSetting(dataSource, "AutoCommit", "") == "1");
  ui->chkServerSideCursor->setChecked(stored &&
                                      ReadDataSourceSetting(dataSource, "ServerSideCursor", "") == "1");
}

void TfrmLogin::ShowOptions(bool show) {
  // The dialog's layout has a fixed size: it takes the short height without the options group.
  ui->grpBottom->setVisible(show);
  ui->btnOptions->setProperty("tag", show ? 1 : 0);
  ui->btnOptions->setText(show ? "&Options <<" : "&Options >>");
  layout()->activate();
}

void TfrmLogin::cmbDSNClick() {
  // Reloads the picked source's options; calls while the dialog is hidden do nothing.
  if (isVisible()) LoadOptions(SelectedDataSource());
}

void TfrmLogin::btnOptionsClick() { ShowOptions(ui->btnOptions->property("tag").toInt() == 0); }

void TfrmLogin::chkServerSideCursorClick() {
  // Only clicks on the shown dialog are stored; LoadOptions sets the boxes with setChecked, which
  // does not emit clicked.
  if (!isVisible()) return;
  // The advice appears only when server-side cursor is turned on, not when auto-commit changes or
  // the cursor is turned off.
  if (sender() == ui->chkServerSideCursor && ui->chkServerSideCursor->isChecked())
    ShowInfoMsg(kRecommendation);
  // Without a chosen data source there is no group to keep the options in.
  std::string dataSource = SelectedDataSource();
  if (dataSource.empty()) return;
  WriteDataSourceSetting(dataSource, "AutoCommit", ui->chkAutoCommit->isChecked() ? "1" : "0");
  WriteDataSourceSetting(dataSource, "ServerSideCursor",
                         ui->chkServerSideCursor->isChecked() ? "1" : "0");
}
