#pragma once
// The rows behind the skinned list: each row's texts and its cell records. A row's records are
// sized when it is inserted; every access checks the row's own record count.
//
// The rows are shared with worker threads: the row operations below run under the gate's lock
// and take effect at once, while the views hear of them only when the GUI thread publishes the
// changes (rowCount() is the published count). Replaying the changes in their order keeps the
// views' rows, selection and current row in step with the rows themselves.
#include "ListGate.h"
#include "XLISTCTRLDATA.h"

#include <QAbstractTableModel>
#include <QString>

#include <memory>
#include <vector>

namespace MORVEL_NS {

class ListModel : public QAbstractTableModel {
public:
    struct Column {
        QString title;
        int format = 0;  // 0 left, 1 right, 2 centre
    };
    // A change the views have not heard of yet, in the row numbers of its own moment.
    struct RowChange {
        enum Kind { Insert, Remove, Reset, Reorder, Select, Scroll } kind;
        int row = 0;
        std::vector<int> newRowOf;  // Reorder: where each row went
    };
    struct Changes {
        std::vector<RowChange> rows;
        std::vector<std::pair<int, int>> cells;  // (row, column); column -1 for the whole row
        bool allCells = false;
    };

    explicit ListModel(QObject* parent);

    const std::shared_ptr<ListGate>& Gate() const { return m_gate; }

    // What the views see (GUI thread).
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Columns are the GUI thread's (set-ups); they take the lock themselves.
    int InsertColumn(int column, const Column& definition);
    const Column& ColumnAt(int column) const { return m_columns[static_cast<size_t>(column)]; }
    void SetColumn(int column, const Column& definition);

    // The row operations: the caller holds the gate's lock.
    int RowCount() const { return static_cast<int>(m_rows.size()); }
    int ColumnCount() const { return static_cast<int>(m_columns.size()); }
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
    // The cell (or the whole row, column -1) needs repainting.
    void MarkChanged(int row, int column);
    void AskSelect(int row);
    void AskScroll(int row);
    // The selected row as of the last published selection, moved with later row changes.
    int SelectedRow() const { return m_selectedRow; }
    void SetSelectedRow(int row) { m_selectedRow = row; }
    Changes TakeChanges();
    bool RowChangesPending() const { return !m_changes.rows.empty(); }

    // Replaying changes to the views (GUI thread, without the lock).
    void PublishInsert(int first, int last);
    void PublishRemove(int row);
    void PublishReset();
    void PublishReorder(const std::vector<int>& newRowOf);

private:
    struct Row {
        std::vector<QString> texts;
        std::vector<XLISTCTRLDATA> records;
    };
    std::shared_ptr<ListGate> m_gate;
    std::vector<Column> m_columns;
    std::vector<Row> m_rows;
    Changes m_changes;
    int m_published = 0;
    int m_selectedRow = -1;
};

}  // namespace MORVEL_NS
