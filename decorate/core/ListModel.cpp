/*
 * Keeps the rows of a table view (each row's texts and its per-column records) and queues every
 * change to them, so that a worker thread can edit the rows while the views learn of the edits
 * later on the GUI thread. The row operations change m_rows at once and add a RowChange to
 * m_changes or mark cells to repaint. The views only ever see m_published rows, and that count
 * moves only inside the Publish methods. TakeChanges hands over the queue and leaves an empty one,
 * so the changes can be replayed through the Publish calls in the order they happened.
 * m_selectedRow is moved by each row operation so that it keeps pointing at the same row.
 */
#include "ListModel.h"

#include <algorithm>
#include <numeric>

namespace MORVEL_NS {

namespace {
// Beyond this many changed cells one repaint of the whole view is cheaper than one per cell.
constexpr size_t kCellsRepaintedOneByOne = 64;
}  // namespace

// Each model makes its own gate, and the gate records the constructing thread as the GUI thread,
// so the model must be built on that thread.
ListModel::ListModel(QObject* parent) : QAbstractTableModel(parent), m_gate(std::make_shared<ListGate>()) {}

int ListModel::rowCount(const QModelIndex& parent) const
{
    // The published count can differ from m_rows.size() while worker changes are still waiting to
    // be published.
    return parent.isValid() ? 0 : m_published;
}

int ListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount();
}

QVariant ListModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // Views call this on the GUI thread while workers may be editing, so the lock is taken before
    // the rows are read.
    std::lock_guard guard(m_gate->lock);
    // Checked against the real rows, not the published count. For example, with 5 rows published
    // and 2 already removed by a worker, rows 3 and 4 return an empty QVariant.
    if (!InRange(index.row(), index.column()))
        return {};
    return Text(index.row(), index.column());
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount())
        return {};
    if (role == Qt::DisplayRole)
        return ColumnAt(section).title;
    return {};
}

int ListModel::InsertColumn(int column, const Column& definition)
{
    // Out-of-range positions are clamped: -1 becomes 0, and 7 with 3 columns becomes 3, which
    // appends the column.
    column = std::clamp(column, 0, ColumnCount());
    beginInsertColumns(QModelIndex(), column, column);
    {
        std::lock_guard guard(m_gate->lock);
        // Rows made before the first column already hold their label as column 0's text.
        const bool firstColumn = m_columns.empty();
        m_columns.insert(m_columns.begin() + column, definition);
        for (Row& row : m_rows) {
            // A row with fewer texts than the insert position is left alone; Text() reads its
            // missing cells as empty.
            if (!firstColumn && static_cast<size_t>(column) <= row.texts.size())
                row.texts.insert(row.texts.begin() + column, QString());
        }
    }
    endInsertColumns();
    return column;
}

void ListModel::SetColumn(int column, const Column& definition)
{
    if (column < 0 || column >= ColumnCount())
        return;
    {
        std::lock_guard guard(m_gate->lock);
        m_columns[static_cast<size_t>(column)] = definition;
    }
    emit headerDataChanged(Qt::Horizontal, column, column);
}

int ListModel::InsertRow(int row, const QString& text, const XLISTCTRLDATA& defaults)
{
    // The selection shift below uses the clamped row, so an append past the end never moves the
    // selection.
    row = std::clamp(row, 0, RowCount());
    Row added;
    // At least one slot is kept so the label has a place even when there are no columns yet.
    added.texts.resize(std::max<size_t>(m_columns.size(), 1));
    added.texts[0] = text;
    // With no columns the row gets no records, and HasRecords then reports false for it.
    added.records.assign(m_columns.size(), defaults);
    m_rows.insert(m_rows.begin() + row, std::move(added));
    m_changes.rows.push_back({RowChange::Insert, row, {}});
    // A selected row at or after the insert point moves down: if row 2 is selected and a row is
    // inserted at 2, the selection becomes 3. A selection of -1 stays -1.
    if (m_selectedRow >= row)
        ++m_selectedRow;
    return row;
}

bool ListModel::RemoveRow(int row)
{
    if (row < 0 || row >= RowCount())
        return false;
    m_rows.erase(m_rows.begin() + row);
    m_changes.rows.push_back({RowChange::Remove, row, {}});
    // Removing the selected row clears the selection, while a selection below the removed row
    // moves up by one.
    if (m_selectedRow == row)
        m_selectedRow = -1;
    else if (m_selectedRow > row)
        --m_selectedRow;
    return true;
}

void ListModel::RemoveAllRows()
{
    m_rows.clear();
    m_changes.rows.push_back({RowChange::Reset, 0, {}});
    m_selectedRow = -1;
}

bool ListModel::InRange(int row, int column) const
{
    return row >= 0 && row < RowCount() && column >= 0 && column < ColumnCount();
}

QString ListModel::Text(int row, int column) const
{
    // Text and SetText do not check the row; the caller must first check it against RowCount, for
    // example with InRange.
    const auto& texts = m_rows[static_cast<size_t>(row)].texts;
    return static_cast<size_t>(column) < texts.size() ? texts[static_cast<size_t>(column)] : QString();
}

void ListModel::SetText(int row, int column, const QString& text)
{
    auto& texts = m_rows[static_cast<size_t>(row)].texts;
    // Texts grow on write, so setting column 5 of a 2-text row first fills columns 2 to 4 with
    // empty strings.
    if (static_cast<size_t>(column) >= texts.size())
        texts.resize(static_cast<size_t>(column) + 1);
    texts[static_cast<size_t>(column)] = text;
    MarkChanged(row, column);
}

XLISTCTRLDATA* ListModel::Record(int row, int column)
{
    if (row < 0 || row >= RowCount() || column < 0)
        return nullptr;
    auto& records = m_rows[static_cast<size_t>(row)].records;
    return static_cast<size_t>(column) < records.size() ? &records[static_cast<size_t>(column)] : nullptr;
}

const XLISTCTRLDATA* ListModel::Record(int row, int column) const
{
    // Reuses the non-const lookup, which only reads.
    return const_cast<ListModel*>(this)->Record(row, column);
}

bool ListModel::HasRecords(int row) const
{
    // Whether a row has a column-0 record stands for whether it has any records.
    return Record(row, 0) != nullptr;
}

void ListModel::SortRows(const std::vector<const QString*>& keys, bool ascending, KeyCompare compare)
{
    // Indices are sorted rather than rows. keys[i] belongs to the row now at position i, so keys
    // must hold one entry per row.
    std::vector<size_t> order(m_rows.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return compare(keys[a], keys[b], ascending) < 0; });
    std::vector<Row> sorted;
    sorted.reserve(m_rows.size());
    std::vector<int> newRowOf(m_rows.size());
    for (size_t to = 0; to < order.size(); ++to) {
        sorted.push_back(std::move(m_rows[order[to]]));
        // newRowOf maps old position to new. If order is {2,0,1}, then newRowOf[2]=0,
        // newRowOf[0]=1 and newRowOf[1]=2.
        newRowOf[order[to]] = static_cast<int>(to);
    }
    m_rows = std::move(sorted);
    // The selection follows its row into the sorted order.
    if (m_selectedRow >= 0)
        m_selectedRow = newRowOf[static_cast<size_t>(m_selectedRow)];
    m_changes.rows.push_back({RowChange::Reorder, 0, std::move(newRowOf)});
}

void ListModel::MarkChanged(int row, int column)
{
    if (m_changes.allCells)
        return;
    // Marks are not de-duplicated, so the 65th mark of any kind replaces the list with one
    // whole-view repaint. Later marks are then ignored until TakeChanges resets the flag.
    if (m_changes.cells.size() >= kCellsRepaintedOneByOne) {
        m_changes.allCells = true;
        m_changes.cells.clear();
        return;
    }
    m_changes.cells.emplace_back(row, column);
}

void ListModel::AskSelect(int row)
{
    // The model's selection changes at once; the views follow when the queued Select entry is
    // published.
    m_selectedRow = row;
    m_changes.rows.push_back({RowChange::Select, row, {}});
}

void ListModel::AskScroll(int row)
{
    m_changes.rows.push_back({RowChange::Scroll, row, {}});
}

ListModel::Changes ListModel::TakeChanges()
{
    // Leaves an empty queue with allCells false, ready for the next round of changes.
    return std::exchange(m_changes, Changes{});
}

void ListModel::PublishInsert(int first, int last)
{
    // The count only moves between the begin and end calls, so the views see rowCount change
    // exactly when they are told of the insert.
    beginInsertRows(QModelIndex(), first, last);
    m_published += last - first + 1;
    endInsertRows();
}

void ListModel::PublishRemove(int row)
{
    beginRemoveRows(QModelIndex(), row, row);
    --m_published;
    endRemoveRows();
}

void ListModel::PublishReset()
{
    beginResetModel();
    m_published = 0;
    endResetModel();
}

void ListModel::PublishReorder(const std::vector<int>& newRowOf)
{
    // Views keep their rows through the layout change; persistent indexes outside newRowOf keep
    // their old position.
    emit layoutAboutToBeChanged();
    // The selection and the current row follow their rows.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    for (const QModelIndex& index : before) {
        const auto row = static_cast<size_t>(index.row());
        after.append(row < newRowOf.size() ? this->index(newRowOf[row], index.column()) : index);
    }
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

}  // namespace MORVEL_NS
