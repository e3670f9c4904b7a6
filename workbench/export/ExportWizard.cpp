/*
 * A modal Qt wizard that turns the query window's SELECT into an export template and can run it.
 * Setup stores the source connection and resets the pages; btnNextClick and btnBackClick then move
 * through a stacked set of pages, choosing each step by the current page and the chosen option.
 * Choosing an existing template leads straight to a summary. A new one takes the path option, text
 * file or table (optionally created first), column mapping, run/save choice, summary. The member
 * fields carry choices from page to page, and mapping_ holds the pairing of SELECT columns and
 * target columns. Finish writes a template (a temporary one for Run Only), reads it back and runs
 * it with TXFerData, taking progress through HandleMessage.
 */
#include "ExportWizard.h"

#include "About.h"
#include "CreateTable.h"
#include "EditSQL.h"
#include "ExpFmt.h"
#include "FilePicker.h"
#include "Glob.h"
#include "SqlEditor.h"
#include "Todbc.h"
#include "TransferLog.h"
#include "XFerData.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <filesystem>

namespace {

// The mapping grid never shows fewer rows than this, so a short mapping still fills the grid with
// greyed empty rows.
constexpr int kMapStartRows = 10;
// Item data keys that keep a table's owner and name apart, so SelectedTable never has to split the
// displayed qualified name.
constexpr int kOwnerRole = Qt::UserRole;
constexpr int kNameRole = Qt::UserRole + 1;

// QString and std::string convert through UTF-8 both ways.
QString qs(const std::string& text) { return QString::fromStdString(text); }
std::string ss(const QString& text) { return text.toStdString(); }

// The mapping grid's column widths at the start: source, target and the flag (shown in debug mode).
int MapColumnStartWidth(int column) { return column == 2 ? 10 : column == 1 && DebugMode ? 151 : 161; }

// A checkable push button used as one of a set of choices; the click handlers, not a button group,
// uncheck the others.
QPushButton* ToggleButton(const QString& caption, QWidget* parent) {
  auto* button = new QPushButton(caption, parent);
  button->setCheckable(true);
  return button;
}

}  // namespace

// The widgets exist from here on, but Setup must run before the dialog is shown; Execute does both
// in that order.
TfrmExport::TfrmExport(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Data Export Wizard");
  BuildPages();
}

TfrmExport::~TfrmExport() = default;

// ---------------------------------------------------------------- pages

void TfrmExport::BuildPages() {
  // The order of addWidget calls fixes each page's index, which ShowPage sets and CurrentPage
  // reads back as a Page value, so it must stay in step with that enumeration.
  pages = new QStackedWidget(this);
  for (QWidget* page : {BuildOpeningPage(), BuildOptionPage(), BuildTextFilePage(),
                        BuildTablePage(), BuildMapPage(), BuildCreatePage(), BuildRunPage(),
                        BuildSummaryPage()})
    pages->addWidget(page);
  btnBack = new QPushButton("< &Back", this);
  btnNext = new QPushButton("&Next >", this);
  btnFinish = new QPushButton("&Finish", this);
  btnCancel = new QPushButton("&Cancel", this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* button : {btnBack, btnNext, btnFinish, btnCancel}) buttons->addWidget(button);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages);
  layout->addLayout(buttons);
  connect(btnBack, &QPushButton::clicked, this, &TfrmExport::btnBackClick);
  connect(btnNext, &QPushButton::clicked, this, &TfrmExport::btnNextClick);
  connect(btnFinish, &QPushButton::clicked, this, &TfrmExport::btnFinishClick);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmExport::btnCancelClick);
}

QWidget* TfrmExport::BuildOpeningPage() {
  auto* page = new QWidget;
  btnNew = ToggleButton("New", page);
  btnExisting = ToggleButton("Existing", page);
  cmbTemplate = new QComboBox(page);
  cmbTemplate->setEditable(true);
  btnBrowseTemplate = new QPushButton("Bro&wse", page);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(new QLabel("Create a new export template or use an existing one.", page));
  layout->addWidget(btnNew);
  layout->addWidget(btnExisting);
  auto* row = new QHBoxLayout;
  row->addWidget(cmbTemplate, 1);
  row->addWidget(btnBrowseTemplate);
  layout->addLayout(row);
  layout->addStretch();
  // Both toggles share one handler, which is told which button was clicked so it can uncheck the
  // other.
  for (QPushButton* button : {btnNew, btnExisting})
    connect(button, &QPushButton::clicked, this, [this, button] { btnExistingTemplateClick(button); });
  // The open and save pages share the browse handler; the button passed decides which field
  // receives the chosen path.
  connect(btnBrowseTemplate, &QPushButton::clicked, this,
          [this] { btnBrowseTemplateClick(btnBrowseTemplate); });
  return page;
}

QWidget* TfrmExport::BuildOptionPage() {
  auto* page = new QWidget;
  rdbTextFile = new QRadioButton("Export to an external  text file", page);
  rdbExistingCurrent = new QRadioButton("Export to an existing table in current database ", page);
  rdbNewCurrent = new QRadioButton("Export to a new table in current database", page);
  rdbExistingOther = new QRadioButton("Export to an existing table in another database", page);
  rdbNewOther = new QRadioButton("Export to a new table in another database", page);
  lblTableName = new QLabel("New Table Name:", page);
  txtTableName = new QLineEdit(page);
  auto* layout = new QVBoxLayout(page);
  // This order is the one ExportOption counts, giving options 1 to 5. Radio buttons with one
  // parent are exclusive in Qt, and each click re-decides whether the table name field shows.
  for (QRadioButton* option :
       {rdbTextFile, rdbExistingCurrent, rdbNewCurrent, rdbExistingOther, rdbNewOther}) {
    layout->addWidget(option);
    connect(option, &QRadioButton::clicked, this, &TfrmExport::rdbTextFileClick);
  }
  layout->addWidget(lblTableName);
  layout->addWidget(txtTableName);
  layout->addStretch();
  // Hidden until option 3 or 5 (a new table) is chosen.
  lblTableName->hide();
  txtTableName->hide();
  return page;
}

QWidget* TfrmExport::BuildTextFilePage() {
  auto* page = new QWidget;
  txtFileName = new QLineEdit(page);
  txtFileLocation = new QLineEdit(page);
  btnBrowse = new QPushButton("Browse...", page);
  cmbFieldSeparator = new QComboBox(page);
  // Editable, so a separator not in the list can be typed; SaveTemplate passes the text through
  // SeparatorFromChoice.
  cmbFieldSeparator->setEditable(true);
  chkFixedLength = new QCheckBox("Make columns fixed length", page);
  chkColumnTitles = new QCheckBox("Include column titles in the first row", page);
  chkNullText = new QCheckBox("Replace null values with the string NULL", page);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(new QLabel("File Name", page));
  layout->addWidget(txtFileName);
  layout->addWidget(new QLabel("File Location", page));
  auto* row = new QHBoxLayout;
  row->addWidget(txtFileLocation, 1);
  row->addWidget(btnBrowse);
  layout->addLayout(row);
  layout->addWidget(new QLabel("Field Separator", page));
  layout->addWidget(cmbFieldSeparator);
  for (QCheckBox* box : {chkFixedLength, chkColumnTitles, chkNullText}) layout->addWidget(box);
  layout->addStretch();
  connect(btnBrowse, &QPushButton::clicked, this, &TfrmExport::btnBrowseClick);
  return page;
}

QWidget* TfrmExport::BuildTablePage() {
  auto* page = new QWidget;
  lstTables = new QListWidget(page);
  // Sorted display means the list order is not the order tables are added.
  lstTables->setSortingEnabled(true);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(new QLabel("Target table", page));
  layout->addWidget(lstTables);
  return page;
}

QWidget* TfrmExport::BuildMapPage() {
  auto* page = new QWidget;
  // Three columns: source column, target column and the include flag. Cells are never edited in
  // place; double-click and Up/Down change the mapping, and the flag column shows only in debug
  // mode.
  grdMap = new QTableWidget(kMapStartRows, 3, page);
  grdMap->horizontalHeader()->hide();
  grdMap->verticalHeader()->hide();
  grdMap->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdMap->setSelectionMode(QAbstractItemView::SingleSelection);
  for (int column = 0; column < 3; ++column) grdMap->setColumnWidth(column, MapColumnStartWidth(column));
  grdMap->setColumnHidden(2, !DebugMode);
  btnUp = new QPushButton("Up", page);
  btnDown = new QPushButton("Down", page);
  auto* layout = new QHBoxLayout(page);
  layout->addWidget(grdMap, 1);
  auto* side = new QVBoxLayout;
  side->addWidget(btnUp);
  side->addWidget(btnDown);
  side->addStretch();
  layout->addLayout(side);
  connect(btnUp, &QPushButton::clicked, this, &TfrmExport::btnUpClick);
  connect(btnDown, &QPushButton::clicked, this, &TfrmExport::btnDownClick);
  connect(grdMap, &QTableWidget::cellDoubleClicked, this, &TfrmExport::grdMapDblClick);
  return page;
}

QWidget* TfrmExport::BuildCreatePage() {
  auto* page = new QWidget;
  // Shows the generated CREATE TABLE text, which the user may edit before NextFromCreate executes
  // it.
  txtInsertQuery = new TSqlEditor(page);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(new QLabel("The new table is created with this statement:", page));
  layout->addWidget(txtInsertQuery);
  return page;
}

QWidget* TfrmExport::BuildRunPage() {
  auto* page = new QWidget;
  btnRunOnly = ToggleButton("Run Only", page);
  // "&&" shows a literal ampersand in a Qt button caption.
  btnRunAndSave = ToggleButton("Run && Save", page);
  btnSaveOnly = ToggleButton("Save Only", page);
  lblSaveTemplate = new QLabel("Template file:", page);
  txtSaveTemplate = new QLineEdit(page);
  btnBrowseSaveTemplate = new QPushButton("Bro&wse", page);
  auto* layout = new QVBoxLayout(page);
  for (QPushButton* button : {btnRunOnly, btnRunAndSave, btnSaveOnly}) {
    layout->addWidget(button);
    connect(button, &QPushButton::clicked, this, [this, button] { btnRunOnlyClick(button); });
  }
  layout->addWidget(lblSaveTemplate);
  auto* row = new QHBoxLayout;
  row->addWidget(txtSaveTemplate, 1);
  row->addWidget(btnBrowseSaveTemplate);
  layout->addLayout(row);
  layout->addStretch();
  connect(btnBrowseSaveTemplate, &QPushButton::clicked, this,
          [this] { btnBrowseTemplateClick(btnBrowseSaveTemplate); });
  // The template file row stays hidden until Run & Save or Save Only is checked.
  for (QWidget* widget : std::initializer_list<QWidget*>{lblSaveTemplate, txtSaveTemplate,
                                                         btnBrowseSaveTemplate})
    widget->hide();
  return page;
}

QWidget* TfrmExport::BuildSummaryPage() {
  auto* page = new QWidget;
  memSummary = new QPlainTextEdit(page);
  // Read only; table exports change their statement through the Modify Query button instead.
  memSummary->setReadOnly(true);
  lblProgress1 = new QLabel(page);
  lblProgress2 = new QLabel(page);
  btnModifyQuery = new QPushButton("Modify Query", page);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(memSummary);
  layout->addWidget(lblProgress1);
  layout->addWidget(lblProgress2);
  layout->addWidget(btnModifyQuery);
  // Shown only on table export summaries.
  btnModifyQuery->hide();
  connect(btnModifyQuery, &QPushButton::clicked, this, &TfrmExport::btnModifyQueryClick);
  return page;
}

// Finish is enabled only where callers pass true, which is on the summary page.
void TfrmExport::ShowPage(Page page, bool back, bool next, bool finish) {
  pages->setCurrentIndex(page);
  btnBack->setEnabled(back);
  btnNext->setEnabled(next);
  btnFinish->setEnabled(finish);
}

TfrmExport::Page TfrmExport::CurrentPage() const { return Page(pages->currentIndex()); }

// Returns 1 to 5 by radio order, or 0 while none is checked, as at the start; for example,
// rdbNewCurrent checked gives 3.
int TfrmExport::ExportOption() const {
  const QRadioButton* options[] = {rdbTextFile, rdbExistingCurrent, rdbNewCurrent,
                                   rdbExistingOther, rdbNewOther};
  for (int i = 0; i < 5; ++i)
    if (options[i]->isChecked()) return i + 1;
  return 0;
}

// ---------------------------------------------------------------- set-up

bool TfrmExport::Setup(const std::string& selectText, TDereviDB& sourceDB) {
  // The source login is kept so that options 2 and 3 can open the target with the same credentials
  // and templates can store it.
  SourceDB = &sourceDB;
  SelectText = selectText;
  SourceUser = sourceDB.UID;
  SourcePassword = sourceDB.PWD;
  SourceDataSource = sourceDB.DSN;
  ShowPage(tbOpening, false, true, false);
  for (QLineEdit* edit : {txtFileName, txtFileLocation}) edit->clear();
  lblProgress1->clear();
  lblProgress2->clear();
  cmbFieldSeparator->clear();
  // The brace names are choices that SeparatorFromChoice later turns into the separator actually
  // written.
  cmbFieldSeparator->addItems({"{TAB}", "{SPACE}", "{NONE}", ",", "|", "||"});
  cmbFieldSeparator->setCurrentIndex(0);
  if (frmAbout) txtInsertQuery->BindScheme(frmAbout->parMain);
  // The SELECT is prepared on this statement later by ReadSourceColumns; if allocation fails,
  // Setup returns false and Execute never shows the dialog.
  const SQLRETURN rc = InputStmt.Allocate(sourceDB.hDbc);
  if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) {
    sourceDB.ReportError(rc, SQL_HANDLE_DBC, sourceDB.hDbc);
    return false;
  }
  cmbTemplate->clear();
  for (const std::string& name : ReadRecentTemplates()) cmbTemplate->addItem(qs(name));
  const std::string last = ReadLastTemplate();
  // A blank remembered name is skipped; a name not found among the recent templates leaves the
  // combo on whatever it selected while filling.
  const int lastIndex = TrimText(last).empty() ? -1 : cmbTemplate->findText(qs(last));
  if (lastIndex >= 0) cmbTemplate->setCurrentIndex(lastIndex);
  // The template picker appears only once Existing is checked.
  cmbTemplate->hide();
  btnBrowseTemplate->hide();
  return true;
}

void TfrmExport::Execute(const std::string& selectText, TDereviDB& sourceDB) {
  // The dialog is shown modally only when Setup succeeded.
  if (Setup(selectText, sourceDB)) exec();
}

std::intptr_t TfrmExport::HandleMessage(int message, std::intptr_t wParam, std::intptr_t lParam) {
  // Any other message, or one without text, is ignored; lParam must point to a NUL-terminated
  // text.
  if (message != WM_TASK_PROGRESS || !lParam) return 0;
  const QString text = qs(reinterpret_cast<const char*>(lParam));
  // wParam 1 carries running progress; 2 carries the run's final outcome.
  if (wParam == 1) {
    lblProgress2->setText(text);
  } else if (wParam == 2) {
    // The label ends on the run's outcome, not on the last hundred rows counted.
    lblProgress2->setText(text);
    ShowInfoMsg(ss(text));
    // RunTemplate reads this after the run returns and then closes the dialog.
    closeAfterRun_ = true;
  }
  return 0;
}

void TfrmExport::reject() {
  // Escape, the Cancel button's close() and the window's close box all end here, so during a run
  // they ask it to stop instead of closing the dialog under it.
  if (running_)
    running_->RequestStop();
  else
    QDialog::reject();
}

// ---------------------------------------------------------------- navigation

void TfrmExport::btnNextClick() {
  switch (CurrentPage()) {
    case tbOpening: NextFromOpening(); break;
    case tbSelectOption: NextFromOption(); break;
    // The text file and mapping pages need no checks before the run/save page.
    case tbTextFile: ShowPage(tbSaveTmp, true, true, false); break;
    case tbInsertQuery: NextFromCreate(); break;
    case tbPickTable: NextFromTable(); break;
    case tbMapCols: ShowPage(tbSaveTmp, true, true, false); break;
    case tbSaveTmp: NextFromRun(); break;
    case tbSummary: break;
  }
}

void TfrmExport::NextFromOpening() {
  // The two toggles may both be unchecked, because clicking a checked one unchecks it.
  if (!btnNew->isChecked() && !btnExisting->isChecked()) {
    ShowErrorMsg("Please select either a new or existing template");
    return;
  }
  if (btnNew->isChecked()) {
    ShowPage(tbSelectOption, true, true, false);
    return;
  }
  const std::string name = SelectedTemplateName();
  if (TrimText(name).empty()) {
    ShowErrorMsg("Please provide the template file name");
    return;
  }
  // The path must name something that exists before it is remembered or read.
  if (!std::filesystem::exists(name)) {
    ShowErrorMsg("Invalid path for template file name");
    return;
  }
  std::vector<std::string> list;
  for (int i = 0; i < cmbTemplate->count(); ++i) list.push_back(ss(cmbTemplate->itemText(i)));
  // The chosen name goes into the recent templates list together with the combo's current entries.
  RememberTemplate(list, name);
  TExpFmt existing(name, '1');
  existing.ReadFromFile();
  btnModifyQuery->hide();
  lblProgress1->clear();
  lblProgress2->clear();
  // Only the template's SELECT is summarised here; Next is then disabled and Finish enabled.
  ShowSummaryLines(ExistingTemplateSummary(existing.GetSourceSQL()));
  ShowPage(tbSummary, true, false, true);
}

void TfrmExport::NextFromOption() {
  const int option = ExportOption();
  // No option checked: the page simply stays.
  if (option == 0) return;
  if (option == 1) {
    ShowPage(tbTextFile, true, true, false);
    return;
  }
  // Existing tables: option 2 opens the target with the source login, option 4 a new connection,
  // then the user picks a table.
  if (option == 2 || option == 4) {
    if (!ConnectTarget(option)) return;
    FillTableList();
    ShowPage(tbPickTable, true, true, false);
    return;
  }
  if (TrimText(ss(txtTableName->text())).empty()) {
    ShowInfoMsg("Please provide the table name");
    return;
  }
  // Source columns are read first, as the CREATE TABLE is built from them in the target's type
  // set.
  if (!ReadSourceColumns(true) || !ConnectTarget(option)) return;
  std::string tableName = ss(txtTableName->text());
  CreateText = BuildCreateTable(tableName, SourceColumns, CreateTableTargetOf(*TargetDB));
  // The name goes back into the field as BuildCreateTable left it, so the field and the statement
  // agree.
  txtTableName->setText(qs(tableName));
  txtInsertQuery->setText(qs(CreateText));
  ShowPage(tbInsertQuery, true, true, false);
}

void TfrmExport::NextFromCreate() {
  CreateText = ss(txtInsertQuery->text());
  // A failing statement leaves the user on this page to edit it.
  if (!TargetDB->ExecuteToFile(CreateText)) return;
  // The transfer writes through connections of its own, which see the table only once it is
  // committed; a login without auto commit would keep it in an open transaction.
  if (!TargetDB->AutoCommit && !TargetDB->EndTransaction(true)) return;
  // The list then holds only the new table, selected, so later SelectedTable calls (insert text,
  // template) return it.
  const TObjectName table = TargetDB->SplitQualifiedName(TrimText(ss(txtTableName->text())));
  lstTables->clear();
  AddTableEntry(table);
  lstTables->setCurrentRow(0);
  ReadTargetColumns(table);
  ShowPage(tbMapCols, true, true, false);
  // This is only a warning; the mapping page is already shown and the export may go on.
  const auto problems = ColumnsTheTargetCannotHold(SourceColumns, CreateTableTargetOf(*TargetDB));
  if (!problems.empty()) {
    std::string text = "No type of the target database holds every value of these columns; the "
                       "transfer may change or refuse some of them:";
    for (const std::string& problem : problems) text += "\n" + problem;
    ShowInfoMsg(text);
  }
}

void TfrmExport::NextFromTable() {
  if (SelectedTable().Name.empty()) {
    ShowInfoMsg("Please select a target table.");
    return;
  }
  // ReadSourceColumns clears the mapping and sets its sources, so it must come before
  // ReadTargetColumns adds the targets.
  if (!ReadSourceColumns(false)) return;
  ReadTargetColumns(SelectedTable());
  ShowPage(tbMapCols, true, true, false);
}

void TfrmExport::NextFromRun() {
  if (!btnRunOnly->isChecked() && !btnRunAndSave->isChecked() && !btnSaveOnly->isChecked()) {
    ShowErrorMsg("Please select an option before proceeding");
    return;
  }
  // Run & Save and Save Only both need a template name; Run Only writes a temporary one later.
  if (!btnRunOnly->isChecked() && TrimText(ss(txtSaveTemplate->text())).empty()) {
    ShowErrorMsg("Please specify a name for template file");
    return;
  }
  // The INSERT is built from the mapping as it now stands, so the summary shows the statement that
  // will run.
  if (ExportOption() >= 2) BuildInsertText();
  // ShowSummary refuses when the text file settings have a problem, and the page then stays.
  if (ShowSummary()) ShowPage(tbSummary, true, false, true);
}

void TfrmExport::btnBackClick() {
  switch (CurrentPage()) {
    case tbTextFile:
    case tbPickTable:
    case tbInsertQuery: ShowPage(tbSelectOption, true, true, false); break;
    // From the mapping page Back always goes to the table list, even when the table was just
    // created.
    case tbMapCols: ShowPage(tbPickTable, true, true, false); break;
    case tbSummary: ShowPage(tbSaveTmp, true, true, false); break;
    case tbSaveTmp:
      if (btnExisting->isChecked())
        ShowPage(tbOpening, false, true, false);
      else
        ShowPage(ExportOption() == 1 ? tbTextFile : tbMapCols, true, true, false);
      break;
    case tbSelectOption: ShowPage(tbOpening, false, true, false); break;
    case tbOpening: break;
  }
}

// close() goes through reject, which during a run only requests a stop.
void TfrmExport::btnCancelClick() { close(); }

// ---------------------------------------------------------------- choices

void TfrmExport::btnExistingTemplateClick(QPushButton* button) {
  QPushButton* other = button == btnNew ? btnExisting : btnNew;
  // New needs a SELECT in the query window: an empty text unchecks it at once, and text not
  // starting with "select" keeps it checked only on Yes.
  if (button == btnNew && button->isChecked()) {
    const std::string trimmed = TrimText(SelectText);
    if (trimmed.empty()) {
      ShowErrorMsg("Before creating a new template, you must have a SELECT \nstatement in the "
                   "query window. Close the export wizard and first write a \nSELECT query.");
      button->setChecked(false);
    } else if (QString::fromStdString(trimmed.substr(0, 6)).toLower() != "select" &&
               !ConfirmYesNo("You should only export data based on a result from a SELECT "
                             "query.\nIf you try run export routines on a query that manipulates "
                             "data,\nthe source database will get updated but nothing will be "
                             "transfered\nto the target. Do you wish to continue?")) {
      button->setChecked(false);
    }
  }
  // Unchecking the clicked button leaves the other alone, so the pair may end with neither
  // checked.
  if (button->isChecked()) other->setChecked(false);
  cmbTemplate->setVisible(btnExisting->isChecked());
  btnBrowseTemplate->setVisible(btnExisting->isChecked());
}

void TfrmExport::rdbTextFileClick() {
  const int option = ExportOption();
  // Only options 3 and 5 create a table and so need its name.
  const bool newTable = option == 3 || option == 5;
  lblTableName->setVisible(newTable);
  txtTableName->setVisible(newTable);
}

void TfrmExport::btnRunOnlyClick(QPushButton* button) {
  for (QPushButton* other : {btnRunOnly, btnRunAndSave, btnSaveOnly})
    if (other != button && button->isChecked()) other->setChecked(false);
  const bool saving = btnRunAndSave->isChecked() || btnSaveOnly->isChecked();
  for (QWidget* widget : std::initializer_list<QWidget*>{lblSaveTemplate, txtSaveTemplate,
                                                         btnBrowseSaveTemplate})
    widget->setVisible(saving);
}

void TfrmExport::btnBrowseClick() {
  const std::string path = PickSaveFile(this, "Export File Name", "Text Files (*.txt)", "txt");
  if (path.empty()) return;
  // Without a slash rfind gives npos, and npos + 1 wraps to 0: the whole path becomes the name and
  // the location is empty. For "/data/out.txt" the name is "out.txt" and the location "/data/".
  const std::size_t slash = path.rfind('/');
  txtFileName->setText(qs(path.substr(slash + 1)));
  txtFileLocation->setText(qs(path.substr(0, slash + 1)));
}

void TfrmExport::btnBrowseTemplateClick(QPushButton* button) {
  const std::string path = PickOpenFile(this, "Export Template File",
                                        "Sabrel Export Template (*.sxt)", "sxt");
  if (path.empty()) return;
  if (button == btnBrowseTemplate)
    cmbTemplate->setCurrentText(qs(path));
  else
    txtSaveTemplate->setText(qs(path));
}

std::string TfrmExport::SelectedTemplateName() const { return ss(cmbTemplate->currentText()); }

TObjectName TfrmExport::SelectedTable() const {
  const QListWidgetItem* item = lstTables->currentItem();
  // No current item, or one that is not selected, gives an empty TObjectName; callers treat an
  // empty Name as no choice.
  if (!item || !item->isSelected()) return {};
  return {ss(item->data(kOwnerRole).toString()), ss(item->data(kNameRole).toString())};
}

void TfrmExport::AddTableEntry(const TObjectName& table) {
  // The list shows the qualified name while the roles keep owner and name apart for SelectedTable.
  auto* item = new QListWidgetItem(qs(QualifiedObjectName(table)));
  item->setData(kOwnerRole, qs(table.Owner));
  item->setData(kNameRole, qs(table.Name));
  lstTables->addItem(item);
}

// ---------------------------------------------------------------- connections and columns

bool TfrmExport::ConnectTarget(int option) {
  // A connection is reused only for the option it was opened for; switching, say from 2 to 3,
  // reopens it even though both use the source login.
  if (TargetDB && TargetOption != option) {
    TargetDB.reset();
    TargetConnected = false;
  }
  if (!TargetConnected) {
    SetBusyCursor(true);
    if (option >= 4)
      TargetDB = std::make_unique<TDereviDB>(nullptr, false);
    else
      TargetDB = std::make_unique<TDereviDB>(nullptr, SourceUser, SourcePassword,
                                             SourceDataSource, false);
    SetBusyCursor(false);
    // The option is recorded even on failure; TargetConnected stays false, so the next call tries
    // again.
    TargetOption = option;
    TargetConnected = TargetDB->Connected;
    if (TargetConnected) {
      // The credentials actually used are kept for the template's target fields.
      TargetUser = TargetDB->UID;
      TargetPassword = TargetDB->PWD;
      TargetDataSource = TargetDB->DSN;
      WriteDebugLog("Connection to second db established.");
    } else {
      WriteDebugLog("Could not establish connection to second db.");
    }
  }
  if (!TargetConnected) WriteDebugLog("Connection to 2nd DB failed.");
  return TargetConnected;
}

void TfrmExport::FillTableList() {
  TDBTableList tables;
  TargetDB->GetTableList(0, tables, "", "");
  lstTables->clear();
  for (const auto& table : tables) AddTableEntry({table->Owner, table->Name});
}

bool TfrmExport::ReadSourceColumns(bool onOptionPage) {
  // Every call starts a fresh mapping, so the target columns must be set again after it.
  mapping_.Clear();
  // The SELECT is prepared and described once per dialog; later calls reuse SourceColumns.
  if (!InputPrepared) {
    // Cleared first, so ShowColumnReadFailure reports only this attempt's errors.
    SourceDB->ErrorList.clear();
    if (!SourceDB->Prepare(SelectText, InputStmt)) {
      if (onOptionPage) WriteDebugLog("PreparedInputQuery failed");
      ShowColumnReadFailure();
      return false;
    }
    SourceColumns.clear();
    if (!SourceDB->GetResultColumns(SourceColumns, InputStmt)) {
      if (onOptionPage) WriteDebugLog("GetColumnsFromInputQuery returned false");
      SourceColumns.clear();
      ShowColumnReadFailure();
      return false;
    }
    // Only columns that were read count as prepared: a failed read is tried again.
    InputPrepared = true;
  }
  // Long columns must come last for ODBC to fetch them; an otherwise valid mapping is refused
  // until the SELECT is reordered.
  if (!LongColumnsAreLast(SourceColumns)) {
    WriteDebugLog("Some fields are after the long datatypes");
    ShowErrorMsg("ODBC requires that all the fields that has a LONG data type must be at the end "
                 "of the select statement. Please reorder the fields and run export again. ");
    return false;
  }
  mapping_.SetSources(SourceColumns);
  ShowMapping();
  return true;
}

// The user stays on the page and learns why: the driver's message, or that the query gives no
// columns.
void TfrmExport::ShowColumnReadFailure() {
  std::string text = "The columns of the query could not be read.";
  // Each driver error gets its own line; with none, the failure is taken to mean the query gives
  // no columns.
  for (const TDBError& error : SourceDB->ErrorList) text += "\n" + TDereviDB::ErrorLine(error);
  if (SourceDB->ErrorList.empty()) text += "\nThe query did not return any data. You cannot export this query.";
  ShowErrorMsg(text);
}

void TfrmExport::ReadTargetColumns(const TObjectName& table) {
  TargetColumns.clear();
  // The target's columns are paired with the source columns already in the mapping, then the grid
  // is redrawn.
  TargetDB->getColumnInfo(table, &TargetColumns);
  mapping_.SetTargets(TargetColumns);
  ShowMapping();
}

void TfrmExport::ShowMapping() {
  // The grid grows with the mapping but never drops below kMapStartRows rows.
  grdMap->setRowCount(std::max(kMapStartRows, mapping_.RowCount()));
  for (int row = 0; row < grdMap->rowCount(); ++row) {
    const bool hasSource = !mapping_.Source(row).empty();
    // A flag of "N" marks a row whose source column is left out of the transfer; a row with no
    // source is never struck out.
    const bool excluded = hasSource && mapping_.Flag(row) == "N";
    const QString texts[] = {qs(mapping_.Source(row)), qs(mapping_.Target(row)),
                             qs(mapping_.Flag(row))};
    for (int column = 0; column < 3; ++column) {
      // Each redraw gives every cell a new item; setItem deletes the one it replaces.
      auto* cell = new QTableWidgetItem(texts[column]);
      // Rows without a source column are greyed; an excluded row is struck out.
      cell->setForeground(hasSource ? QColor(Qt::black) : QColor(192, 192, 192));
      QFont font = cell->font();
      font.setStrikeOut(excluded);
      cell->setFont(font);
      grdMap->setItem(row, column, cell);
    }
  }
  // A column is as wide as its longest name and type, never narrower than at the start.
  for (int column = 0; column < 2; ++column) {
    grdMap->resizeColumnToContents(column);
    grdMap->setColumnWidth(column, std::max(MapColumnStartWidth(column), grdMap->columnWidth(column)));
  }
  FitMappingWidth();
}

void TfrmExport::FitMappingWidth() {
  // The grid shows its columns side by side, the wizard widening for them as far as the screen
  // leaves room for the Up and Down buttons beside it; beyond that the grid scrolls.
  int columns = 0;
  for (int column = 0; column < grdMap->columnCount(); ++column)
    if (!grdMap->isColumnHidden(column)) columns += grdMap->columnWidth(column);
  // For example, two columns of 161 with the flag column hidden, a frame of 1 and a scroll bar of
  // 17 need 161 + 161 + 2 + 17 = 341 pixels.
  const int needed = columns + 2 * grdMap->frameWidth() + grdMap->verticalScrollBar()->sizeHint().width();
  // Without a screen the cap equals the need.
  const int screenWidth = screen() ? screen()->availableGeometry().width() : needed;
  // The wanted width is capped at nine tenths of the screen less the Up button's width, so on a
  // 1920-pixel screen the cap is 1728 less that width.
  grdMap->setMinimumWidth(std::min(needed, screenWidth * 9 / 10 - btnUp->sizeHint().width()));
}

// ---------------------------------------------------------------- mapping grid

void TfrmExport::grdMapDblClick() {
  // The grid is redrawn only when Toggle reports that the row changed.
  if (mapping_.Toggle(grdMap->currentRow())) ShowMapping();
}

void TfrmExport::btnUpClick() {
  // Only targets move; the source columns keep the SELECT's order.
  if (grdMap->currentColumn() != 1) {
    ShowInfoMsg("You can only move the fields in the target column");
    return;
  }
  // A negative result means no move, as at the top row; otherwise it is the row the target moved
  // to, where the current cell follows it.
  const int to = mapping_.MoveTarget(grdMap->currentRow(), -1);
  if (to < 0) return;
  ShowMapping();
  grdMap->setCurrentCell(to, 1);
}

void TfrmExport::btnDownClick() {
  if (grdMap->currentColumn() != 1) {
    ShowInfoMsg("You can only move the fields in the target column");
    return;
  }
  const int to = mapping_.MoveTarget(grdMap->currentRow(), 1);
  if (to < 0) return;
  ShowMapping();
  grdMap->setCurrentCell(to, 1);
}

// ---------------------------------------------------------------- summary

void TfrmExport::BuildInsertText() {
  const auto [owner, table] = SelectedTable();
  // The statement names the selected table, quotes identifiers in the target's way and lists only
  // the included targets, in mapping order.
  InsertText = BuildInsertStatement(TargetDB->IdentifierQuote, owner, table,
                                    mapping_.IncludedTargets());
}

void TfrmExport::ShowSummaryLines(const std::vector<std::string>& lines) {
  QStringList text;
  for (const std::string& line : lines) text << qs(line);
  memSummary->setPlainText(text.join('\n'));
}

bool TfrmExport::ShowSummary() {
  btnModifyQuery->hide();
  lblProgress1->clear();
  lblProgress2->clear();
  memSummary->clear();
  // Options 2 to 5 are table exports, whose summary shows the INSERT and offers Modify Query.
  if (ExportOption() >= 2) {
    ShowSummaryLines(TableSummary(ExportOption(), QualifiedObjectName(SelectedTable()), InsertText));
    btnModifyQuery->show();
    return true;
  }
  const std::string name = ss(txtFileName->text());
  // OutputFile is set only here, and SaveTemplate writes it for text exports, so the summary must
  // be built before Finish.
  OutputFile = JoinOutputPath(ss(txtFileLocation->text()), name);
  std::string problem;
  const auto lines = TextFileSummary(OutputFile, name, ss(cmbFieldSeparator->currentText()),
                                     chkColumnTitles->isChecked(), chkFixedLength->isChecked(),
                                     problem);
  // A problem keeps the wizard on the run page, as NextFromRun shows the summary only on success.
  if (!problem.empty()) {
    ShowInfoMsg(problem);
    return false;
  }
  ShowSummaryLines(lines);
  return true;
}

void TfrmExport::btnModifyQueryClick() {
  // The edited text replaces InsertText even when it is unusable; the check below only warns, and
  // Finish checks again before anything runs.
  InsertText = EditSqlText(this, InsertText);
  ShowSummary();
  InsertTextIsUsable();
}

// The statement that runs is the one on the summary: its markers must be one per included column.
bool TfrmExport::InsertTextIsUsable() {
  // The marker count must equal the number of included target columns; the DBMS name is passed
  // along to the check.
  const std::string problem = InsertMarkersProblem(InsertText, mapping_.IncludedTargets().size(),
                                                   TargetDB->GetDBMSName());
  if (!problem.empty()) ShowErrorMsg(problem);
  return problem.empty();
}

// ---------------------------------------------------------------- finish

bool TfrmExport::SaveTemplate(std::string& fileName) {
  if (TrimText(fileName).empty()) {
    ShowErrorMsg("Please specify the template file name");
    return false;
  }
  // Option 1 gives a text template of kind '1'; every other option a transfer of kind '0'.
  const bool text = ExportOption() == 1;
  TExpFmt exportTemplate(fileName, text ? '1' : '0');
  // For a text export no table is selected and these are empty, and SetTextExport does not use
  // them.
  const auto [owner, table] = SelectedTable();
  const bool filled =
      text ? exportTemplate.SetTextExport(SourceUser, SourcePassword, SourceDataSource, OutputFile,
                                          SeparatorFromChoice(ss(cmbFieldSeparator->currentText())),
                                          chkFixedLength->isChecked(), chkColumnTitles->isChecked(),
                                          SelectText, chkNullText->isChecked() ? 1 : 0)
           : exportTemplate.SetTransfer(SourceUser, SourcePassword, SourceDataSource, TargetUser,
                                        TargetPassword, TargetDataSource, table, owner, SelectText,
                                        InsertText);
  // Per TExpFmt, the setters fail only when a password is too long to be stored protected.
  if (!filled) {
    ShowErrorMsg("The password of this connection is too long to be kept in a template.");
    return false;
  }
  // Only transfers store the column mapping.
  if (!text) exportTemplate.SetTargetFields(mapping_.TargetFields());
  if (!exportTemplate.WriteToFile()) {
    ShowErrorMsg(exportTemplate.LastError);
    return false;
  }
  return true;
}

void TfrmExport::btnFinishClick() {
  // An existing template is run as it is, so only a new table export has its INSERT checked.
  if (!btnExisting->isChecked() && ExportOption() >= 2 && !InsertTextIsUsable()) return;
  btnModifyQuery->hide();
  std::string fileName;
  // Run Only still goes through a template file, written to an unused name in the current
  // directory and deleted after the run.
  const bool temporary = !btnExisting->isChecked() && btnRunOnly->isChecked();
  if (btnExisting->isChecked()) {
    fileName = SelectedTemplateName();
  } else {
    fileName = temporary ? UnusedTemplatePath(ss(QDir::currentPath()))
                         : ss(txtSaveTemplate->text());
    if (!SaveTemplate(fileName)) return;
  }
  // Save Only ends the wizard without running.
  if (!btnExisting->isChecked() && btnSaveOnly->isChecked()) {
    ShowInfoMsg("Template file successfully saved.");
    close();
    return;
  }
  RunTemplate(fileName, temporary);
}

void TfrmExport::RunTemplate(const std::string& fileName, bool temporary) {
  TExpFmt exportTemplate(fileName, '1');
  // The run always works from the file just written or chosen, read back in full.
  if (!exportTemplate.ReadFromFile()) {
    if (temporary) std::filesystem::remove(fileName);
    ShowErrorMsg(exportTemplate.LastError);
    return;
  }
  SetBusyCursor(true);
  // The run reads the wizard's settings while it pumps events: nothing may change them.
  for (QPushButton* button : {btnBack, btnNext, btnFinish}) button->setEnabled(false);
  closeAfterRun_ = false;
  // With the dialog as owner, the run's progress texts reach HandleMessage.
  TXFerData transfer(this);
  running_ = &transfer;
  const bool ok = transfer.Run(exportTemplate);
  // Cleared before anything else runs, so a later Cancel closes the dialog again.
  running_ = nullptr;
  // Only the template this run wrote goes; its transfer log stays.
  if (temporary) std::filesystem::remove(fileName);
  // Back is re-enabled for another attempt; Next and Finish stay disabled.
  btnBack->setEnabled(true);
  if (ok)
    btnCancel->setText("Close");
  else if (transfer.Stopped())
    lblProgress2->setText(qs(transfer.Failure()));
  else
    ShowInfoMsg("An error occurred in export. Please refer to the file " +
                std::filesystem::absolute(TransferLogName(fileName)).lexically_normal().string() +
                " for details.");
  SetBusyCursor(false);
  // Set by HandleMessage's outcome message; the base reject closes the dialog directly.
  if (closeAfterRun_) QDialog::reject();
}
