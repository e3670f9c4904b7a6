#include "ListModel.h"

#include <algorithm>
#include <numeric>

namespace MORVEL_NS {

int ListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int ListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant ListModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !InRange(index.row(), index.column()))
        return {};
    return Text(index.row(), index.column());
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    if (role == Qt::DisplayRole)
        return ColumnAt(section).title;
    return {};
}

int ListModel::InsertColumn(int column, const Column& definition)
{
    column = std::clamp(column, 0, columnCount());
    beginInsertColumns(QModelIndex(), column, column);
    // Rows made before the first column already hold their label as column 0's text.
    const bool firstColumn = m_columns.empty();
    m_columns.insert(m_columns.begin() + column, definition);
    for (Row& row : m_rows) {
        if (!firstColumn && static_cast<size_t>(column) <= row.texts.size())
            row.texts.insert(row.texts.begin() + column, QString());
    }
    endInsertColumns();
    return column;
}

void ListModel::SetColumn(int column, const Column& definition)
{
    if (column < 0 || column >= columnCount())
        return;
    m_columns[static_cast<size_t>(column)] = definition;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

int ListModel::InsertRow(int row, const QString& text, const XLISTCTRLDATA& defaults)
{
    row = std::clamp(row, 0, rowCount());
    beginInsertRows(QModelIndex(), row, row);
    Row added;
    added.texts.resize(std::max<size_t>(m_columns.size(), 1));
    added.texts[0] = text;
    added.records.assign(m_columns.size(), defaults);
    m_rows.insert(m_rows.begin() + row, std::move(added));
    endInsertRows();
    return row;
}

bool ListModel::RemoveRow(int row)
{
    if (row < 0 || row >= rowCount())
        return false;
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
    return true;
}

void ListModel::RemoveAllRows()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

bool ListModel::InRange(int row, int column) const
{
    return row >= 0 && row < rowCount() && column >= 0 && column < columnCount();
}

QString ListModel::Text(int row, int column) const
{
    const auto& texts = m_rows[static_cast<size_t>(row)].texts;
    return static_cast<size_t>(column) < texts.size() ? texts[static_cast<size_t>(column)] : QString();
}

void ListModel::SetText(int row, int column, const QString& text)
{
    auto& texts = m_rows[static_cast<size_t>(row)].texts;
    if (static_cast<size_t>(column) >= texts.size())
        texts.resize(static_cast<size_t>(column) + 1);
    texts[static_cast<size_t>(column)] = text;
    emit dataChanged(index(row, column), index(row, column));
}

XLISTCTRLDATA* ListModel::Record(int row, int column)
{
    if (row < 0 || row >= rowCount() || column < 0)
        return nullptr;
    auto& records = m_rows[static_cast<size_t>(row)].records;
    return static_cast<size_t>(column) < records.size() ? &records[static_cast<size_t>(column)] : nullptr;
}

const XLISTCTRLDATA* ListModel::Record(int row, int column) const
{
    return const_cast<ListModel*>(this)->Record(row, column);
}

bool ListModel::HasRecords(int row) const
{
    return Record(row, 0) != nullptr;
}

void ListModel::SortRows(const std::vector<const QString*>& keys, bool ascending, KeyCompare compare)
{
    std::vector<size_t> order(m_rows.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return compare(keys[a], keys[b], ascending) < 0; });
    emit layoutAboutToBeChanged();
    std::vector<Row> sorted;
    sorted.reserve(m_rows.size());
    std::vector<int> newRowOf(m_rows.size());
    for (size_t to = 0; to < order.size(); ++to) {
        sorted.push_back(std::move(m_rows[order[to]]));
        newRowOf[order[to]] = static_cast<int>(to);
    }
    m_rows = std::move(sorted);
    // The selection and the current row follow their rows.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    for (const QModelIndex& index : before)
        after.append(this->index(newRowOf[static_cast<size_t>(index.row())], index.column()));
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

}  // namespace MORVEL_NS
