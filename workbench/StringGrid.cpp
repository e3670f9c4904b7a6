#include "StringGrid.h"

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
  publishTimer_.setSingleShot(true);
  publishTimer_.setInterval(kPublishMs);
  connect(&publishTimer_, &QTimer::timeout, this, &TStringGridModel::Publish);
}

TStringGridModel::~TStringGridModel() = default;

void TStringGridModel::SetSize(int colCount, int rowCount) {
  colCount = std::max(colCount, 0);
  rowCount = std::max(rowCount, 0);
  if (colCount != colCount_) {
    // A new column layout: the view starts over.
    beginResetModel();
    colCount_ = colCount;
    if (rowCount < rowCount_) rows_.resize(std::size_t(std::min<int>(rowCount, int(rows_.size()))));
    rowCount_ = rowCount;
    shownRows_ = RowsToShow();
    shownCols_ = std::max(colCount_ - 1, 0);
    endResetModel();
    return;
  }
  if (rowCount < rowCount_) {
    Publish();
    const int keep = std::max(std::min(rowCount, int(rows_.size())) - 1, 0);
    if (shownRows_ > keep) {
      beginRemoveRows({}, keep, shownRows_ - 1);
      shownRows_ = keep;
      rowCount_ = rowCount;
      if (rows_.size() > std::size_t(rowCount)) rows_.resize(std::size_t(rowCount));
      endRemoveRows();
      return;
    }
    if (rows_.size() > std::size_t(rowCount)) rows_.resize(std::size_t(rowCount));
  }
  rowCount_ = rowCount;
}

int TStringGridModel::RowsToShow() const {
  // The rows beneath the last filled one are the grid's spare rows: the view leaves them out.
  return std::max(std::min(rowCount_, int(rows_.size())) - 1, 0);
}

void TStringGridModel::ScheduleRows() {
  if (RowsToShow() != shownRows_ && !publishTimer_.isActive()) publishTimer_.start();
}

void TStringGridModel::Publish() {
  publishTimer_.stop();
  const int rows = RowsToShow();
  if (rows > shownRows_) {
    beginInsertRows({}, shownRows_, rows - 1);
    shownRows_ = rows;
    endInsertRows();
  }
}

std::string_view TStringGridModel::CellView(int col, int row) const {
  if (row < 0 || col < 0 || std::size_t(row) >= rows_.size()) return {};
  const RowRef& ref = rows_[std::size_t(row)];
  if (std::uint32_t(col) >= ref.cellCount) return {};
  const std::uint32_t begin =
      col == 0 ? 0 : ends_[ref.endsAt + std::uint32_t(col) - 1] & ~kNullCell;
  const std::uint32_t end = ends_[ref.endsAt + std::uint32_t(col)] & ~kNullCell;
  return bytes_.View(ref.place, end).substr(begin);
}

bool TStringGridModel::IsNull(int col, int row) const {
  if (row < 0 || col < 0 || std::size_t(row) >= rows_.size()) return false;
  const RowRef& ref = rows_[std::size_t(row)];
  return std::uint32_t(col) < ref.cellCount && (ends_[ref.endsAt + std::uint32_t(col)] & kNullCell);
}

std::string TStringGridModel::Cell(int col, int row) const { return std::string(CellView(col, row)); }

QString TStringGridModel::CellText(int col, int row) const {
  const std::string_view text = CellView(col, row);
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::vector<std::string_view> TStringGridModel::RowCells(int row) const {
  std::vector<std::string_view> cells(static_cast<std::size_t>(colCount_));
  for (int col = 0; col < colCount_; ++col) cells[std::size_t(col)] = CellView(col, row);
  return cells;
}

void TStringGridModel::SetCell(int col, int row, std::string_view text) {
  if (col < 0 || row < 0 || col >= colCount_ || row >= rowCount_) return;
  // Rows are stored whole; changing one cell stores the row anew (rare outside filling).
  std::vector<std::string> copies;
  for (std::string_view cell : RowCells(row)) copies.emplace_back(cell);
  copies[std::size_t(col)] = std::string(text);
  std::vector<std::string_view> cells(copies.begin(), copies.end());
  std::vector<bool> nulls = RowNulls(row);
  nulls[std::size_t(col)] = false;
  StoreRow(row, cells, &nulls);
  if (row > 0 && col > 0) emit dataChanged(index(row - 1, col - 1), index(row - 1, col - 1));
  else emit headerDataChanged(row == 0 ? Qt::Horizontal : Qt::Vertical, std::max(col, row) - 1,
                              std::max(col, row) - 1);
}

void TStringGridModel::SetRow(int row, std::string_view first, const std::vector<std::string>& cells) {
  if (row < 0 || row >= rowCount_) return;
  std::vector<std::string_view> views;
  views.reserve(std::size_t(colCount_));
  views.push_back(first);
  for (int col = 1; col < colCount_; ++col)
    views.push_back(std::size_t(col - 1) < cells.size() ? std::string_view(cells[std::size_t(col - 1)])
                                                        : std::string_view());
  StoreRow(row, views);
  if (row > 0 && row - 1 < shownRows_ && colCount_ > 1)
    emit dataChanged(index(row - 1, 0), index(row - 1, colCount_ - 2));
}

void TStringGridModel::AppendRows(const TGridRows& rows) {
  if (rows.Columns() + 1 != colCount_) return;
  std::vector<std::string_view> cells(static_cast<std::size_t>(colCount_));
  std::vector<bool> nulls(static_cast<std::size_t>(colCount_));
  std::string number;
  for (std::size_t r = 0; r < rows.Rows(); ++r) {
    number = std::to_string(rows.FirstRow + long(r));
    cells[0] = number;
    for (int c = 0; c < rows.Columns(); ++c) {
      cells[std::size_t(c) + 1] = rows.Cell(r, c);
      nulls[std::size_t(c) + 1] = rows.IsNull(r, c);
    }
    StoreRow(rowCount_, cells, &nulls);
    ++rowCount_;
  }
  ScheduleRows();
}

std::vector<bool> TStringGridModel::RowNulls(int row) const {
  std::vector<bool> nulls(static_cast<std::size_t>(colCount_));
  for (int col = 0; col < colCount_; ++col) nulls[std::size_t(col)] = IsNull(col, row);
  return nulls;
}

void TStringGridModel::StoreRow(int row, const std::vector<std::string_view>& cells,
                                const std::vector<bool>* nulls) {
  std::size_t bytes = 0;
  for (std::string_view cell : cells) bytes += cell.size();
  if (rows_.size() <= std::size_t(row)) rows_.resize(std::size_t(row) + 1);
  RowRef ref;
  ref.cellCount = std::uint32_t(cells.size());
  ref.endsAt = std::uint32_t(ends_.size());
  char* out = bytes_.Reserve(bytes, ref.place);
  std::uint32_t end = 0;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const std::string_view cell = cells[i];
    if (!cell.empty()) std::memcpy(out + end, cell.data(), cell.size());
    end += std::uint32_t(cell.size());
    ends_.push_back(nulls && i < nulls->size() && (*nulls)[i] ? end | kNullCell : end);
  }
  rows_[std::size_t(row)] = ref;
  ScheduleRows();
}

void TStringGridModel::CopyFrom(const TStringGridModel& from) {
  beginResetModel();
  rows_.clear();
  ends_.clear();
  bytes_.Clear();
  colCount_ = from.colCount_;
  rowCount_ = from.rowCount_;
  for (int row = 0; row < rowCount_; ++row)
    if (std::size_t(row) < from.rows_.size() && from.rows_[std::size_t(row)].cellCount > 0) {
      const std::vector<bool> nulls = from.RowNulls(row);
      StoreRow(row, from.RowCells(row), &nulls);
    }
  shownRows_ = RowsToShow();
  shownCols_ = std::max(colCount_ - 1, 0);
  endResetModel();
}

std::size_t TStringGridModel::MemoryUsed() const {
  return rows_.size() * sizeof(RowRef) + ends_.size() * sizeof(std::uint32_t) + bytes_.Capacity();
}

int TStringGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : shownRows_;
}

int TStringGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : shownCols_;
}

QVariant TStringGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const int col = index.column() + 1;
  const int row = index.row() + 1;
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      return IsNull(col, row) ? QStringLiteral("NULL") : CellText(col, row);
    case Qt::ForegroundRole:
      return IsNull(col, row) ? QVariant(QBrush(kNullColour)) : QVariant();
    default:
      return {};
  }
}

QVariant TStringGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  return orientation == Qt::Horizontal ? CellText(section + 1, 0) : CellText(0, section + 1);
}

// ---------------------------------------------------------------- view

TStringGrid::TStringGrid(QWidget* parent, bool wholeRows)
    : QTableView(parent), model_(std::make_unique<TStringGridModel>()) {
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
  setModel(model.get());
  std::swap(model, model_);
  return model;
}

void TStringGrid::SetColWidths(const std::vector<int>& pixels) {
  if (pixels.empty()) return;
  verticalHeader()->setFixedWidth(pixels[0]);
  for (std::size_t col = 1; col < pixels.size(); ++col)
    setColumnWidth(int(col) - 1, pixels[col]);
}
