/*
 * Runs the HTML export wizard: Execute resets the pages through Prepare and shows the dialog
 * modally, and Next and Back move through opening, template, table properties, images, target
 * location, save-template and summary pages. On the opening page the user either loads an existing
 * template, which jumps straight to the summary, or builds a new one page by page. The page boxes
 * are written into Template by FillTemplate and read back from it by ShowTemplate, and those two
 * must stay mirror images. Finish saves the template when asked and then hands it to
 * TXFerHTMLData, whose progress texts arrive through HandleMessage.
 */
#include "HTML.h"

#include "EditSQL.h"
#include "Glob.h"
#include "HTMLIncludes.h"
#include "Todbc.h"
#include "XFerHTMLData.h"
#include "ui_HTML.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace {

using Field = THTMLFmt::Field;

// The marker every property box must contain. LacksPlaceholder compares it with upper-cased text,
// so it has to stay in upper case here.
constexpr const char* kPlaceholder = "::DATA";
// The setting that holds the last saved template's file name. btnFinishClick writes it after a
// successful save and Prepare reads it back into the template name box.
constexpr const char* kLastTemplateSetting = "LastHET";
constexpr const char* kTemplateFilter = "HTML export template (*.het)|*.het";
// The description names *.inc, *.htm and *.txt, but the pattern after the bar also accepts *.html.
constexpr const char* kIncludeFilter = "Include files (*.inc; *.htm; *.txt) |*.inc; *.htm; *.html; *.txt";

QString qs(const std::string& text) { return QString::fromStdString(text); }
std::string text(const QLineEdit* box) { return box->text().toStdString(); }
// The process's working directory, used for the default include files and the default target
// folder.
std::string CurrentFolder() { return QDir::currentPath().toStdString(); }

// An empty or blank box passes, because only a box with text that lacks the marker fails. The
// match ignores case: "<td> ::data </td>" upper-cases to contain ::DATA and passes, while
// "<td></td>" fails.
bool LacksPlaceholder(const QLineEdit* box) {
  const QString value = box->text().trimmed();
  return !value.isEmpty() && !value.toUpper().contains(kPlaceholder);
}

}  // namespace

TfrmHTML::TfrmHTML(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmHTML>()) {
  ui->setupUi(this);
  // Grouping ties the two template buttons to one choice and the three run buttons to another.
  auto* templateChoice = new QButtonGroup(this);
  templateChoice->addButton(ui->btnNewTemplate);
  templateChoice->addButton(ui->btnExistingTemplate);
  auto* runChoice = new QButtonGroup(this);
  for (QPushButton* button : {ui->btnRunOnly, ui->btnRunAndSave, ui->btnSaveOnly}) {
    runChoice->addButton(button);
    // All three run buttons share one handler, since btnRunOnlyClick reads every button's state
    // rather than the sender.
    connect(button, &QPushButton::clicked, this, &TfrmHTML::btnRunOnlyClick);
  }
  connect(ui->btnClose, &QPushButton::clicked, this, &TfrmHTML::btnCloseClick);
  connect(ui->btnNext, &QPushButton::clicked, this, &TfrmHTML::btnNextClick);
  connect(ui->btnBack, &QPushButton::clicked, this, &TfrmHTML::btnBackClick);
  connect(ui->btnFinish, &QPushButton::clicked, this, &TfrmHTML::btnFinishClick);
  // Both template buttons go to the same handler, which shows the template file box only while
  // Existing is checked.
  connect(ui->btnNewTemplate, &QPushButton::clicked, this, &TfrmHTML::btnExistingTemplateClick);
  connect(ui->btnExistingTemplate, &QPushButton::clicked, this, &TfrmHTML::btnExistingTemplateClick);
  connect(ui->chkPages, &QCheckBox::clicked, this, &TfrmHTML::chkPagesClick);
  // Linking images only changes which controls are enabled, so it reuses the paging handler.
  connect(ui->chkLinkImages, &QCheckBox::clicked, this, &TfrmHTML::chkPagesClick);
  connect(ui->chkAltProp, &QCheckBox::clicked, this, &TfrmHTML::chkAltPropClick);
  connect(ui->btnBrowseTemplateFile, &QPushButton::clicked, this, &TfrmHTML::btnBrowseTemplateFileClick);
  // The lambdas pass the target box, so one browse handler serves both the header and the footer.
  connect(ui->btnHeaderBrowse, &QPushButton::clicked, this, [this] { btnHeaderBrowseClick(ui->txtHeader); });
  connect(ui->btnFooterBrowse, &QPushButton::clicked, this, [this] { btnHeaderBrowseClick(ui->txtFooter); });
  connect(ui->btnBrowseTargetLoc, &QPushButton::clicked, this, &TfrmHTML::btnBrowseTargetLocClick);
  connect(ui->btnSaveTmplateBrows, &QPushButton::clicked, this, &TfrmHTML::btnSaveTmplateBrowsClick);
  connect(ui->btnViewSQL, &QPushButton::clicked, this, &TfrmHTML::btnViewSQLClick);
  // Finish stays off until a summary page enables it, and Back stays off on the first page. The
  // two handler calls then match visibility to the buttons' initial states.
  ui->btnFinish->setEnabled(false);
  ui->btnBack->setEnabled(false);
  ShowPage(ui->tbOpening);
  btnExistingTemplateClick();
  btnRunOnlyClick();
}

TfrmHTML::~TfrmHTML() = default;

// Returns exec's result, which is Accepted only when btnFinishClick reaches accept. Prepare runs
// first, so a reused dialog starts again from its defaults.
int TfrmHTML::Execute(const std::string& selectText, TDereviDB* sourceDB) {
  Prepare(selectText, sourceDB);
  return exec();
}

// The credentials are kept so FillTemplate can store them and Run can tell whether a template was
// made for this same login. With a null sourceDB the earlier User, Password and DataSource stay as
// they were.
void TfrmHTML::Prepare(const std::string& selectText, TDereviDB* sourceDB) {
  SelectText = selectText;
  SourceDB = sourceDB;
  if (sourceDB) {
    User = sourceDB->UID;
    Password = sourceDB->PWD;
    DataSource = sourceDB->DSN;
  }
  ShowPage(ui->tbOpening);
  ui->pgcTableProp->setCurrentWidget(ui->tbHeaderProp);
  SetDefaults();
  ui->txtTemplateFileName->setText(qs(ReadSetting(kLastTemplateSetting, "")));
}

// The handler calls at the end are needed because setChecked does not emit clicked, so the enabled
// states would otherwise stay stale.
void TfrmHTML::SetDefaults() {
  ui->txtHeader->setText(qs(CurrentFolder() + "/DHeader.inc"));
  ui->txtFooter->setText(qs(CurrentFolder() + "/DFooter.inc"));
  ui->chkPages->setChecked(true);
  ui->txtRecPerPage->setText("25");
  ui->chkLinkImages->setChecked(false);
  ui->txtHeaderProp->setText("<th bgcolor=\"#000000\"><font color=\"#FFFFFF\"> ::DATA </font></th>");
  ui->txtEvenRows->setText("<tr BGCOLOR=\"#FFFFCC\"> ::DATA </tr>");
  ui->txtOddRows->setText("<tr BGCOLOR=\"#FFFFFF\"> ::DATA </tr>");
  ui->txtEvenCols->setText("<td> ::DATA </td>");
  ui->txtOddCols->setText("<td> ::DATA </td>");
  ui->chkAltProp->setChecked(true);
  // Both progress labels stay hidden until Run shows them.
  ui->lblProgress1->hide();
  ui->lblProgress2->hide();
  chkPagesClick();
  chkAltPropClick();
}

// Only WM_TASK_PROGRESS is handled, and every message returns 0. lParam is read at once as UTF-8
// text, and repaint draws the label now instead of at a later event loop pass.
std::intptr_t TfrmHTML::HandleMessage(int message, std::intptr_t, std::intptr_t lParam) {
  if (message != WM_TASK_PROGRESS) return 0;
  ui->lblProgress2->setText(QString::fromUtf8(reinterpret_cast<const char*>(lParam)));
  ui->lblProgress2->repaint();
  return 0;
}

void TfrmHTML::ShowPage(QWidget* page) { ui->pgcMain->setCurrentWidget(page); }

// Shows the message, then moves focus to the box at fault when one is given.
void TfrmHTML::Refuse(const std::string& message, QWidget* focus) {
  ShowErrorMsg(message);
  if (focus) focus->setFocus();
}

// ---------------------------------------------------------------- moving between pages

void TfrmHTML::btnCloseClick() { reject(); }

// Each branch validates its page and moves on only when the checks pass. The images page is shown
// only when paging and linked images are both checked.
void TfrmHTML::btnNextClick() {
  QWidget* page = ui->pgcMain->currentWidget();
  if (page == ui->tbOpening) {
    NextFromOpening();
  } else if (page == ui->tbTemplate) {
    NextFromTemplate();
  } else if (page == ui->tbTableProp) {
    if (CheckTableProperties()) ShowPage(UsesImages() ? ui->tbImages : ui->tbTargetLoc);
  } else if (page == ui->tbImages) {
    ShowPage(ui->tbTargetLoc);
  } else if (page == ui->tbTargetLoc) {
    if (CheckTarget()) ShowPage(ui->tbSaveTemplate);
  } else if (page == ui->tbSaveTemplate) {
    NextFromRunPage();
  }
}

// Mirrors btnNextClick's order. From the summary, an existing template goes back to the opening
// page, because it skipped every page in between. Finish goes off and Next comes back on, since
// only a summary page turns Finish on.
void TfrmHTML::btnBackClick() {
  ui->btnFinish->setEnabled(false);
  ui->btnNext->setEnabled(true);
  QWidget* page = ui->pgcMain->currentWidget();
  QWidget* previous = ui->tbOpening;
  if (page == ui->tbTableProp) previous = ui->tbTemplate;
  else if (page == ui->tbImages) previous = ui->tbTableProp;
  else if (page == ui->tbTargetLoc) previous = UsesImages() ? ui->tbImages : ui->tbTableProp;
  else if (page == ui->tbSaveTemplate) previous = ui->tbTargetLoc;
  else if (page == ui->tbSummary && !ui->btnExistingTemplate->isChecked()) previous = ui->tbSaveTemplate;
  ShowPage(previous);
  ui->btnBack->setEnabled(previous != ui->tbOpening);
}

bool TfrmHTML::NextFromOpening() {
  if (!ui->btnNewTemplate->isChecked() && !ui->btnExistingTemplate->isChecked()) {
    Refuse("Please select either a new or existing template", nullptr);
    return false;
  }
  if (ui->btnExistingTemplate->isChecked()) {
    if (!LoadExistingTemplate()) return false;
  } else if (TrimText(SelectText).empty()) {
    Refuse("The SQL query string is empty. You must select a query to run in order to publish", nullptr);
    return false;
  } else {
    ShowPage(ui->tbTemplate);
  }
  ui->btnBack->setEnabled(true);
  return true;
}

// Loads the named template, takes its query in place of the one passed to Execute, fills the boxes
// from it and shows the summary with Finish on.
bool TfrmHTML::LoadExistingTemplate() {
  const std::string name = TrimText(text(ui->txtTemplateFileName));
  std::error_code error;
  if (name.empty()) {
    Refuse("Please select an HTML export template file", ui->txtTemplateFileName);
    return false;
  }
  // The error_code overload does not throw, so a filesystem error is treated like a missing file.
  if (!std::filesystem::exists(name, error)) {
    Refuse("HTML Export template file " + name + " does not exist", ui->txtTemplateFileName);
    return false;
  }
  Template.setFileName(name);
  if (!Template.readFromFile()) {
    Refuse(Template.LastError, ui->txtTemplateFileName);
    return false;
  }
  SelectText = Template.SelectText;
  ShowTemplate();
  BuildSummary();
  ShowPage(ui->tbSummary);
  ui->btnFinish->setEnabled(true);
  ui->btnNext->setEnabled(false);
  return true;
}

// The rows-per-page value is checked only while paging is on. GenerateIncludeFiles returns an
// empty text on success and a failure message otherwise.
bool TfrmHTML::NextFromTemplate() {
  if (ui->chkPages->isChecked()) {
    const std::string failure = RowsPerPageFailure(RowsPerPage());
    if (!failure.empty()) {
      Refuse(failure, ui->txtRecPerPage);
      return false;
    }
  }
  const std::string failure = GenerateIncludeFiles(text(ui->txtHeader), text(ui->txtFooter));
  if (!failure.empty()) {
    Refuse(failure, ui->txtHeader);
    return false;
  }
  ShowPage(ui->tbTableProp);
  // The target folder is filled only when it is blank, so a folder chosen earlier survives a trip
  // Back and Next again.
  if (TrimText(text(ui->txtTargetLoc)).empty()) ui->txtTargetLoc->setText(qs(CurrentFolder()));
  return true;
}

// The odd-row and odd-column boxes are checked only while alternate properties are on. The first
// failing box has its tab brought forward so that the focused box is visible.
bool TfrmHTML::CheckTableProperties() {
  struct Check {
    QLineEdit* box;
    QWidget* page;
    const char* message;
    bool wanted;
  };
  const bool alternate = ui->chkAltProp->isChecked();
  const Check checks[] = {
      {ui->txtHeaderProp, ui->tbHeaderProp, "You must have a ::DATA variable in the Table Header.", true},
      {ui->txtEvenRows, ui->tbRowProp, "You must have a ::DATA variable in row property.", true},
      {ui->txtOddRows, ui->tbRowProp, "You must have a ::DATA variable in row property.", alternate},
      {ui->txtEvenCols, ui->tbColProp, "You must have a ::DATA variable in columns property.", true},
      {ui->txtOddCols, ui->tbColProp, "You must have a ::DATA variable in columns property.", alternate},
  };
  for (const Check& check : checks) {
    if (!check.wanted || !LacksPlaceholder(check.box)) continue;
    ui->pgcTableProp->setCurrentWidget(check.page);
    Refuse(check.message, check.box);
    return false;
  }
  return true;
}

// PagePrefixFailure returns an empty text when the file prefix is acceptable.
bool TfrmHTML::CheckTarget() {
  const std::string failure = PagePrefixFailure(text(ui->txtFName));
  if (failure.empty()) return true;
  Refuse(failure, ui->txtFName);
  return false;
}

// Requires one run choice and, unless the choice is run only, a template file name. The template
// is filled before the summary is built.
bool TfrmHTML::NextFromRunPage() {
  const bool runOnly = ui->btnRunOnly->isChecked();
  if (!runOnly && !ui->btnRunAndSave->isChecked() && !ui->btnSaveOnly->isChecked()) {
    Refuse("Please select an option before proceeding", nullptr);
    return false;
  }
  const QString name = ui->txtSaveTemplate->text().trimmed();
  if (!runOnly && name.isEmpty()) {
    Refuse("Must provide a name for the template file.", ui->txtSaveTemplate);
    return false;
  }
  // Adds the extension only when the name has none: "report" becomes "report.het", while
  // "report.old" stays as typed.
  if (!runOnly && QFileInfo(name).suffix().isEmpty()) ui->txtSaveTemplate->setText(name + ".het");
  if (!FillTemplate()) return false;
  BuildSummary();
  ShowPage(ui->tbSummary);
  ui->btnFinish->setEnabled(true);
  ui->btnNext->setEnabled(false);
  return true;
}

// ---------------------------------------------------------------- the template and the summary

bool TfrmHTML::UsesImages() const { return ui->chkPages->isChecked() && ui->chkLinkImages->isChecked(); }

// 25 is the fallback handed to TextToInt.
int TfrmHTML::RowsPerPage() const { return TextToInt(TrimText(text(ui->txtRecPerPage)), 25); }

// The password goes first because SetPassword can refuse it, and then nothing else is stored.
// Without alternation the odd fields get the even texts, which lets ShowTemplate infer alternation
// from unequal values. Images left out are stored as empty texts.
bool TfrmHTML::FillTemplate() {
  if (!Template.SetPassword(Password)) {
    Refuse("The password of this connection is too long to be kept in a template.", nullptr);
    return false;
  }
  const bool alternate = ui->chkAltProp->isChecked();
  const bool images = ui->chkLinkImages->isChecked();
  const std::pair<Field, std::string> values[] = {
      {Field::HeaderFile, text(ui->txtHeader)},
      {Field::FooterFile, text(ui->txtFooter)},
      {Field::HeadingCell, text(ui->txtHeaderProp)},
      {Field::EvenRow, text(ui->txtEvenRows)},
      {Field::OddRow, text(alternate ? ui->txtOddRows : ui->txtEvenRows)},
      {Field::EvenColumn, text(ui->txtEvenCols)},
      {Field::OddColumn, text(alternate ? ui->txtOddCols : ui->txtEvenCols)},
      {Field::TargetFolder, text(ui->txtTargetLoc)},
      {Field::Prefix, text(ui->txtFName)},
      {Field::FirstImage, images ? text(ui->txtMoveFirst) : ""},
      {Field::PreviousImage, images ? text(ui->txtMovePrevious) : ""},
      {Field::NextImage, images ? text(ui->txtMoveNext) : ""},
      {Field::LastImage, images ? text(ui->txtMoveLast) : ""},
      {Field::User, User},
      {Field::DataSource, DataSource},
  };
  for (const auto& [field, value] : values) Template.Set(field, value);
  // -1 stands for a single page, and ShowTemplate reads -1 back as paging off.
  Template.SetRowsPerPage(ui->chkPages->isChecked() ? RowsPerPage() : -1);
  return true;
}

// Reverses FillTemplate. The check boxes are not stored but inferred: paging from a row count
// other than -1, linked images from any non-blank image field, and alternation from odd texts that
// differ from even ones.
void TfrmHTML::ShowTemplate() {
  const std::pair<QLineEdit*, Field> boxes[] = {
      {ui->txtHeader, Field::HeaderFile},       {ui->txtFooter, Field::FooterFile},
      {ui->txtHeaderProp, Field::HeadingCell},  {ui->txtEvenRows, Field::EvenRow},
      {ui->txtOddRows, Field::OddRow},          {ui->txtEvenCols, Field::EvenColumn},
      {ui->txtOddCols, Field::OddColumn},       {ui->txtTargetLoc, Field::TargetFolder},
      {ui->txtFName, Field::Prefix},            {ui->txtMoveFirst, Field::FirstImage},
      {ui->txtMovePrevious, Field::PreviousImage}, {ui->txtMoveNext, Field::NextImage},
      {ui->txtMoveLast, Field::LastImage},
  };
  for (const auto& [box, field] : boxes) box->setText(qs(Template.Get(field)));
  const int rows = Template.GetRowsPerPage();
  ui->txtRecPerPage->setText(QString::number(rows));
  ui->chkPages->setChecked(rows != -1);
  ui->chkLinkImages->setChecked(!TrimText(Template.Get(Field::FirstImage) + Template.Get(Field::PreviousImage) +
                                          Template.Get(Field::NextImage) + Template.Get(Field::LastImage))
                                     .empty());
  ui->chkAltProp->setChecked(Template.Get(Field::OddRow) != Template.Get(Field::EvenRow) ||
                             Template.Get(Field::OddColumn) != Template.Get(Field::EvenColumn));
  chkPagesClick();
  chkAltPropClick();
}

void TfrmHTML::BuildSummary() {
  QStringList lines{"--------------  Summary Information   -------------"};
  const QString header = ui->txtHeader->text().trimmed(), footer = ui->txtFooter->text().trimmed();
  lines << (header.isEmpty() ? "Auto-generated HTML header will be used." : "Header file: " + ui->txtHeader->text());
  lines << (footer.isEmpty() ? "Auto-generated HTML footer will be used." : "Footer file: " + ui->txtFooter->text());
  lines << (ui->chkPages->isChecked()
                ? "Will display " + QString::number(RowsPerPage()) + " records per page."
                : QString("All the data will be exported to only one page."));
  if (ui->chkAltProp->isChecked()) lines << "Odd and even rows/columns will have different properties";
  lines << "Target location: " + ui->txtTargetLoc->text();
  if (!ui->txtFName->text().trimmed().isEmpty()) lines << "HTML file prefix: " + ui->txtFName->text();
  ui->txtSummary->setPlainText(lines.join('\n'));
}

// ---------------------------------------------------------------- controls

void TfrmHTML::btnExistingTemplateClick() {
  const bool existing = ui->btnExistingTemplate->isChecked();
  ui->txtTemplateFileName->setVisible(existing);
  ui->btnBrowseTemplateFile->setVisible(existing);
}

void TfrmHTML::chkPagesClick() {
  const bool pages = ui->chkPages->isChecked();
  ui->lblRecPerPage->setEnabled(pages);
  ui->txtRecPerPage->setEnabled(pages);
  ui->chkLinkImages->setEnabled(pages);
}

// Without alternation the even boxes apply to every row and column, so their labels say ALL and
// the odd boxes are disabled.
void TfrmHTML::chkAltPropClick() {
  const bool alternate = ui->chkAltProp->isChecked();
  for (QWidget* odd : {static_cast<QWidget*>(ui->lblOddRows), static_cast<QWidget*>(ui->txtOddRows),
                       static_cast<QWidget*>(ui->lblOddCols), static_cast<QWidget*>(ui->txtOddCols)})
    odd->setEnabled(alternate);
  ui->lblEvenRows->setText(alternate ? "Properties for EVEN numbered rows" : "Properties for ALL rows");
  ui->lblEvenCols->setText(alternate ? "Properties for EVEN numbered columns" : "Properties for ALL columns");
}

// The template name box appears only when a choice that saves is checked.
void TfrmHTML::btnRunOnlyClick() {
  const bool save = ui->btnRunAndSave->isChecked() || ui->btnSaveOnly->isChecked();
  ui->lblSaveTemplate->setVisible(save);
  ui->txtSaveTemplate->setVisible(save);
  ui->btnSaveTmplateBrows->setVisible(save);
}

void TfrmHTML::btnBrowseTemplateFileClick() {
  const std::string file = SelectOpenFile(kTemplateFilter);
  if (!file.empty()) ui->txtTemplateFileName->setText(qs(file));
}

void TfrmHTML::btnHeaderBrowseClick(QLineEdit* box) {
  const std::string file = SelectOpenFile(kIncludeFilter);
  if (!file.empty()) box->setText(qs(file));
}

void TfrmHTML::btnBrowseTargetLocClick() {
  const std::string folder = BrowseForFolder("Select the target location for the HTML files.");
  if (!folder.empty()) ui->txtTargetLoc->setText(qs(folder));
}

void TfrmHTML::btnSaveTmplateBrowsClick() {
  QFileDialog dialog(this, QString(), QString(), "HTML export template (*.het)");
  // Appends .het when the chosen name has no suffix.
  dialog.setDefaultSuffix("het");
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
    ui->txtSaveTemplate->setText(dialog.selectedFiles().front());
}

void TfrmHTML::btnViewSQLClick() {
  // The edited query replaces SelectText and reaches the template only at Finish.
  SelectText = EditSqlText(this, SelectText);
}

// ---------------------------------------------------------------- finishing

void TfrmHTML::btnFinishClick() {
  // The query is copied first, so both the saved template and the run use any edited text.
  Template.SelectText = SelectText;
  const bool existing = ui->btnExistingTemplate->isChecked();
  // Only a new template that is not run-only is saved, and a failed save stops before any run.
  if (!existing && !ui->btnRunOnly->isChecked()) {
    Template.setFileName(text(ui->txtSaveTemplate));
    if (!Template.writeToFile()) {
      Refuse(Template.LastError, nullptr);
      return;
    }
    WriteSetting(kLastTemplateSetting, Template.GetFileName());
  }
  // An existing template always runs, and a new one runs unless the choice is save only. A failed
  // run keeps the dialog open; otherwise it closes as accepted.
  if ((existing || !ui->btnSaveOnly->isChecked()) && !Run()) return;
  accept();
}

bool TfrmHTML::Run() {
  SetBusyCursor(true);
  ui->lblProgress2->clear();
  ui->lblProgress1->setText("Exporting data. Please wait...");
  ui->lblProgress1->show();
  ui->lblProgress2->show();
  // The open SourceDB is handed over only when the template's data source and user match those
  // taken in Prepare; otherwise the run gets none.
  const bool sameLogin =
      Template.Get(Field::DataSource) == DataSource && Template.Get(Field::User) == User;
  // The dialog is the run's owner, so its progress messages reach HandleMessage and update
  // lblProgress2.
  TXFerHTMLData run(this);
  const bool ok = run.Run(Template, sameLogin ? SourceDB : nullptr);
  SetBusyCursor(false);
  ui->lblProgress1->hide();
  ui->lblProgress2->hide();
  if (ok) ShowInfoMsg("The query result is successfully published");
  else ShowErrorMsg(run.Failure());
  return ok;
}
