/*
 * Runs the query builder dialog. It keeps a TQueryModel of tables, joins, criteria, aggregate and
 * group-by columns, and after each change WMBuildSQL rewrites the statement editor and the grids
 * from that model. Each table is a TfrmTable on the canvas whose signals are bound to the table's
 * index, which is its position in both model.tables and tableWindows; a closed window is only
 * hidden, so the index keeps naming that table. The three choice grids offer lists filled from the
 * model, and a choice writes into the model and the cell before a rebuild. Execute runs the dialog
 * modally and returns the editor's text when it is accepted.
 */
#include "Wizard.h"

#include "About.h"
#include "ChoiceGrid.h"
#include "Glob.h"
#include "JoinCanvas.h"
#include "PickTables.h"
#include "TableWindow.h"
#include "Todbc.h"
#include "ui_Wizard.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QStyle>
#include <QTimer>

namespace {

// The starting size of a table window; WidthForTitle may widen it so the whole title fits.
constexpr QSize kTableWindowSize(155, 132);
// The delay before the table chooser opens by itself once Execute starts.
constexpr int kChooserDelayMs = 350;
// The row caption of each value row that grdCriteriaKeyPress appends.
const QString kOrCaption = QStringLiteral("          OR");

QString Text(const std::string& text) { return QString::fromStdString(text); }

QStringList Texts(const std::vector<std::string>& texts) {
  QStringList list;
  for (const std::string& text : texts) list << Text(text);
  return list;
}

}  // namespace

TfrmWizard::TfrmWizard(QWidget* owner, TDereviDB* connection)
    : QDialog(owner), ui(std::make_unique<Ui::TfrmWizard>()), dereviDB(connection) {
  ui->setupUi(this);
  FormCreate();
}

TfrmWizard::~TfrmWizard() {
  // The dialog's own destructor hides it and moves the focus, which the grids report: nothing of
  // this dialog may answer by then.
  for (TChoiceGrid* grid : {ui->grdCriteria, ui->grdAggregate, ui->grdGroupBy}) {
    grid->removeEventFilter(this);
    grid->disconnect(this);
  }
}

void TfrmWizard::FormCreate() {
  // The editor is bound to the about form's scheme only when that form exists.
  if (frmAbout) ui->txtQuery->BindScheme(frmAbout->parMain);
  QFont font("Courier New");
  font.setPixelSize(13);
  ui->txtQuery->setFont(font);
  ui->btnClose->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
  ui->btnAddTable->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
  ui->splitter->setSizes({155, 122, 180});
  ui->scrTables->ShowJoins(&model.relations);
  connect(ui->btnClose, &QToolButton::clicked, this, &TfrmWizard::btnCloseClick);
  connect(ui->btnAddTable, &QToolButton::clicked, this, &TfrmWizard::btnAddTableClick);
  tmrMain = new QTimer(this);
  tmrMain->setSingleShot(true);
  tmrMain->setInterval(kChooserDelayMs);
  // The timer opens the chooser through the same slot as the add-table button, and that slot stops
  // the timer, so a click before the timeout means the chooser is not opened a second time.
  connect(tmrMain, &QTimer::timeout, this, &TfrmWizard::btnAddTableClick);
  connect(ui->scrTables, &TJoinCanvas::Pressed, this, &TfrmWizard::scrTablesMouseDown);
  connect(ui->scrTables, &TJoinCanvas::DoubleClicked, this, &TfrmWizard::scrTablesDblClick);
  connect(ui->txtQuery, &QsciScintilla::SCN_DOUBLECLICK, this, &TfrmWizard::txtQueryDblClick);
  LayoutGrids();
  ConnectGrids();
  ui->pgMain->setCurrentWidget(ui->tbCriteria);
}

void TfrmWizard::LayoutGrids() {
  // Column 0 of each grid holds captions only: model columns are grid columns 1 to
  // kCriteriaColumns, with the field on row 0, the operator or function on row 1 and the criteria
  // values from row 2 down; the group-by rows are model.groupBy's entries.
  ui->grdCriteria->Layout(kCriteriaColumns + 1, 3, {"Field Name", "Operator", "Value"}, 145);
  ui->grdAggregate->Layout(kCriteriaColumns + 1, 2, {"Field Name", "Function Name"}, 145);
  ui->grdGroupBy->Layout(2, kGroupByRows, {"Field Name"}, 185);
}

void TfrmWizard::ConnectGrids() {
  TChoiceGrid* criteria = ui->grdCriteria;
  // Together with the next line, the list is shown both when the current cell changes and when the
  // already current cell is clicked.
  connect(criteria, &QTableWidget::currentCellChanged, this, &TfrmWizard::grdCriteriaSelectCell);
  connect(criteria, &TChoiceGrid::CurrentCellClicked, this, &TfrmWizard::grdCriteriaSelectCell);
  connect(criteria, &TChoiceGrid::Chosen, this, &TfrmWizard::cmbCriteriaClick);
  // Every choice reaches the cell as it is made, so leaving the list only hides it.
  connect(criteria, &TChoiceGrid::ChoicesLeft, criteria, &TChoiceGrid::HideChoices);
  connect(criteria, &QTableWidget::cellChanged, this, &TfrmWizard::grdCriteriaCellChanged);
  criteria->installEventFilter(this);
  TChoiceGrid* aggregate = ui->grdAggregate;
  connect(aggregate, &QTableWidget::currentCellChanged, this, &TfrmWizard::grdAggregateSelectCell);
  connect(aggregate, &TChoiceGrid::CurrentCellClicked, this, &TfrmWizard::grdAggregateSelectCell);
  connect(aggregate, &TChoiceGrid::Chosen, this, &TfrmWizard::cmbAggregateClick);
  // Leaving the aggregate list also drops a function that has no field.
  connect(aggregate, &TChoiceGrid::ChoicesLeft, this, &TfrmWizard::cmbAggregateExit);
  TChoiceGrid* groupBy = ui->grdGroupBy;
  connect(groupBy, &QTableWidget::currentCellChanged, this, &TfrmWizard::grdGroupBySelectCell);
  connect(groupBy, &TChoiceGrid::CurrentCellClicked, this, &TfrmWizard::grdGroupBySelectCell);
  connect(groupBy, &TChoiceGrid::Chosen, this, &TfrmWizard::cmbGroupByClick);
  connect(groupBy, &TChoiceGrid::ChoicesLeft, groupBy, &TChoiceGrid::HideChoices);
  // Only the value rows of the criteria are typed into the grid.
  for (TChoiceGrid* grid : {aggregate, groupBy}) grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

std::string TfrmWizard::Execute() {
  // Only once the builder runs modally, so the chooser opens over it and never on its own.
  if (!tableChooser) tmrMain->start();
  // The timer fires inside this modal loop, so the chooser opens over the dialog.
  const bool accepted = exec() == QDialog::Accepted;
  tmrMain->stop();
  // A rejected dialog gives an empty string.
  return accepted ? ui->txtQuery->text().toStdString() : std::string();
}

void TfrmWizard::btnCloseClick() { accept(); }

void TfrmWizard::btnAddTableClick() {
  tmrMain->stop();
  // The chooser is created once, owned by the dialog and reused.
  if (!tableChooser) tableChooser = new TfrmPickTables(this);
  tableChooser->ShowTables(dereviDB, this);
}

void TfrmWizard::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Asked at each showing: a script run meanwhile may have changed the session's mode.
  backslashEscapes = dereviDB && dereviDB->ReadsBackslashEscapes();
  // Starts on the first value cell of the first criteria column, where grdCriteriaSelectCell shows
  // no list.
  ui->grdCriteria->setCurrentCell(2, 1);
}

// WM_ADD_TABLE's lParam must point to a TObjectName; it returns 1 only when the table's columns
// could be read.
std::intptr_t TfrmWizard::HandleMessage(int message, std::intptr_t, std::intptr_t lParam) {
  switch (message) {
    case WM_REDRAW_JOINS: PaintJoins(); return 0;
    case WM_ADD_TABLE: return AddTableWindow(*reinterpret_cast<const TObjectName*>(lParam)) ? 1 : 0;
    case WM_BUILD_SQL: WMBuildSQL(); return 0;
    default: return 0;
  }
}

TSqlRules TfrmWizard::Rules() const {
  // With no connection, default rules apply; under TSqlRules an empty quote means names are not
  // quoted.
  if (!dereviDB) return {};
  return {dereviDB->IdentifierQuote, dereviDB->IdentifierCase, dereviDB->Keywords, backslashEscapes};
}

// ---- Table windows and joins ----

bool TfrmWizard::AddTableWindow(const TObjectName& name) {
  // The size before push_back is the new table's position in both model.tables and tableWindows,
  // and it is captured by each signal lambda below.
  const int index = int(model.tables.size());
  TBuilderTable table;
  table.name = name;
  table.alias = MakeAlias(name, model.tables);
  table.geometry = QRect(NextTableWindowPosition(model.tables), kTableWindowSize);
  // When the columns cannot be read, the window is still added, with no columns, and the call
  // returns false.
  const bool read = dereviDB && dereviDB->getColumnInfo(name, &table.columns);
  // One tick flag per column, all clear, matching the unticked items that SetColumns makes.
  table.ticked.assign(table.columns.size(), false);

  auto* window = new TfrmTable();
  window->setWindowTitle(Text(QualifiedObjectName(name) + " (" + table.alias + ")"));
  // The title is set first, so its width is measured for the text the window will actually show.
  table.geometry.setWidth(window->WidthForTitle(table.geometry.width()));
  window->SetColumns(table.columns);
  model.tables.push_back(table);
  tableWindows.push_back(window);
  ui->scrTables->addSubWindow(window);
  window->setGeometry(table.geometry);
  connect(window, &TfrmTable::Moved, this, [this, index] { RepositionJoins(index); });
  connect(window, &TfrmTable::ColumnTicked, this,
          [this, index](int row, bool ticked) { lstMainClickCheck(index, row, ticked); });
  connect(window, &TfrmTable::ColumnDropped, this,
          [this, index](int row, QPoint at) { lstMainDragDrop(index, row, at); });
  connect(window, &TfrmTable::Closed, this, [this, index] { FormClose(index); });
  window->show();
  return read;
}

void TfrmWizard::PaintJoins() { ui->scrTables->viewport()->update(); }

void TfrmWizard::RepositionJoins(int table) {
  // Copies the window's geometry back, so the model follows the user's moves and resizes.
  TfrmTable* window = tableWindows[std::size_t(table)];
  model.tables[std::size_t(table)].geometry = window->geometry();
  ::RepositionJoins(model.relations, table, window->geometry(),
                    [window](const std::string& field) { return window->ItemSpanOf(field); },
                    window->ListOffset());
  PaintJoins();
}

int TfrmWizard::TableWindowAt(QPoint globalPos) const {
  const QList<QMdiSubWindow*> stacked = ui->scrTables->subWindowList(QMdiArea::StackingOrder);
  // Walks from the top of the stacking order down, so where windows overlap, the topmost one takes
  // the drop.
  for (auto window = stacked.rbegin(); window != stacked.rend(); ++window) {
    auto* table = qobject_cast<TfrmTable*>(*window);
    // Hidden (closed) windows are skipped and cannot take a drop; the geometry is compared in the
    // canvas viewport's coordinates.
    if (table && table->isVisible() && table->geometry().contains(ui->scrTables->viewport()->mapFromGlobal(globalPos))) {
      auto found = std::find(tableWindows.begin(), tableWindows.end(), table);
      return int(found - tableWindows.begin());
    }
  }
  return -1;
}

void TfrmWizard::lstMainDragDrop(int source, int row, QPoint globalPos) {
  const int target = TableWindowAt(globalPos);
  // A drop on empty canvas or on the dragged column's own window makes no join.
  if (target < 0 || target == source) return;
  TfrmTable* from = tableWindows[std::size_t(source)];
  TfrmTable* to = tableWindows[std::size_t(target)];
  const int targetRow = to->ItemAt(globalPos);
  if (targetRow < 0) return;
  // Both spans exist: the row came from a press on an item and targetRow from ItemAt.
  const auto [start, end] = JoinEnds(from->geometry(), *from->ItemSpan(row), to->geometry(),
                                     *to->ItemSpan(targetRow), to->ListOffset());
  // The relation gets both end points, both column names and both table indexes.
  model.AddRelation(start, end, model.tables[std::size_t(source)].columns[std::size_t(row)],
                    model.tables[std::size_t(target)].columns[std::size_t(targetRow)], source,
                    target);
  PaintJoins();
  WMBuildSQL();
}

void TfrmWizard::lstMainClickCheck(int table, int row, bool ticked) {
  model.tables[std::size_t(table)].ticked[std::size_t(row)] = ticked;
  WMBuildSQL();
}

void TfrmWizard::FormClose(int table) {
  model.CloseTable(table);
  PaintJoins();
  WMBuildSQL();
}

void TfrmWizard::ClearJoinSelection() {
  // Only clears the selection flags; the caller repaints.
  for (TRelation& relation : model.relations) relation.selected = false;
}

void TfrmWizard::scrTablesMouseDown(QPoint at) {
  // A press on empty canvas only clears the selection.
  ClearJoinSelection();
  const int hit = HitTestJoin(model.relations, at.x(), at.y());
  if (hit >= 0) model.relations[std::size_t(hit)].selected = true;
  PaintJoins();
}

void TfrmWizard::scrTablesDblClick() {
  // Asks about the first selected relation that is not deleted yet. Yes marks it deleted instead
  // of erasing it, so the indexes of the other relations stay put; No moves on to the next
  // selected one, if any.
  for (TRelation& relation : model.relations) {
    if (!relation.selected || relation.deleted) continue;
    if (ConfirmYesNo("This will delete this relationship. Do you wish to continue?")) {
      relation.deleted = true;
      PaintJoins();
      WMBuildSQL();
      return;
    }
  }
}

// ---- The statement ----

void TfrmWizard::WMBuildSQL() {
  SetBusyCursor(true);
  // BuildSQL tidies the model's grids, which is why ShowGrids runs after it.
  const TBuiltSQL built = BuildSQL(model, Rules());
  ShowGrids();
  QStringList lines;
  for (const std::string& line : built.lines) lines << Text(line);
  ui->txtQuery->setText(lines.join(u'\n'));
  SetBusyCursor(false);
  // The message comes only after the editor already shows the statement.
  if (built.missingTypes > 0) ShowInfoMsg("Column datatype not set.");
}

// The grids show the model after it was tidied.
void TfrmWizard::ShowGrids() {
  TChoiceGrid* criteria = ui->grdCriteria;
  for (int c = 1; c <= kCriteriaColumns; ++c) {
    // Grid column c shows model column c-1.
    const TCriteriaColumn& column = model.criteria[std::size_t(c - 1)];
    criteria->SetText(c, 0, Text(model.FieldText(column.field)));
    criteria->SetText(c, 1, Text(column.op));
    for (int row = 2; row < criteria->rowCount(); ++row) {
      const std::size_t value = std::size_t(row - 2);
      // Value rows beyond the column's stored values are cleared, so rows emptied by tidying show
      // blank.
      criteria->SetText(c, row, value < column.values.size() ? Text(column.values[value]) : QString());
    }
    const TAggregateColumn& aggregate = model.aggregates[std::size_t(c - 1)];
    ui->grdAggregate->SetText(c, 0, Text(model.FieldText(aggregate.field)));
    ui->grdAggregate->SetText(c, 1, Text(aggregate.function));
  }
  for (int row = 0; row < kGroupByRows; ++row) {
    ui->grdGroupBy->SetText(1, row, Text(model.FieldText(model.groupBy[std::size_t(row)])));
  }
}

// ---- Choice lists ----

QStringList TfrmWizard::FillFieldChoices(bool tickedOnly, bool withBlank) {
  // fieldChoices_ stays parallel to the returned entries, so the index of a choice maps back to
  // its TFieldRef.
  fieldChoices_ = model.FieldChoices(tickedOnly);
  if (withBlank) fieldChoices_.insert(fieldChoices_.begin(), TFieldRef{});
  QStringList entries;
  for (const TFieldRef& field : fieldChoices_) {
    // The blank entry shows as a single space; ApplyChoice trims it, so choosing it leaves the
    // cell empty.
    entries << (field.IsBlank() ? QStringLiteral(" ") : Text(model.FieldText(field)));
  }
  return entries;
}

std::optional<TDBTypeInfo> TfrmWizard::GetCriteriaFieldType(int column) {
  const TFieldRef& field = model.criteria[std::size_t(column - 1)].field;
  // A blank field or no connection gives no type, without a log line.
  if (field.IsBlank() || !dereviDB) return std::nullopt;
  const TObjectName& table = model.tables[std::size_t(field.table)].name;
  TDBTypeInfo type;
  if (!dereviDB->getColumnInfo(table, field.column, type)) {
    WriteDebugLog("Could not get data type from " + QualifiedObjectName(table) + "." + field.column);
    return std::nullopt;
  }
  return type;
}

// The column's type, kept with the column; a type that cannot be read offers every operator.
TDBTypeInfo TfrmWizard::FieldTypeOrDefault(int column) {
  std::optional<TDBTypeInfo> type = GetCriteriaFieldType(column);
  if (!type) {
    WriteDebugLog("Could not get the datatype of the field. Filling the list with defaults.");
    type.emplace();
    // A Searchable of 3 makes OperatorChoices offer all eight operators.
    type->Searchable = 3;
  }
  // The type is stored with the model's column, where BuildSQL reads it when writing values.
  model.criteria[std::size_t(column - 1)].type = type;
  return *type;
}

QStringList TfrmWizard::FillOperators(int column) {
  const TDBTypeInfo type = FieldTypeOrDefault(column);
  // The list is still shown, and for Searchable 0 it is empty.
  if (type.Searchable == 0) ShowInfoMsg("This column cannot appear in the WHERE clause.");
  return Texts(OperatorChoices(type.Searchable));
}

// ---- Criteria grid ----

void TfrmWizard::grdCriteriaSelectCell(int row, int column) {
  TChoiceGrid* grid = ui->grdCriteria;
  // Value rows are typed in directly and column 0 holds captions, so neither gets a list.
  if (row > 1 || column < 1) {
    grid->HideChoices();
    return;
  }
  // Row 1 gets the operators allowed for the column's field; row 0 gets every field, with a blank
  // entry first.
  grid->ShowChoices(row == 1 ? FillOperators(column) : FillFieldChoices(false, true));
}

// Writes entry `index` of the grid's list into its current cell and into that column of the
// model: the field on row 0, `text` on row 1. The column, or none when nothing was chosen.
template <typename Column>
Column* TfrmWizard::ApplyChoice(TChoiceGrid& grid, int index, std::vector<Column>& columns,
                                std::string Column::*text) {
  const int column = grid.currentColumn();
  // An index below 0 means nothing was chosen.
  if (column < 1 || index < 0) return nullptr;
  Column& chosen = columns[std::size_t(column - 1)];
  if (grid.currentRow() == 0) {
    // fieldChoices_ holds the entries of the latest FillFieldChoices call, which must be the list
    // the grid is showing.
    chosen.field = fieldChoices_[std::size_t(index)];
  } else {
    // The model keeps the item text as it is, while the cell gets it trimmed.
    chosen.*text = grid.Choices()->itemText(index).toStdString();
  }
  grid.SetText(column, grid.currentRow(), grid.Choices()->itemText(index).trimmed());
  return &chosen;
}

void TfrmWizard::cmbCriteriaClick(int index) {
  TCriteriaColumn* criterion = ApplyChoice(*ui->grdCriteria, index, model.criteria, &TCriteriaColumn::op);
  if (!criterion) return;
  const bool fieldRow = ui->grdCriteria->currentRow() == 0;
  // Choosing a field reads and stores its type at once; an operator chosen earlier is kept.
  if (fieldRow) FieldTypeOrDefault(ui->grdCriteria->currentColumn());
  // The statement is rebuilt only once the column has both a field and an operator.
  if (fieldRow ? !criterion->op.empty() : !criterion->field.IsBlank()) WMBuildSQL();
}

void TfrmWizard::grdCriteriaCellChanged(int row, int column) {
  if (row < 2 || column < 1) return;
  TCriteriaColumn& criterion = model.criteria[std::size_t(column - 1)];
  // values grows just enough to reach the edited row, e.g. row 4 gives a size of 3 and writes
  // index 2; it never shrinks here.
  if (criterion.values.size() < std::size_t(row - 1)) criterion.values.resize(std::size_t(row - 1));
  criterion.values[std::size_t(row - 2)] = ui->grdCriteria->Text(column, row).toStdString();
  // Rewriting the grid while it commits an edit would pull the editor from under it.
  if (!criterion.field.IsBlank() && !criterion.op.empty()) {
    QMetaObject::invokeMethod(this, &TfrmWizard::WMBuildSQL, Qt::QueuedConnection);
  }
}

void TfrmWizard::grdCriteriaKeyPress() {
  TChoiceGrid* grid = ui->grdCriteria;
  // Typing in the last value row appends another row, so a further OR value can follow.
  if (grid->currentRow() >= 2 && grid->currentRow() == grid->rowCount() - 1) grid->AddRow(kOrCaption);
}

bool TfrmWizard::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ui->grdCriteria && event->type() == QEvent::KeyPress &&
      !static_cast<QKeyEvent*>(event)->text().isEmpty()) {
    grdCriteriaKeyPress();
  }
  return QDialog::eventFilter(watched, event);
}

// ---- Aggregate and group-by grids ----

void TfrmWizard::grdAggregateSelectCell(int row, int column) {
  TChoiceGrid* grid = ui->grdAggregate;
  // Both rows of an aggregate column offer a list: fields on row 0, functions on row 1.
  if (column < 1) {
    grid->HideChoices();
    return;
  }
  grid->ShowChoices(row == 1 ? Texts(AggregateFunctions()) : FillFieldChoices(false, true));
}

void TfrmWizard::cmbAggregateClick(int index) {
  TAggregateColumn* aggregate =
      ApplyChoice(*ui->grdAggregate, index, model.aggregates, &TAggregateColumn::function);
  if (!aggregate) return;
  const bool fieldRow = ui->grdAggregate->currentRow() == 0;
  // The statement is rebuilt only once the column has both a field and a function.
  if (fieldRow ? !aggregate->function.empty() : !aggregate->field.IsBlank()) WMBuildSQL();
}

void TfrmWizard::cmbAggregateExit() {
  TChoiceGrid* grid = ui->grdAggregate;
  grid->HideChoices();
  const int column = grid->currentColumn();
  if (column < 1) return;
  TAggregateColumn& aggregate = model.aggregates[std::size_t(column - 1)];
  // The function is cleared only when no field was chosen, so a function never stays without its
  // field.
  if (!aggregate.field.IsBlank()) return;
  aggregate.function.clear();
  grid->SetText(column, 1, QString());
}

void TfrmWizard::grdGroupBySelectCell(int, int column) {
  if (column == 1) {
    // Group-by offers only ticked fields, and no blank entry.
    ui->grdGroupBy->ShowChoices(FillFieldChoices(true, false));
  } else {
    ui->grdGroupBy->HideChoices();
  }
}

void TfrmWizard::cmbGroupByClick(int index) {
  TChoiceGrid* grid = ui->grdGroupBy;
  if (grid->currentColumn() != 1 || index < 0) return;
  // The grid's row indexes model.groupBy directly, as the grid has kGroupByRows rows.
  model.groupBy[std::size_t(grid->currentRow())] = fieldChoices_[std::size_t(index)];
  grid->SetText(1, grid->currentRow(), grid->Choices()->itemText(index));
  WMBuildSQL();
}

// ---- The statement's editor ----

// Double-clicking the statement tells the type of the field in the criteria list.
void TfrmWizard::txtQueryDblClick() {
  // Reads the criteria list's current entry, not the editor, and expects the form alias.column.
  const std::string text = ui->grdCriteria->Choices()->currentText().toStdString();
  const std::size_t dot = text.find('.');
  if (TrimText(text).empty() || dot == std::string::npos || !dereviDB) return;
  // The split is at the first dot: "t1.name" gives alias "t1" and column "name".
  const std::string alias = text.substr(0, dot), column = text.substr(dot + 1);
  auto table = std::find_if(model.tables.begin(), model.tables.end(),
                            [&alias](const TBuilderTable& t) { return t.alias == alias; });
  if (table == model.tables.end()) {
    ShowErrorMsg(WriteDebugLog("Field: " + column + " is not found in any table."));
    return;
  }
  TDBTypeInfo type;
  // Shows the type name, or "Error" when it cannot be read.
  ShowInfoMsg(dereviDB->getColumnInfo(table->name, column, type) ? type.TypeName : "Error");
}
