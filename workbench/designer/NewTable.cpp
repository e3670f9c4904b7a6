/*
 * Backs the New Table dialog: a grid of column rows, a script pane showing the CREATE TABLE text
 * built from the grid, and a status bar. Grid signals (cell entered, cell changed, list left) lead
 * to BuildCreateScript, directly or posted, which hands the rows to the script engine and sets
 * scriptReady and builtScript from its outcome. Creating runs the pane's text on dereviDB and
 * empties the design. Closing goes through done, which asks while a design or hand-written script
 * would be lost. Prepare must run before the dialog is shown, since the delegate, owners and grid
 * depend on the connection.
 */
#include "NewTable.h"

#include "About.h"
#include "Glob.h"
#include "NewTableCellDelegate.h"
#include "SqlEditor.h"
#include "Todbc.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace {

constexpr int kColumnCount = 7;
constexpr int kStartRows = 9;  // below the header
constexpr double kColumnWidths[kColumnCount] = {0.2, 0.2, 0.08, 0.1, 0.08, 0.2, 0.093};
const char* const kHeaders[kColumnCount] = {"Field Name", "Data Type", "Size", "Precision",
                                            "Scale", "Default", "Null"};

// Each column its share of `width`, never narrower than its header: what a narrow column needs
// more is taken from the room left in `inside` (the grid less its frame), then from the room
// the others have beyond their headers, as far as it goes.
std::vector<int> ColumnWidths(int width, int inside, const std::vector<int>& headers) {
  // Worked case at width 400, inside 396: the shares sum to 381, so 15 is unused; if narrow
  // columns need 39 more and wide ones have 40 to spare, 24 is taken from the wide ones in
  // proportion to their spare.
  std::vector<int> widths;
  int needed = 0, room = 0;
  for (std::size_t column = 0; column < headers.size(); ++column) {
    const int share = int(width * kColumnWidths[column]);
    widths.push_back(std::max(share, headers[column]));
    needed += std::max(0, headers[column] - share);
    room += std::max(0, share - headers[column]);
  }
  // The shares add up to 0.953 of the width, so the frame's room is what is left over; needs up to
  // that much cost the other columns nothing.
  const int unused = inside - int(width * std::accumulate(std::begin(kColumnWidths), std::end(kColumnWidths), 0.0));
  const int taken = std::min(std::max(0, needed - unused), room);
  // The room > 0 test keeps the division below from dividing by zero when no column is wider than
  // its header.
  for (std::size_t column = 0; column < headers.size() && room > 0; ++column) {
    const int spare = widths[column] - headers[column];
    // Rounding up can take a pixel more than the share; the next line keeps the column from going
    // below its header.
    widths[column] -= int(std::ceil(double(taken) * std::max(0, spare) / room));
    widths[column] = std::max(widths[column], headers[column]);
  }
  return widths;
}

QToolButton* ToolButton(QWidget* parent, const char* text, const char* hint) {
  auto* button = new QToolButton(parent);
  button->setText(text);
  button->setToolTip(hint);
  button->setAutoRaise(true);
  return button;
}

}  // namespace

TfrmNewTable::TfrmNewTable(QWidget* parent) : QDialog(parent) {
  setWindowTitle("New Table");
  resize(571, 394);
  BuildForm();
}

TfrmNewTable::~TfrmNewTable() {
  grdMain->itemDelegate()->disconnect(this);
  grdMain->disconnect(this);
}

void TfrmNewTable::BuildForm() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(BuildToolBar());
  grdMain = new QTableWidget(this);
  grdMain->setMinimumHeight(140);
  grdMain->verticalHeader()->hide();
  grdMain->verticalHeader()->setDefaultSectionSize(20);
  // Not a click on the current cell: it opens the editor only after the double-click time, and
  // the keys typed meanwhile went to the grid's search instead of into the cell.
  grdMain->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::DoubleClicked |
                           QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
  grdMain->setContextMenuPolicy(Qt::CustomContextMenu);
  // Resize events of the grid reach eventFilter, which sets the column widths again.
  grdMain->installEventFilter(this);
  txtMain = new TSqlEditor(this);
  QFont courier("Courier New");
  courier.setPixelSize(13);
  txtMain->setFont(courier);
  auto* splitter = new QSplitter(Qt::Vertical, this);
  splitter->addWidget(grdMain);
  splitter->addWidget(txtMain);
  layout->addWidget(splitter, 1);
  stBar = new QStatusBar(this);
  layout->addWidget(stBar);
  connect(grdMain, &QTableWidget::currentCellChanged, this, &TfrmNewTable::grdMainSelectCell);
  connect(grdMain, &QTableWidget::itemChanged, this, &TfrmNewTable::grdMainCellChanged);
  connect(grdMain, &QWidget::customContextMenuRequested, this, &TfrmNewTable::ShowGridMenu);
  // txtTableName exists only once BuildToolBar has run above, so this connection must stay after
  // the tool bar is added.
  connect(txtTableName, &QLineEdit::textEdited, this, &TfrmNewTable::PostBuild);
}

QWidget* TfrmNewTable::BuildToolBar() {
  auto* bar = new QWidget(this);
  bar->setFixedHeight(36);
  auto* row = new QHBoxLayout(bar);
  btnClose = ToolButton(bar, "Close", "Close wizard");
  btnCreateTable = ToolButton(bar, "Create", "Create table");
  btnCopyToClipboard = ToolButton(bar, "Copy", "Copy script to clipboard");
  txtTableName = new QLineEdit(bar);
  lblOwner = new QLabel("Owner:", bar);
  cmbOwner = new QComboBox(bar);
  for (QWidget* item : {static_cast<QWidget*>(btnClose), static_cast<QWidget*>(btnCreateTable),
                        static_cast<QWidget*>(btnCopyToClipboard),
                        static_cast<QWidget*>(new QLabel("Table Name:", bar)),
                        static_cast<QWidget*>(txtTableName), static_cast<QWidget*>(lblOwner),
                        static_cast<QWidget*>(cmbOwner)})
    row->addWidget(item);
  connect(cmbOwner, &QComboBox::activated, this, &TfrmNewTable::PostBuild);
  connect(btnClose, &QToolButton::clicked, this, &QDialog::accept);
  connect(btnCreateTable, &QToolButton::clicked, this, &TfrmNewTable::btnCreateTableClick);
  connect(btnCopyToClipboard, &QToolButton::clicked, this, &TfrmNewTable::btnCopyToClipboardClick);
  return bar;
}

bool TfrmNewTable::Execute(TDereviDB* connection) {
  Prepare(connection);
  // Blocks until done lets the dialog go; tableCreated stays true if any table was created during
  // the session, even after later failures.
  exec();
  return tableCreated;
}

void TfrmNewTable::Prepare(TDereviDB* connection) {
  if (frmAbout) txtMain->BindScheme(frmAbout->parMain);
  dereviDB = connection;
  // Read once per Prepare and used for every default literal built while the designer is open.
  backslashEscapes = dereviDB->ReadsBackslashEscapes();
  tableCreated = false;
  scriptReady = false;
  QStringList typeNames;
  for (const TDBTypeInfo& type : dereviDB->TypeInfoList) typeNames << QString::fromUtf8(type.TypeName);
  // A new delegate with this connection's type names is set on each Prepare, and its ListLeft is
  // connected to this designer.
  auto* delegate = new TNewTableCellDelegate(typeNames, grdMain);
  grdMain->setItemDelegate(delegate);
  connect(delegate, &TNewTableCellDelegate::ListLeft, this, &TfrmNewTable::ListLeft);
  FillOwners();
  ClearGrid();
}

// The table goes to the session's own owner unless one is chosen; an owner is never typed into
// the name, which is one name whatever it holds.
void TfrmNewTable::FillOwners() {
  cmbOwner->clear();
  std::vector<std::string> owners;
  if (dereviDB->OwnerQualified) dereviDB->GetOwners(owners);
  // The blank first entry is the one shown by default; its empty text reaches BuildCreateScript as
  // an owner of none.
  cmbOwner->addItem(QString());
  for (const std::string& owner : owners) cmbOwner->addItem(QString::fromStdString(owner));
  lblOwner->setVisible(dereviDB->OwnerQualified);
  cmbOwner->setVisible(dereviDB->OwnerQualified);
}

void TfrmNewTable::ClearGrid() {
  // Blocked so that clearing and resizing fire no itemChanged or currentCellChanged, and so no
  // build or cell handling runs halfway through.
  const QSignalBlocker quiet(grdMain);
  // clear() also drops the header items, so they are set again below.
  grdMain->clear();
  grdMain->setColumnCount(kColumnCount);
  grdMain->setRowCount(kStartRows);
  for (int column = 0; column < kColumnCount; ++column)
    grdMain->setHorizontalHeaderItem(column, new QTableWidgetItem(kHeaders[column]));
  SetColumnWidths();
  grdMain->setCurrentCell(0, 0);
}

void TfrmNewTable::done(int result) {
  // Close, Escape and the window's own close button all pass through done; returning here keeps
  // the dialog open.
  if (KeepsDesign()) return;
  QDialog::done(result);
}

bool TfrmNewTable::HoldsDesign() const {
  const std::vector<TNewTableRow> rows = Rows();
  return std::any_of(rows.begin(), rows.end(), [](const TNewTableRow& row) {
    // All cells are joined and trimmed, so a row whose only text is the null list's " " counts as
    // empty.
    return !TrimText(row.Name + row.DataType + row.Size + row.Precision + row.Scale + row.Default + row.Null).empty();
  });
}

bool TfrmNewTable::KeepsDesign() {
  // Text still in a cell's editor is written to the grid first, so it counts as design.
  CommitOpenEditor();
  if (!HoldsDesign()) return KeepsOwnScript();
  switch (ConfirmYesNoCancel("The design holds columns of a table that was not created. Would you like to "
                             "create the table before closing?")) {
    case Answer::No: return false;
    case Answer::Cancel: return true;
    case Answer::Yes: break;
  }
  // A created table empties the grid; one that could not be created keeps its design open.
  btnCreateTableClick();
  // A successful create has cleared the grid, so this is false and the dialog closes; a failed one
  // keeps it open.
  return HoldsDesign();
}

bool TfrmNewTable::KeepsOwnScript() {
  const QString script = txtMain->text();
  // A blank pane, or one that still matches the last build exactly, closes without asking.
  if (script.trimmed().isEmpty() || script.toStdString() == builtScript) return false;
  // Yes, meaning discard, gives false and lets the dialog close.
  return !ConfirmYesNo("The script holds text that is not in the design. Would you like to close "
                       "and discard it?");
}

void TfrmNewTable::SetColumnWidths() {
  // The header sizes count the bold font the current column's header is drawn in.
  std::vector<int> headers;
  for (int column = 0; column < grdMain->columnCount(); ++column)
    headers.push_back(grdMain->horizontalHeader()->sectionSizeHint(column));
  const std::vector<int> widths = ColumnWidths(grdMain->width(), grdMain->width() - 2 * grdMain->frameWidth(), headers);
  for (int column = 0; column < grdMain->columnCount(); ++column) grdMain->setColumnWidth(column, widths[column]);
}

bool TfrmNewTable::eventFilter(QObject* watched, QEvent* event) {
  if (watched == grdMain && event->type() == QEvent::Resize) SetColumnWidths();
  return QDialog::eventFilter(watched, event);
}

void TfrmNewTable::SetStatusText(const std::string& text) {
  stBar->showMessage(QString::fromStdString(text));
}

std::string TfrmNewTable::Cell(int row, int column) const {
  const QTableWidgetItem* item = grdMain->item(row, column);
  // A cell never edited has no item and reads as "".
  return item ? item->text().toStdString() : std::string();
}

void TfrmNewTable::SetCell(int row, int column, const std::string& text) {
  // Blocked so that writing a cell does not re-enter grdMainCellChanged.
  const QSignalBlocker quiet(grdMain);
  grdMain->setItem(row, column, new QTableWidgetItem(QString::fromStdString(text)));
}

std::vector<TNewTableRow> TfrmNewTable::Rows() const {
  std::vector<TNewTableRow> rows;
  // Every grid row goes in, blank ones too; the engine stops at the first row with a blank name.
  for (int row = 0; row < grdMain->rowCount(); ++row)
    rows.push_back({Cell(row, kColName), Cell(row, kColType), Cell(row, kColSize),
                    Cell(row, kColPrecision), Cell(row, kColScale), Cell(row, kColDefault),
                    Cell(row, kColNull)});
  return rows;
}

const TDBTypeInfo* TfrmNewTable::RowType(int row) const {
  return GetDataTypeStruct(dereviDB->TypeInfoList, Cell(row, kColType));
}

void TfrmNewTable::BuildCreateScript() {
  // Reaching the last row appends another, so the grid grows as rows are filled.
  if (grdMain->currentRow() == grdMain->rowCount() - 1) grdMain->insertRow(grdMain->rowCount());
  const TCreateScriptBuild build =
      ::BuildCreateScript(txtTableName->text().toStdString(), Rows(), dereviDB->TypeInfoList,
                          dereviDB->IdentifierQuote, dereviDB->Keywords, backslashEscapes,
                          cmbOwner->currentText().toStdString());
  // An empty status leaves the previous message in the bar.
  if (!build.Status.empty()) SetStatusText(build.Status);
  switch (build.Outcome) {
    case TBuildOutcome::Built:
      scriptReady = build.Ready;
      builtScript = build.Script;
      txtMain->setText(QString::fromStdString(build.Script));
      break;
    // An unknown type leaves scriptReady and the pane as they were.
    case TBuildOutcome::UnknownType: break;
    // NoTableName, MissingType, BadNumber and UnquotableName keep the pane's text but refuse
    // creation.
    default: scriptReady = false;
  }
}

void TfrmNewTable::PostBuild() {
  QTimer::singleShot(0, this, &TfrmNewTable::BuildCreateScript);
}

void TfrmNewTable::MoveGridCursor(int column, int row) {
  // The arguments come as (column, row) but setCurrentCell takes (row, column).
  QTimer::singleShot(0, this, [this, column, row] { grdMain->setCurrentCell(row, column); });
}

void TfrmNewTable::grdMainSelectCell(int row, int column, int previousRow, int previousColumn) {
  // A negative row comes when the grid has no current cell.
  if (row < 0) return;
  // The maximum length is that of the Size cell it was shown for.
  if (sizeNoteShown) {
    stBar->clearMessage();
    sizeNoteShown = false;
  }
  switch (column) {
    case kColType:
    // The type and null cells open their list as soon as they are entered.
    case kColNull: grdMain->editItem(grdMain->item(row, column)); break;
    case kColSize: {
      const TDBTypeInfo* type = RowType(row);
      // Without a known type there is no length to check, and the script is not rebuilt.
      if (!type) return;
      if (!TakesLength(*type)) {
        // A type that takes no length sends the cursor back to the cell it came from.
        MoveGridCursor(previousColumn, previousRow);
        return;
      }
      SetStatusText("Max length: " + std::to_string(type->ColumnSize));
      sizeNoteShown = true;
      break;
    }
    case kColPrecision:
    case kColScale: {
      // A row with a size skips Precision and Scale and goes on to Default.
      if (!TrimText(Cell(row, kColSize)).empty()) {
        MoveGridCursor(kColDefault, row);
        break;
      }
      const TDBTypeInfo* type = RowType(row);
      // An unknown type lets the cursor stay, and the engine reports it when the script is built.
      if (type && !TakesPrecisionAndScale(*type)) {
        SetStatusText(std::string(type->TypeName) + " takes no precision or scale");
        MoveGridCursor(previousColumn, previousRow);
        return;
      }
      break;
    }
  }
  // Every cell entered that was not turned back rebuilds the script.
  BuildCreateScript();
}

void TfrmNewTable::grdMainCellChanged(QTableWidgetItem* item) {
  // A list's text goes into a row only once the row has a name.
  const bool fromList = item->column() == kColType || item->column() == kColNull;
  // SetCell blocks signals, so emptying the cell does not come back here.
  if (fromList && TrimText(Cell(item->row(), kColName)).empty()) SetCell(item->row(), item->column(), "");
  PostBuild();
}

void TfrmNewTable::ListLeft(const QModelIndex& cell) {
  const int row = cell.row();
  // The next row is there, since entering this last cell ran a build, which appends a row when the
  // cursor is on the last one.
  if (cell.column() == kColNull)
    MoveGridCursor(kColName, row + 1);
  else if (const TDBTypeInfo* type = RowType(row))
    MoveGridCursor(ColumnAfterType(*type), row);
  // The list had the focus; the grid takes it back so keys go on to the next cell.
  grdMain->setFocus();
}

void TfrmNewTable::CommitOpenEditor() {
  QWidget* editor = grdMain->indexWidget(grdMain->currentIndex());
  if (!editor) return;
  QAbstractItemDelegate* delegate = grdMain->itemDelegate();
  // These are the signals the view answers by writing the editor's data into the model and closing
  // the editor.
  emit delegate->commitData(editor);
  emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void TfrmNewTable::btnCreateTableClick() {
  // The button takes no focus, so a cell may still be in its editor: it belongs to the design.
  CommitOpenEditor();
  // Built again so that the pane and scriptReady match the grid at this moment.
  BuildCreateScript();
  if (!scriptReady) {
    ShowErrorMsg("More information required.");
    return;
  }
  // What runs is the pane's text, with any edits the user made by hand.
  if (!dereviDB->ExecDerevi(txtMain->text().toStdString())) {
    // A connection that is not quiet has shown its records already.
    for (const TDBError& error : dereviDB->ErrorList)
      if (!error.Shown) ShowErrorMsg(error.Message);
    return;
  }
  ShowInfoMsg("Table successfully created");
  // The grid, name, pane and last build are all reset so the next table starts empty; tableCreated
  // stays true for Execute.
  ClearGrid();
  txtTableName->clear();
  txtMain->clear();
  builtScript.clear();
  scriptReady = false;
  tableCreated = true;
}

void TfrmNewTable::btnCopyToClipboardClick() {
  int line = 0, index = 0;
  txtMain->getCursorPosition(&line, &index);
  txtMain->selectAll();
  txtMain->copy();
  // After copying everything, the cursor goes back to where it was.
  txtMain->setCursorPosition(line, index);
}

void TfrmNewTable::DeleteRow1Click() {
  const int row = grdMain->currentRow();
  if (row < 0) return;
  // The row goes, so the rows below it still follow the row above and stay in the design.
  grdMain->removeRow(row);
  // The grid never goes below kStartRows rows.
  if (grdMain->rowCount() < kStartRows) grdMain->insertRow(grdMain->rowCount());
  // Removing the last row moves the cursor up to the row that is now last.
  grdMain->setCurrentCell(std::min(row, grdMain->rowCount() - 1), kColName);
  BuildCreateScript();
}

void TfrmNewTable::Startover1Click() {
  ClearGrid();
  // ClearGrid fires no signals, so the pane is rebuilt here.
  BuildCreateScript();
}

void TfrmNewTable::ShowGridMenu(const QPoint& at) {
  QMenu menu(this);
  menu.addAction("Delete current row", this, &TfrmNewTable::DeleteRow1Click);
  menu.addAction("Delete all rows", this, &TfrmNewTable::Startover1Click);
  menu.addSeparator();
  menu.addAction("Execute script", this, &TfrmNewTable::btnCreateTableClick);
  // The point comes in the viewport's coordinates, so it is mapped from the viewport.
  menu.exec(grdMain->viewport()->mapToGlobal(at));
}
