/*
 * A wizard dialog that proposes, edits and runs test data generation for one database table.
 * Prepare reads the table's columns, indexes and foreign keys and turns each column into a field
 * record with a proposed kind. The user then walks four pages (template choice, per-column
 * settings, run options, summary), and options are copied between the controls and Options as
 * pages change. The TGenData engine is created on leaving the first page, and the Generate button
 * starts a TGenDataThread on it. Progress comes back through HandleMessage, and the form refuses
 * to close while a run is active.
 */
#include "TestData.h"

#include "About.h"
#include "GenDataThread.h"
#include "Glob.h"
#include "SqlEditor.h"
#include "Todbc.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

namespace {

// Description and pattern pairs separated by pipes; both browse buttons use this filter.
constexpr const char* kTemplateFilter = "Test data template file (*.tdt)|*.tdt|All File(*.*)|*.*";

// The summary text of a column's kind.
std::string KindText(const TTDFieldInfo& field) {
  // A table kind names its source, for example "Input from Orders(Id)"; any value outside the five
  // listed kinds falls to the default text.
  switch (field.kind) {
    case kKindNull: return "Always NULL";
    case kKindRandom: return "Random data";
    case kKindFormatted: return "Formatted data";
    case kKindTextFile: return "Input from a text file";
    case kKindTable: return "Input from " + field.sourceTable + "(" + field.sourceField + ")";
    default: return "Error, invalid type";
  }
}

}  // namespace

// Only builds the widgets; Prepare (through Execute) must run before the form holds any table
// data.
TfrmTestData::TfrmTestData(QWidget* owner) : QDialog(owner) { buildForm(); }

TfrmTestData::~TfrmTestData() = default;

void TfrmTestData::Execute(const TObjectName& table, TDereviDB* db) {
  Prepare(table, db);
  // Prepare turned the busy cursor on, so it is cleared before the modal loop starts.
  SetBusyCursor(false);
  exec();
}

// Order matters: DB is set before it is queried, and TableIndexes is filled before
// fillFieldsInList, whose key marking reads it.
void TfrmTestData::Prepare(const TObjectName& table, TDereviDB* db) {
  SetBusyCursor(true);
  Table = table;
  TableName = QualifiedObjectName(table);
  lblTableName->setText(QString::fromStdString("Test data generation for table: " + TableName));
  DB = db;
  TDBTables record;
  record.Name = table.Name;
  record.Owner = table.Owner;
  DB->FillIndexInformation(&record);
  // A table with no index list is treated as having no indexes.
  TableIndexes = record.IndexList.value_or(std::vector<TDBIndex>{});
  DB->getColumnInfo(Table, &TableFields);
  fillFieldsInList();
  LoadPredefinedFormats();
  // A table with no columns leaves CurrentField and the column controls untouched.
  if (lstMain->count() > 0) {
    lstMain->setCurrentRow(0);
    CurrentField = 0;
    loadFormat(0);
  }
  showPage(0);
  updatePKCharControls();
  if (frmAbout) txtQuery->BindScheme(frmAbout->parMain);
}

// ---------------------------------------------------------------- proposed settings

void TfrmTestData::fillFieldsInList() {
  // Both are rebuilt together, so list row i always describes FieldInfos[i]; CurrentField indexes
  // both.
  FieldInfos.clear();
  lstMain->clear();
  const bool typeListMarksAutoNumbering = DB->TypeListMarksAutoNumbering();
  for (const TDBFields& column : TableFields) {
    TTDFieldInfo field;
    field.name = column.Name;
    field.category = GetColumnCategory(column.SQLType, column.TypeName);
    field.dataType = column.SQLType;
    field.typeName = column.TypeName;
    // Every column starts as random data with no NULLs and token number "1"; later checks may
    // override the kind.
    field.kind = kKindRandom;
    field.nullPercent = 0;
    field.tokenNumber = "1";
    if (field.category == kCategoryNumeric) {
      const TDBTypeInfo* type = DB->FindTypeInfo(column.SQLType, column.TypeName);
      // Auto numbering needs both the type's AutoUniqueValue of 1 and the database saying its type
      // list marks it; such columns get formatted data.
      if (type && type->AutoUniqueValue == 1 && typeListMarksAutoNumbering) {
        field.autoNumber = true;
        field.kind = kKindFormatted;
      }
      // allowDecimals is set only for numeric columns.
      field.allowDecimals = typeAllowsDecimals(column.SQLType);
    }
    lstMain->addItem(QString::fromStdString(column.Name));
    FieldInfos.push_back(field);
  }
  // Foreign keys are marked last, so a column that is both a unique key and a foreign key ends
  // with the table kind while keeping isPrimaryKey.
  markKeyColumns();
  markForeignKeys();
}

void TfrmTestData::markKeyColumns() {
  for (const TDBIndex& index : TableIndexes) {
    // Only unique single-column indexes count; a column list such as "A,B" holds a comma and is
    // skipped.
    if (!index.Unique || index.Columns.find(',') != std::string::npos) continue;
    auto field = std::find_if(FieldInfos.begin(), FieldInfos.end(),
                              [&](const TTDFieldInfo& f) { return f.name == index.Columns; });
    if (field == FieldInfos.end()) {
      WriteDebugLog("Field name in the index does not match the fields in the list box. Inside "
                    "TfrmTestData::fillFieldsInList()");
      continue;
    }
    field->isPrimaryKey = true;
    field->kind = kKindFormatted;
  }
}

void TfrmTestData::markForeignKeys() {
  std::vector<TFKField> keys;
  // If the foreign key lookup fails, every field keeps the kind it already has.
  if (!DB->GetForeignKeyFields(Table, &keys)) return;
  for (const TFKField& key : keys) {
    for (TTDFieldInfo& field : FieldInfos) {
      if (field.name != key.FKColumn) continue;
      field.kind = kKindTable;
      field.sourceTable = key.PKTable;
      field.sourceOwner = key.PKOwner;
      field.sourceField = key.PKColumn;
      field.isForeignKey = true;
    }
  }
}

// Any type other than the four integer types counts as allowing decimals, for example SQL_DECIMAL
// or SQL_DOUBLE.
bool TfrmTestData::typeAllowsDecimals(std::int16_t sqlType) {
  return sqlType != SQL_INTEGER && sqlType != SQL_SMALLINT && sqlType != SQL_TINYINT &&
         sqlType != SQL_BIGINT;
}

// ---------------------------------------------------------------- pages

void TfrmTestData::showPage(int page) {
  pgcMain->setCurrentIndex(page);
  // The column's data type belongs to the column page only.
  if (page != 1) stbPanels[0]->clear();
  // Entering the column page reselects the current column and reloads its settings, so the
  // controls show what was last saved for it.
  if (page == 1 && CurrentField >= 0) {
    lstMain->setCurrentRow(CurrentField);
    loadFormat(CurrentField);
  }
  // Pages run from 0 to 3, so Back is off on the first and Next on the last.
  btnBack->setEnabled(page > 0);
  btnNext->setEnabled(page < 3);
}

void TfrmTestData::movePage(bool forward) {
  // Generate is disabled on every move and enabled again only after page 2 passes its check;
  // moving back never validates.
  btnGenerate->setEnabled(false);
  const int page = pgcMain->currentIndex();
  if (!forward) return showPage(std::max(page - 1, 0));
  if (page == 0 && !leaveFirstPage()) return showPage(0);
  if (page == 1) {
    // Invalid column settings keep the user on page 1; otherwise page 2 is filled from Options,
    // which may have come from a template.
    if (!saveFormat(CurrentField)) return showPage(1);
    optionsToControls();
  }
  if (page == 2) {
    // An empty result means the text is not a plain digit count.
    if (!ParseRowCount(txtNumRecs->text().toStdString())) {
      ShowErrorMsg("The number of records to be generated must be a whole number written with digits "
                   "only, for example 1000 (not \"" + txtNumRecs->text().toStdString() + "\").");
      txtNumRecs->setFocus();
      return showPage(2);
    }
    btnGenerate->setEnabled(true);
    controlsToOptions();
    fillSummary();
  }
  // The page number is clamped so Next on the last page stays there.
  showPage(std::min(page + 1, 3));
}

bool TfrmTestData::leaveFirstPage() {
  const bool existing = btnExistingTemplate->isChecked();
  const std::string path = txtTemplateFileName->text().toStdString();
  if (existing) {
    // A throwaway engine reads the file first, so an unreadable file or one for another table is
    // rejected before the shared engine changes; a result of 0 is a failed read.
    TGenData look;
    if (look.readFromFile(path, false) == 0) return false;
    if (look.Options->tableName != TableName) {
      ShowInfoMsg("The template file you selected is for the table " + look.Options->tableName +
                  ", and the selected table is " + TableName);
      return false;
    }
  }
  // Created once and given pointers to FieldInfos and Options, so it reads and writes those
  // members directly and they must outlive it.
  if (!GenData)
    GenData = std::make_unique<TGenData>(this, &FieldInfos, &Options, DB->DSN, DB->UID, DB->PWD);
  if (existing) GenData->readFromFile(path, true);
  return true;
}

// ---------------------------------------------------------------- options and summary

void TfrmTestData::optionsToControls() {
  // Options text fields are copied as strings; the two click handlers then bring the enabled
  // states in line with the restored check boxes.
  txtNumRecs->setText(QString::fromStdString(Options.rowCount));
  chkTransaction->setChecked(Options.useTransaction);
  chkAutoCommit->setChecked(Options.autoCommit);
  chkAutoRollback->setChecked(Options.autoRollback);
  chkRunIntermQuery->setChecked(Options.runInterimQuery);
  txtIntermRecNumber->setText(QString::fromStdString(Options.interimRows));
  txtQuery->setText(QString::fromStdString(Options.interimQuery));
  chkTransactionClick();
  chkRunIntermQueryClick();
}

void TfrmTestData::controlsToOptions() {
  Options.rowCount = txtNumRecs->text().toStdString();
  Options.useTransaction = chkTransaction->isChecked();
  Options.autoCommit = chkAutoCommit->isChecked();
  Options.autoRollback = chkAutoRollback->isChecked();
  Options.runInterimQuery = chkRunIntermQuery->isChecked();
  Options.interimRows = txtIntermRecNumber->text().toStdString();
  Options.interimQuery = txtQuery->text().toStdString();
  // Stamping the table name here lets a saved template be checked against the table when it is
  // loaded later.
  Options.tableName = TableName;
  Options.table = Table;
}

void TfrmTestData::fillSummary() {
  std::string text = "========= Summary of test data options =========\nTable name: " + Options.tableName +
                     "\nTotal fields: " + std::to_string(FieldInfos.size()) + "\n------------------\n\n";
  for (const TTDFieldInfo& field : FieldInfos)
    text += field.ignored ? field.name + "  --> Ignored\n" : field.name + "  -->" + KindText(field) + "\n";
  text += "------------------------------------------------\nTotal records to generate: " + Options.rowCount;
  txtSummary->setPlainText(QString::fromStdString(text));
}

void TfrmTestData::chkTransactionClick() {
  for (QCheckBox* box : {chkAutoCommit, chkAutoRollback}) box->setEnabled(chkTransaction->isChecked());
}

void TfrmTestData::chkRunIntermQueryClick() {
  for (QWidget* w : {static_cast<QWidget*>(lblIntermRecNumber), static_cast<QWidget*>(txtIntermRecNumber),
                     static_cast<QWidget*>(lblQuery), static_cast<QWidget*>(txtQuery)})
    w->setEnabled(chkRunIntermQuery->isChecked());
}

// ---------------------------------------------------------------- templates and the run

void TfrmTestData::btnNewTemplateClick() {
  // The file name box and its browse button show only when an existing template is chosen.
  const bool existing = btnExistingTemplate->isChecked();
  txtTemplateFileName->setVisible(existing);
  btnBrowseTemplateFile->setVisible(existing);
}

void TfrmTestData::btnBrowseTemplateFileClick() {
  const std::string file = SelectOpenFile(kTemplateFilter);
  if (!file.empty()) txtTemplateFileName->setText(QString::fromStdString(file));
}

void TfrmTestData::btnBrowse2Click() {
  const std::string file = SelectOpenFile(kTemplateFilter);
  if (!file.empty()) txtSaveTemplate->setText(QString::fromStdString(file));
}

void TfrmTestData::btnRunOnlyClick(QToolButton* pressed) {
  // Any one or none of the three is down.
  for (QToolButton* b : {btnRunOnly, btnRunAndSave, btnSaveOnly})
    if (b != pressed) b->setChecked(false);
  // The save controls show whenever Run only is not down, including when no button is down.
  const bool save = !btnRunOnly->isChecked();
  for (QWidget* w : {static_cast<QWidget*>(lblTemplate), static_cast<QWidget*>(txtSaveTemplate),
                     static_cast<QWidget*>(btnBrowse2)})
    w->setVisible(save);
}

void TfrmTestData::btnGenerateClick() {
  // Does nothing during a run or before the first page has created the engine.
  if (running_ || !GenData) return;
  const std::string path = txtSaveTemplate->text().toStdString();
  const bool save = !btnRunOnly->isChecked();
  // A template that is to be saved needs its name, and a run waits for its template.
  if (save && TrimText(path).empty()) {
    ShowErrorMsg("Please specify a name for template file");
    txtSaveTemplate->setFocus();
    return;
  }
  const int written = save ? GenData->writeToFile(path) : 0;
  // A save that returns zero or less stops here, so no run starts without its template.
  if (save && written <= 0) return;
  if (btnSaveOnly->isChecked()) {
    ShowInfoMsg("Template file successfully saved. You may run the data transfer at a later time.");
    return;
  }
  // The flag is reset so an earlier cancel does not stop the new run at once.
  GenData->Cancelled = false;
  setRunning(true);
  new TGenDataThread(GenData.get());
}

void TfrmTestData::btnCancelClick() {
  // Only raises the flag on the engine; nothing is stopped here.
  if (GenData) GenData->Cancelled = true;
}

void TfrmTestData::setRunning(bool running) {
  running_ = running;
  for (QWidget* w : {static_cast<QWidget*>(btnClose), static_cast<QWidget*>(btnBack),
                     static_cast<QWidget*>(btnNext), static_cast<QWidget*>(btnGenerate),
                     static_cast<QWidget*>(btnRunOnly), static_cast<QWidget*>(btnRunAndSave),
                     static_cast<QWidget*>(btnSaveOnly), static_cast<QWidget*>(txtSaveTemplate),
                     static_cast<QWidget*>(btnBrowse2), static_cast<QWidget*>(lstMain)})
    w->setEnabled(!running);
  // At the end of a run, Back and Next follow the page as in showPage, and Generate is enabled
  // only on the summary page.
  if (running) return;
  const int page = pgcMain->currentIndex();
  btnBack->setEnabled(page > 0);
  btnNext->setEnabled(page < 3);
  btnGenerate->setEnabled(page == 3);
}

std::intptr_t TfrmTestData::HandleMessage(int message, std::intptr_t wParam, std::intptr_t lParam) {
  // Only progress messages are handled: code 2 starts the run state, 1 reports a row count, 4
  // carries status text and 3 ends the run; any other code returns 0 unchanged.
  if (message != WM_TASK_PROGRESS) return 0;
  // Used only for codes 2 and 3 below: 2 hides the summary and shows the cancel area, 3 does the
  // reverse.
  const bool runVisible = wParam == 2 || wParam == 1 || wParam == 4;
  switch (wParam) {
    case 2:
      setRunning(true);
      break;
    case 1: {
      // A row count that fails to parse gives a total of 0.
      const int total = ParseRowCount(Options.rowCount).value_or(0);
      // With a total of 1000, 250 rows gives 25 percent, while 1000 rows shows the finished text
      // and resets the percentage without moving the bar.
      if (lParam == total) {
        ProgressPercent = 0;
        stbPanels[0]->setText(QString("Finished inserting %1 records").arg(lParam));
      } else {
        // The zero check keeps an unparsable total from dividing by zero.
        ProgressPercent = total > 0 ? int(lParam * 100 / total) : 0;
        stbPanels[0]->setText(QString("Inserted %1 records").arg(lParam));
        pgbStatus->setValue(ProgressPercent);
      }
      break;
    }
    case 4:
      // lParam is read as a pointer to UTF-8 text and must stay valid for the length of this call.
      stbPanels[0]->setText(QString::fromUtf8(reinterpret_cast<const char*>(lParam)));
      break;
    case 3:
      ProgressPercent = 0;
      setRunning(false);
      break;
    default:
      return 0;
  }
  if (wParam == 2 || wParam == 3) {
    lblSummary->setVisible(!runVisible);
    txtSummary->setVisible(!runVisible);
    blvCancel->setVisible(runVisible);
  }
  stbPanels[0]->repaint();
  return 0;
}

// ---------------------------------------------------------------- closing

void TfrmTestData::btnCloseClick() { close(); }

void TfrmTestData::closeEvent(QCloseEvent* event) {
  // The run uses the engine until it ends; the form stays until then.
  if (running_) event->ignore();
  else QDialog::closeEvent(event);
}

void TfrmTestData::reject() {
  // Escape takes this path, so it too is ignored while a run is active.
  if (!running_) QDialog::reject();
}
