/*
 * Builds the catalog print wizard in code: four pages in one stacked widget (print options,
 * title-page text, a pick page reused for tables, views and procedures, and a summary) above a row
 * of Cancel, Back, Next and Finish. Next moves forward, skipping the title page when it is off and
 * every record kind not checked; Back always returns to the first page. The pick page moves
 * records by flipping each record's own Selected flag at once, through a pointer stored in the
 * list entry. Those choices therefore reach the catalog lists without Finish, while the print
 * options reach the caller's TCatPrint only through Finish.
 */
#include "PrintWiz.h"

#include "Glob.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Item data role holding the address of a record's Selected flag.
constexpr int kFlagRole = Qt::UserRole;

constexpr const char* kNothingToPrint =
    "Nothing to print. Please select either TABLES, VIEWS, STORED PROCEDURES or DATA TYPES to print.";

// Indexed by entity kind, so kTables, kViews and kProcedures must be 0, 1 and 2.
constexpr const char* kEntityPrompts[] = {
    "Please select the tables that you wish to print",
    "Please select the Views that you wish to print",
    "Please select the procedure that wish to print",
};

QFont ArialPixels(int pixels, bool bold = false) {
  QFont font("Arial");
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

QCheckBox* CheckBox(const char* name, const char* text, QWidget* parent) {
  auto* box = new QCheckBox(text, parent);
  box->setObjectName(name);
  return box;
}

QPushButton* Button(const char* name, const char* text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  // No button becomes the dialog's default when it gets focus, so pressing Enter in a field or
  // list does not click one.
  button->setAutoDefault(false);
  return button;
}

// A group box holding `boxes` one under another; `indented` ones a step to the right.
QGroupBox* CheckGroup(const char* title, std::initializer_list<std::pair<QCheckBox*, bool>> boxes,
                      QWidget* parent) {
  auto* group = new QGroupBox(title, parent);
  auto* column = new QVBoxLayout(group);
  column->setSpacing(2);
  for (const auto& [box, indented] : boxes) {
    // Each box is moved into the group; its row starts with a 16-pixel spacing when indented.
    box->setParent(group);
    auto* row = new QHBoxLayout;
    if (indented) row->addSpacing(16);
    row->addWidget(box);
    row->addStretch(1);
    column->addLayout(row);
  }
  column->addStretch(1);
  return group;
}

bool* FlagOf(const QListWidgetItem& item) {
  // Reads back the address AddEntity stored. The record it points into must still exist, which
  // holds because the lists are rebuilt from the records after every change.
  return reinterpret_cast<bool*>(item.data(kFlagRole).value<quintptr>());
}

}  // namespace

TfrmPrintWiz::TfrmPrintWiz(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Print Wizard");
  setObjectName("frmPrintWiz");
  pgcMain = new QStackedWidget(this);
  // Pages are added in wizard order; navigation selects them by pointer, not by index.
  pgcMain->addWidget(tbSelect = BuildSelectPage());
  pgcMain->addWidget(tbTitle = BuildTitlePage());
  pgcMain->addWidget(tbPickEntity = BuildPickEntityPage());
  pgcMain->addWidget(tbSummary = BuildSummaryPage());
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pgcMain, 1);
  layout->addWidget(BuildButtons());
  resize(395, 259);
  // clicked fires only on user clicks, not on setChecked, so LoadOptions can set the boxes without
  // these handlers overwriting the detail boxes.
  connect(chkPrintTables, &QCheckBox::clicked, this, &TfrmPrintWiz::chkPrintTablesClick);
  connect(chkPrintViews, &QCheckBox::clicked, this, &TfrmPrintWiz::chkPrintViewsClick);
}

QWidget* TfrmPrintWiz::BuildSelectPage() {
  auto* page = new QWidget(this);
  page->setObjectName("tbSelect");
  auto* heading = new QLabel("Catalog Printing Wizard", page);
  heading->setFont(ArialPixels(21));
  auto* program = new QLabel("Sabrel", page);
  QFont programFont("Arial");
  programFont.setBold(true);
  programFont.setItalic(true);
  program->setFont(programFont);
  program->setStyleSheet("color: red;");
  chkPrintTables = CheckBox("chkPrintTables", "Print Tables", page);
  chkTabColumns = CheckBox("chkTabColumns", "Print Column Information", page);
  chkTabIndex = CheckBox("chkTabIndex", "Print Index Information", page);
  chkPrintViews = CheckBox("chkPrintViews", "Print Views", page);
  chkViewColumns = CheckBox("chkViewColumns", "Print Column Information", page);
  chkStoredProcs = CheckBox("chkStoredProcs", "Print Stored Procedures", page);
  chkDataTypes = CheckBox("chkDataTypes", "Print Data Types", page);
  chkPrintTitle = CheckBox("chkPrintTitle", "Print Title Page", page);
  chkSortColumns = CheckBox("chkSortColumns", "Sort Columns Alphabetically", page);
  chkNewPage = CheckBox("chkNewPage", "New Page After Every Entity", page);
  chkPrintSummary = CheckBox("chkPrintSummary", "Print Summary Page", page);
  auto* titleRow = new QHBoxLayout;
  titleRow->addWidget(heading);
  titleRow->addStretch(1);
  titleRow->addWidget(program);
  auto* groups = new QHBoxLayout;
  groups->addWidget(CheckGroup("Print Options",
                               {{chkPrintTables, false}, {chkTabColumns, true}, {chkTabIndex, true},
                                {chkPrintViews, false}, {chkViewColumns, true},
                                {chkStoredProcs, false}, {chkDataTypes, false}},
                               page));
  groups->addWidget(CheckGroup("Print Format",
                               {{chkPrintTitle, false}, {chkSortColumns, false}, {chkNewPage, false},
                                {chkPrintSummary, false}},
                               page));
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(titleRow);
  layout->addLayout(groups, 1);
  return page;
}

QWidget* TfrmPrintWiz::BuildTitlePage() {
  auto* page = new QWidget(this);
  page->setObjectName("tbTitle");
  auto* group = new QGroupBox("Title Page Information", page);
  txtCompanyName = new QLineEdit(group);
  txtCompanyName->setObjectName("txtCompanyName");
  txtRemarks = new QPlainTextEdit(group);
  txtRemarks->setObjectName("txtRemarks");
  auto* grid = new QGridLayout(group);
  grid->addWidget(new QLabel("Company Name:", group), 0, 0);
  grid->addWidget(txtCompanyName, 0, 1);
  grid->addWidget(new QLabel("Remarks:", group), 1, 0, Qt::AlignTop);
  grid->addWidget(txtRemarks, 1, 1);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(group);
  return page;
}

QWidget* TfrmPrintWiz::BuildPickEntityPage() {
  auto* page = new QWidget(this);
  page->setObjectName("tbPickEntity");
  lblEntity = new QLabel(page);
  lblEntity->setFont(ArialPixels(15, true));
  lstAvailable = new QListWidget(page);
  lstAvailable->setObjectName("lstAvailable");
  lstSelected = new QListWidget(page);
  lstSelected->setObjectName("lstSelected");
  btnSelectOne = Button("btnSelectOne", ">", page);
  btnSelectAll = Button("btnSelectAll", ">>", page);
  btnUnSelectAll = Button("btnUnSelectAll", "<<", page);
  btnUnSelectOne = Button("btnUnSelectOne", "<", page);
  auto* buttons = new QVBoxLayout;
  buttons->addStretch(1);
  for (QPushButton* button : {btnSelectOne, btnSelectAll, btnUnSelectAll, btnUnSelectOne}) {
    button->setFixedWidth(32);
    buttons->addWidget(button);
  }
  buttons->addStretch(1);
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel("Available", page), 0, 0);
  grid->addWidget(new QLabel("Selected", page), 0, 2);
  grid->addWidget(lstAvailable, 1, 0);
  grid->addLayout(buttons, 1, 1);
  grid->addWidget(lstSelected, 1, 2);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(lblEntity);
  layout->addLayout(grid, 1);
  connect(btnSelectOne, &QPushButton::clicked, this, &TfrmPrintWiz::btnSelectOneClick);
  connect(btnSelectAll, &QPushButton::clicked, this, &TfrmPrintWiz::btnSelectAllClick);
  connect(btnUnSelectAll, &QPushButton::clicked, this, &TfrmPrintWiz::btnUnSelectAllClick);
  connect(btnUnSelectOne, &QPushButton::clicked, this, &TfrmPrintWiz::btnUnSelectOneClick);
  connect(lstAvailable, &QListWidget::itemDoubleClicked, this, &TfrmPrintWiz::btnSelectOneClick);
  connect(lstSelected, &QListWidget::itemDoubleClicked, this, &TfrmPrintWiz::btnUnSelectOneClick);
  return page;
}

QWidget* TfrmPrintWiz::BuildSummaryPage() {
  auto* page = new QWidget(this);
  page->setObjectName("tbSummary");
  auto* caption = new QLabel("   Print Summary", page);
  caption->setFont(ArialPixels(15));
  caption->setStyleSheet("color: grey;");
  txtSummary = new QPlainTextEdit(page);
  txtSummary->setObjectName("txtSummary");
  txtSummary->setReadOnly(true);
  QFont courier("Courier New");
  courier.setPixelSize(12);
  txtSummary->setFont(courier);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(caption);
  layout->addWidget(txtSummary, 1);
  return page;
}

QWidget* TfrmPrintWiz::BuildButtons() {
  auto* bar = new QWidget(this);
  btnCancel = Button("btnCancel", "&Cancel", bar);
  btnBack = Button("btnBack", "&Back", bar);
  btnNext = Button("btnNext", "&Next", bar);
  btnFinish = Button("btnFinish", "&Finish", bar);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(0, 0, 0, 0);
  row->addStretch(1);
  for (QPushButton* button : {btnCancel, btnBack, btnNext, btnFinish}) row->addWidget(button);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnBack, &QPushButton::clicked, this, &TfrmPrintWiz::btnBackClick);
  connect(btnNext, &QPushButton::clicked, this, &TfrmPrintWiz::btnNextClick);
  connect(btnFinish, &QPushButton::clicked, this, &TfrmPrintWiz::btnFinishClick);
  return bar;
}

// ---------------------------------------------------------------- options

bool TfrmPrintWiz::Execute(TCatPrint& chosen, TDBTableList& tableList, TDBProcList& procList) {
  // Accepted only through Finish, after the options were written; Cancel leaves `chosen` as it
  // was.
  Prepare(chosen, tableList, procList);
  return exec() == QDialog::Accepted;
}

void TfrmPrintWiz::Prepare(TCatPrint& chosen, TDBTableList& tableList, TDBProcList& procList) {
  // All three are kept as pointers: Finish writes through options, and the pick page writes
  // through tables and procedures. All three must outlive the dialog's run.
  options = &chosen;
  tables = &tableList;
  procedures = &procList;
  LoadOptions(chosen);
  // Starts on the first page with Back and Finish off.
  btnBackClick();
}

std::vector<std::pair<QCheckBox*, bool TCatPrint::*>> TfrmPrintWiz::OptionBoxes() const {
  // One entry per boolean option. LoadOptions and ChosenOptions both walk this list, so a new
  // checkbox option needs only an entry here; company name and remarks are text and are handled
  // separately.
  return {{chkPrintTables, &TCatPrint::printTables}, {chkTabColumns, &TCatPrint::tableColumns},
          {chkTabIndex, &TCatPrint::tableIndexes},   {chkPrintViews, &TCatPrint::printViews},
          {chkViewColumns, &TCatPrint::viewColumns}, {chkStoredProcs, &TCatPrint::storedProcs},
          {chkDataTypes, &TCatPrint::dataTypes},     {chkPrintTitle, &TCatPrint::titlePage},
          {chkPrintSummary, &TCatPrint::summaryPage}, {chkNewPage, &TCatPrint::newPagePerEntity},
          {chkSortColumns, &TCatPrint::sortColumns}};
}

void TfrmPrintWiz::LoadOptions(const TCatPrint& from) {
  for (const auto& [box, flag] : OptionBoxes()) box->setChecked(from.*flag);
  txtCompanyName->setText(QString::fromStdString(from.companyName));
  txtRemarks->setPlainText(QString::fromStdString(from.remarks));
  // The detail boxes are enabled to match their section box, as the click handlers keep them
  // afterwards.
  for (QCheckBox* detail : {chkTabColumns, chkTabIndex}) detail->setEnabled(from.printTables);
  chkViewColumns->setEnabled(from.printViews);
}

TCatPrint TfrmPrintWiz::ChosenOptions() const {
  // Taken from the boxes as they stand, so the summary page can show choices that have not been
  // written yet.
  TCatPrint chosen;
  for (const auto& [box, flag] : OptionBoxes()) chosen.*flag = box->isChecked();
  chosen.companyName = txtCompanyName->text().toStdString();
  chosen.remarks = txtRemarks->toPlainText().toStdString();
  return chosen;
}

void TfrmPrintWiz::chkPrintTablesClick() {
  // Checking or clearing Print Tables checks or clears both of its detail boxes, and enables them
  // only while it is checked.
  for (QCheckBox* detail : {chkTabColumns, chkTabIndex}) {
    detail->setChecked(chkPrintTables->isChecked());
    detail->setEnabled(chkPrintTables->isChecked());
  }
}

void TfrmPrintWiz::chkPrintViewsClick() {
  // The same link between Print Views and its column box.
  chkViewColumns->setChecked(chkPrintViews->isChecked());
  chkViewColumns->setEnabled(chkPrintViews->isChecked());
}

void TfrmPrintWiz::btnFinishClick() {
  *options = ChosenOptions();
  accept();
}

// ---------------------------------------------------------------- navigation

void TfrmPrintWiz::btnBackClick() {
  // Back always goes to the first page, whatever page is showing.
  pgcMain->setCurrentWidget(tbSelect);
  btnBack->setEnabled(false);
  btnFinish->setEnabled(false);
  btnNext->setEnabled(true);
}

void TfrmPrintWiz::btnNextClick() {
  QWidget* page = pgcMain->currentWidget();
  // Branches are tried in order. With the title page on, the select page always leads to it,
  // before the nothing-to-print test; that test runs only from the select page when the title page
  // is off.
  if (page == tbSelect && chkPrintTitle->isChecked()) {
    pgcMain->setCurrentWidget(tbTitle);
  } else if (page == tbSelect && !KindChosen(kTables) && !KindChosen(kViews) &&
             !KindChosen(kProcedures) && !chkDataTypes->isChecked()) {
    // Stays on the select page, with Back left as it was.
    ShowInfoMsg(kNothingToPrint);
    return;
  } else if (page == tbSelect || page == tbTitle) {
    // From the select or title page, the first checked kind's pick page follows, or the summary
    // when only data types are chosen.
    if (!ShowEntityPageFrom(kTables)) ShowSummaryPage();
  } else if (page == tbPickEntity) {
    // The next checked kind follows: with views off and procedures on, the page after tables is
    // the procedures page.
    if (!ShowEntityPageFrom(entityKind + 1)) ShowSummaryPage();
  }
  btnBack->setEnabled(true);
}

bool TfrmPrintWiz::KindChosen(int kind) const {
  switch (kind) {
    case kTables: return chkPrintTables->isChecked();
    case kViews: return chkPrintViews->isChecked();
    case kProcedures: return chkStoredProcs->isChecked();
    // Any kind past kProcedures counts as not chosen, which ends the loop in ShowEntityPageFrom.
    default: return false;
  }
}

bool TfrmPrintWiz::ShowEntityPageFrom(int kind) {
  // Returns false, leaving the page unchanged, when no kind from `kind` on is checked.
  for (; kind <= kProcedures; ++kind) {
    if (!KindChosen(kind)) continue;
    ShowEntityPage(kind);
    return true;
  }
  return false;
}

void TfrmPrintWiz::ShowEntityPage(int kind) {
  entityKind = kind;
  lblEntity->setText(kEntityPrompts[kind]);
  FillEntityLists();
  pgcMain->setCurrentWidget(tbPickEntity);
}

void TfrmPrintWiz::ShowSummaryPage() {
  QStringList lines;
  // The summary lines come from the unsaved box states through PrintSummaryLines.
  for (const std::string& line : PrintSummaryLines(ChosenOptions())) lines << QString::fromStdString(line);
  txtSummary->setPlainText(lines.join('\n'));
  pgcMain->setCurrentWidget(tbSummary);
  btnFinish->setEnabled(true);
  // Finish becomes reachable only here, and Next stops.
  btnNext->setEnabled(false);
}

// ---------------------------------------------------------------- choosing records

void TfrmPrintWiz::FillEntityLists() {
  // Both lists are rebuilt from the records' flags, which also drops the current row; MoveOne
  // restores it.
  lstAvailable->clear();
  lstSelected->clear();
  if (entityKind == kProcedures) {
    for (const auto& procedure : *procedures)
      AddEntity(procedure->Selected, procedure->Owner, procedure->Name, &procedure->Selected);
    return;
  }
  // TableType 0 is a table and any other value a view, as in the report.
  const bool views = entityKind == kViews;
  for (const auto& table : *tables)
    if ((table->TableType != 0) == views)
      AddEntity(table->Selected, table->Owner, table->Name, &table->Selected);
}

// Constructing the item with a list as parent appends it to that list, chosen by `selected`; the
// shown text is for display only.
void TfrmPrintWiz::AddEntity(bool selected, const std::string& owner, const std::string& name,
                             bool* flag) {
  // The entry keeps its record's flag: a name may hold a "." of its own.
  auto* item = new QListWidgetItem(QString::fromStdString(QualifiedObjectName(owner, name)),
                                   selected ? lstSelected : lstAvailable);
  item->setData(kFlagRole, QVariant::fromValue(quintptr(flag)));
}

void TfrmPrintWiz::MoveOne(QListWidget& list) {
  QListWidgetItem* item = list.currentItem();
  if (!item) return;
  const int row = list.row(item);
  // The flag and row are read before FillEntityLists deletes the item.
  bool* flag = FlagOf(*item);
  *flag = !*flag;
  FillEntityLists();
  // Keeps the cursor at the same row, clamped to the shorter list: moving row 4 of 5 leaves 4 rows
  // and selects row 3.
  if (list.count() > 0) list.setCurrentRow(std::min(row, list.count() - 1));
}

void TfrmPrintWiz::MoveAll(QListWidget& list) {
  // Every entry in one list has the same flag value, so flipping each one moves all of them to the
  // other list.
  for (int row = 0; row < list.count(); ++row) {
    bool* flag = FlagOf(*list.item(row));
    *flag = !*flag;
  }
  FillEntityLists();
}

// Double-clicks in either list reach the single-move slots through the same connections as the
// buttons.
void TfrmPrintWiz::btnSelectOneClick() { MoveOne(*lstAvailable); }
void TfrmPrintWiz::btnUnSelectOneClick() { MoveOne(*lstSelected); }
void TfrmPrintWiz::btnSelectAllClick() { MoveAll(*lstAvailable); }
void TfrmPrintWiz::btnUnSelectAllClick() { MoveAll(*lstSelected); }
