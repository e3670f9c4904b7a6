#pragma once
// The rows behind the skinned list: each row's texts and its cell records. A row's records are
// sized when it is inserted; every access checks the row's own record count.
#include "XLISTCTRLDATA.h"

#include <QAbstractTableModel>
#include <QString>

#include <vector>

namespace MORVEL_NS {

class ListModel : public QAbstractTableModel {
public:
    struct Column {
        QString title;
        int format = 0;  // 0 left, 1 right, 2 centre
    };

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    int InsertColumn(int column, const Column& definition);
    const Column& ColumnAt(int column) const { return m_columns[static_cast<size_t>(column)]; }
    void SetColumn(int column, const Column& definition);

    // Inserts at row (clamped to the end) with one default record per column; returns the row.
    int InsertRow(int row, const QString& text, const XLISTCTRLDATA& defaults);
    bool RemoveRow(int row);
    void RemoveAllRows();

    bool InRange(int row, int column) const;
    QString Text(int row, int column) const;
    void SetText(int row, int column, const QString& text);
    // The cell's record, or null when the row has none for that column.
    XLISTCTRLDATA* Record(int row, int column);
    const XLISTCTRLDATA* Record(int row, int column) const;
    bool HasRecords(int row) const;

    // Orders rows by their keys with a three-way comparison, stable for equal keys.
    using KeyCompare = int (*)(const QString* first, const QString* second, bool ascending);
    void SortRows(const std::vector<const QString*>& keys, bool ascending, KeyCompare compare);

private:
    struct Row {
        std::vector<QString> texts;
        std::vector<XLISTCTRLDATA> records;
    };
    std::vector<Column> m_columns;
    std::vector<Row> m_rows;
};

}  // namespace MORVEL_NS
