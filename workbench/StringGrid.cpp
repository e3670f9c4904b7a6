/*
 * Holds a grid of text cells, row 0 and column 0 included, as packed row records in a chunked byte
 * store, and shows it through a Qt table view. Grid row 0 feeds the horizontal header and column 0
 * the vertical header, so view cell (r, c) is grid cell (r + 1, c + 1). Each row's record is found
 * by an offset inside its row group's chunk, or through elsewhere_ when it lies in another chunk
 * or past the offset range. Rows appended while a result fills are announced to the view in
 * batches by a single-shot timer, and SetSize and CopyFrom reset or trim both the store and the
 * view.
 */
#include "StringGrid.h"

#include "GridRowRecord.h"
#include "QryThread.h"

#include <QBrush>
#include <QHeaderView>

#include <algorithm>
#include <cstring>

namespace {

// How often rows that arrived are shown while a result fills.
constexpr int kPublishMs = 50;
constexpr int kDefaultRowHeight = 20;
const QColor kNullColour(Qt::gray);

}  // namespace

// ---------------------------------------------------------------- model

TStringGridModel::TStringGridModel(QObject* parent) : QAbstractTableModel(parent) {
  // Single-shot: every append during a burst only checks whether the timer is running, so the
  // burst becomes one insert when it fires.
  publishTimer_.setSingleShot(true);
  publishTimer_.setInterval(kPublishMs);
  connect(&publishTimer_, &QTimer::timeout, this, &TStringGridModel::Publish);
}

TStringGridModel::~TStringGridModel() = default;

void TStringGridModel::SetSize(int colCount, int rowCount) {
  // Negative sizes become 0.
  colCount = std::max(colCount, 0);
  rowCount = std::max(rowCount, 0);
  if (colCount != colCount_) {
    // A new column layout: the view starts over.
    beginResetModel();
    // Rows past the new count are dropped before ChangeColumns, so only the kept rows are written
    // again.
    if (rowCount < rowCount_) KeepRows(rowCount);
    ChangeColumns(colCount);
    rowCount_ = rowCount;
    shownRows_ = RowsToShow();
    shownCols_ = std::max(colCount_ - 1, 0);
    endResetModel();
    return;
  }
  if (rowCount < rowCount_) {
    // Publishing first makes shownRows_ cover every stored row before the removal range is worked
    // out.
    Publish();
    // With rowCount 5 and 20 stored rows, keep is 4, and view rows 4 to 18 are removed, leaving
    // grid rows 1 to 4 shown.
    const int keep = std::max(std::min(rowCount, int(offsets_.size())) - 1, 0);
    if (shownRows_ > keep) {
      beginRemoveRows({}, keep, shownRows_ - 1);
      shownRows_ = keep;
      rowCount_ = rowCount;
      KeepRows(rowCount);
      endRemoveRows();
      return;
    }
    KeepRows(rowCount);
  }
  rowCount_ = rowCount;
}

void TStringGridModel::KeepRows(int rowCount) {
  // This only shrinks; keeping more rows than are stored changes nothing.
  if (offsets_.size() <= std::size_t(rowCount)) return;
  offsets_.resize(std::size_t(rowCount));
  groupChunks_.resize(GroupsOf(offsets_.size()));
  // Entries in elsewhere_ for dropped rows go too, so Record never finds a stale place.
  std::erase_if(elsewhere_, [rowCount](const auto& kept) { return kept.first >= rowCount; });
}

void TStringGridModel::ChangeColumns(int colCount) {
  // A record that does not say its cell count has the grid's: rows stored before the change are
  // written again saying theirs.
  std::vector<std::pair<int, std::vector<std::string>>> rows;
  std::vector<std::vector<bool>> nulls;
  for (int row = 0; row < int(offsets_.size()); ++row)
    if (const char* record = Record(row)) {
      // Each row is read with the old colCount_, before the assignment below changes it.
      const int count = TGridRowRecord(record, colCount_).Cells();
      rows.emplace_back(row, RowCells(row, count));
      nulls.push_back(RowNulls(row, count));
    }
  colCount_ = colCount;
  for (std::size_t i = 0; i < rows.size(); ++i)
    StoreRow(rows[i].first, {rows[i].second.begin(), rows[i].second.end()}, &nulls[i]);
}

int TStringGridModel::RowsToShow() const {
  // The rows beneath the last filled one are the grid's spare rows: the view leaves them out.
  return std::max(std::min(rowCount_, int(offsets_.size())) - 1, 0);
}

void TStringGridModel::ScheduleRows() {
  // The timer is started only when the view is behind and it is not already running.
  if (RowsToShow() != shownRows_ && !publishTimer_.isActive()) publishTimer_.start();
}

void TStringGridModel::Publish() {
  publishTimer_.stop();
  const int rows = RowsToShow();
  // Publish only adds rows; removing rows is done in SetSize.
  if (rows > shownRows_) {
    beginInsertRows({}, shownRows_, rows - 1);
    shownRows_ = rows;
    endInsertRows();
  }
}

const char* TStringGridModel::Record(int row) const {
  if (row < 0 || std::size_t(row) >= offsets_.size()) return nullptr;
  const std::uint32_t offset = offsets_[std::size_t(row)];
  if (offset == kNone) return nullptr;
  if (offset == kElsewhere) return bytes_.At(elsewhere_.at(row));
  // row >> kGroupShift picks the group, and all rows of a group share that group's chunk number.
  return bytes_.At({groupChunks_[std::size_t(row) >> kGroupShift], offset});
}

void TStringGridModel::PlaceRecord(int row, TByteChunks::Place place) {
  if (offsets_.size() <= std::size_t(row)) {
    offsets_.resize(std::size_t(row) + 1, kNone);
    groupChunks_.resize(GroupsOf(offsets_.size()), kNone);
  }
  std::uint32_t& chunk = groupChunks_[std::size_t(row) >> kGroupShift];
  // The first record placed in a group decides that group's chunk.
  if (chunk == kNone) chunk = place.chunk;
  std::uint32_t& offset = offsets_[std::size_t(row)];
  // The row's old entry in elsewhere_ is dropped; a new one is added below if the record still
  // needs it.
  if (offset == kElsewhere) elsewhere_.erase(row);
  // The offset must fall below the kElsewhere marker value and the record must lie in the group's
  // chunk, or the row's place is kept in elsewhere_.
  if (place.chunk == chunk && place.offset < kElsewhere) {
    offset = place.offset;
  } else {
    offset = kElsewhere;
    elsewhere_[row] = place;
  }
}

std::string_view TStringGridModel::CellView(int col, int row, std::string& number) const {
  const char* record = Record(row);
  if (!record || col < 0) return {};
  const TGridRowRecord cells(record, colCount_);
  if (col >= cells.Cells()) return {};
  // A numbered row's text is made from its index into the caller's buffer, so the returned view
  // stays valid as long as that buffer does.
  if (col == 0 && cells.Numbered()) return number = std::to_string(row);
  return cells.Cell(col);
}

bool TStringGridModel::IsNull(int col, int row) const {
  const char* record = Record(row);
  if (!record || col < 0) return false;
  const TGridRowRecord cells(record, colCount_);
  return col < cells.Cells() && cells.IsNull(col);
}

std::string TStringGridModel::Cell(int col, int row) const {
  std::string number;
  return std::string(CellView(col, row, number));
}

QString TStringGridModel::CellText(int col, int row) const {
  std::string number;
  const std::string_view text = CellView(col, row, number);
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::vector<std::string> TStringGridModel::RowCells(int row, int count) const {
  std::vector<std::string> cells;
  cells.reserve(std::size_t(count));
  for (int col = 0; col < count; ++col) cells.push_back(Cell(col, row));
  return cells;
}

std::vector<bool> TStringGridModel::RowNulls(int row, int count) const {
  std::vector<bool> nulls(static_cast<std::size_t>(count));
  for (int col = 0; col < count; ++col) nulls[std::size_t(col)] = IsNull(col, row);
  return nulls;
}

void TStringGridModel::SetCell(int col, int row, std::string_view text) {
  if (col < 0 || row < 0 || col >= colCount_ || row >= rowCount_) return;
  // Rows are stored whole; changing one cell stores the row anew (rare outside filling).
  std::vector<std::string> copies = RowCells(row, colCount_);
  copies[std::size_t(col)] = std::string(text);
  std::vector<bool> nulls = RowNulls(row, colCount_);
  // A cell written here is never NULL.
  nulls[std::size_t(col)] = false;
  StoreRow(row, {copies.begin(), copies.end()}, &nulls);
  // Row 0 is the header row, so SetCell(3, 0) tells the view about horizontal section 2; a cell in
  // column 0 updates the vertical header.
  if (row > 0 && col > 0) emit dataChanged(index(row - 1, col - 1), index(row - 1, col - 1));
  else emit headerDataChanged(row == 0 ? Qt::Horizontal : Qt::Vertical, std::max(col, row) - 1,
                              std::max(col, row) - 1);
}

void TStringGridModel::SetRow(int row, std::string_view first, const std::vector<std::string>& cells) {
  if (row < 0 || row >= rowCount_) return;
  std::vector<std::string_view> views;
  views.reserve(std::size_t(colCount_));
  views.push_back(first);
  // Missing cells become empty, and no null flags are passed, so no cell of the row is NULL.
  for (int col = 1; col < colCount_; ++col)
    views.push_back(std::size_t(col - 1) < cells.size() ? std::string_view(cells[std::size_t(col - 1)])
                                                        : std::string_view());
  StoreRow(row, views);
  // Only rows the view already shows are reported as changed; later rows come in through Publish.
  if (row > 0 && row - 1 < shownRows_ && colCount_ > 1)
    emit dataChanged(index(row - 1, 0), index(row - 1, colCount_ - 2));
}

void TStringGridModel::AppendRows(const TGridRows& rows) {
  // Column 0 holds the row number, so the result must have exactly one column fewer than the grid;
  // otherwise the whole batch is ignored.
  if (rows.Columns() + 1 != colCount_) return;
  std::vector<std::string_view> cells(static_cast<std::size_t>(colCount_));
  std::vector<bool> nulls(static_cast<std::size_t>(colCount_));
  std::string number;
  for (std::size_t r = 0; r < rows.Rows(); ++r) {
    // The number buffer is rewritten on each pass; cells[0] points into it, and StoreRow uses it
    // before the next pass changes it.
    number = std::to_string(rows.FirstRow + long(r));
    cells[0] = number;
    for (int c = 0; c < rows.Columns(); ++c) {
      cells[std::size_t(c) + 1] = rows.Cell(r, c);
      nulls[std::size_t(c) + 1] = rows.IsNull(r, c);
    }
    // Each row goes in at rowCount_, so the grid grows by one per row.
    StoreRow(rowCount_, cells, &nulls);
    ++rowCount_;
  }
  ScheduleRows();
}

void TStringGridModel::StoreRow(int row, const std::vector<std::string_view>& cells,
                                const std::vector<bool>* nulls) {
  // Column 0 holding the row's own number (the numbering column) is shown from the row's place.
  const bool numbered = !cells.empty() && !(nulls && !nulls->empty() && (*nulls)[0]) &&
                        cells[0] == std::to_string(row);
  PlaceRecord(row, TGridRowRecord::Write(bytes_, cells, nulls, numbered, colCount_));
  ScheduleRows();
}

void TStringGridModel::CopyFrom(const TStringGridModel& from) {
  beginResetModel();
  offsets_.clear();
  groupChunks_.clear();
  elsewhere_.clear();
  bytes_.Clear();
  colCount_ = from.colCount_;
  rowCount_ = from.rowCount_;
  // Only rows that have a record are copied, so gaps stay empty. The rows are written afresh into
  // the emptied store rather than copied byte for byte.
  for (int row = 0; row < rowCount_; ++row)
    if (from.Record(row)) {
      const std::vector<std::string> cells = from.RowCells(row, colCount_);
      const std::vector<bool> nulls = from.RowNulls(row, colCount_);
      StoreRow(row, {cells.begin(), cells.end()}, &nulls);
    }
  shownRows_ = RowsToShow();
  shownCols_ = std::max(colCount_ - 1, 0);
  endResetModel();
}

std::size_t TStringGridModel::MemoryUsed() const {
  // A node of elsewhere_ holds its entry, a link and the allocator's header.
  constexpr std::size_t kNodeBytes = sizeof(std::pair<const int, TByteChunks::Place>) + 2 * sizeof(void*);
  // An estimate: the capacities of the two index vectors, the nodes and buckets of elsewhere_, and
  // the byte store's capacity.
  return (offsets_.capacity() + groupChunks_.capacity()) * sizeof(std::uint32_t) +
         elsewhere_.size() * kNodeBytes + elsewhere_.bucket_count() * sizeof(void*) + bytes_.Capacity();
}

int TStringGridModel::rowCount(const QModelIndex& parent) const {
  // A flat table: no index has children.
  return parent.isValid() ? 0 : shownRows_;
}

int TStringGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : shownCols_;
}

QVariant TStringGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  // The view leaves out grid row 0 and column 0, which are its headers.
  const int col = index.column() + 1;
  const int row = index.row() + 1;
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      // NULL is shown as the word NULL, and the ForegroundRole case greys it.
      return IsNull(col, row) ? QStringLiteral("NULL") : CellText(col, row);
    case Qt::ForegroundRole:
      return IsNull(col, row) ? QVariant(QBrush(kNullColour)) : QVariant();
    default:
      return {};
  }
}

QVariant TStringGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  // Headers read grid row 0 and column 0, shifted by one like the cells.
  return orientation == Qt::Horizontal ? CellText(section + 1, 0) : CellText(0, section + 1);
}

// ---------------------------------------------------------------- view

TStringGrid::TStringGrid(QWidget* parent, bool wholeRows)
    : QTableView(parent), model_(std::make_unique<TStringGridModel>()) {
  // The view points at the model that model_ owns, for as long as model_ holds it.
  setModel(model_.get());
  QFont font("Courier New");
  font.setPointSize(8);
  setFont(font);
  verticalHeader()->setDefaultSectionSize(kDefaultRowHeight);
  verticalHeader()->setMinimumSectionSize(1);
  verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  setSelectionBehavior(wholeRows ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setWordWrap(false);
}

std::unique_ptr<TStringGridModel> TStringGrid::Exchange(std::unique_ptr<TStringGridModel> model) {
  // The view takes the new model before the swap, so it never points at the one handed back; the
  // caller owns the returned old model.
  setModel(model.get());
  std::swap(model, model_);
  return model;
}

void TStringGrid::SetColWidths(const std::vector<int>& pixels) {
  if (pixels.empty()) return;
  // pixels[0] sets the vertical header's width, and pixels[n] sets view column n - 1.
  verticalHeader()->setFixedWidth(pixels[0]);
  for (std::size_t col = 1; col < pixels.size(); ++col)
    setColumnWidth(int(col) - 1, pixels[col]);
}
