#pragma once
// TStringGrid: a grid of texts addressed like a string grid (column, row; row 0 and column 0 are
// the fixed heading row and numbering column, shown as the view's headers), over a model that
// keeps the cells in compact chunks of UTF-8 so a result of many rows costs little more than its
// text. Rows added in quick succession reach the view in batches, so filling stays smooth.
#include "ByteChunks.h"

#include <QAbstractTableModel>
#include <QTableView>
#include <QTimer>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TGridRows;

class TStringGridModel final : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit TStringGridModel(QObject* parent = nullptr);
  ~TStringGridModel() override;

  int ColCount() const { return colCount_; }
  int RowCount() const { return rowCount_; }
  // Grows or shrinks the grid; cells outside the new size are dropped.
  void SetSize(int colCount, int rowCount);
  void AddRow() { SetSize(colCount_, rowCount_ + 1); }

  // A NULL cell reads as an empty text; IsNull tells it apart, and the view shows it as a greyed
  // "NULL".
  std::string Cell(int col, int row) const;
  bool IsNull(int col, int row) const;
  QString CellText(int col, int row) const;
  void SetCell(int col, int row, std::string_view text);
  // Row `row` gets `first` in column 0 and `cells` from column 1 on.
  void SetRow(int row, std::string_view first, const std::vector<std::string>& cells);
  // Adds a row per row of `rows`, numbered in column 0 from rows.FirstRow on.
  void AppendRows(const TGridRows& rows);
  // Row count, column count and every cell of `from`.
  void CopyFrom(const TStringGridModel& from);
  // Bytes held for cells (texts and their bookkeeping).
  std::size_t MemoryUsed() const;

  // Tells the view about rows filled since the last time (also done by a timer). The view shows
  // the rows up to the last filled one, not the spare rows a grid keeps beneath them.
  void Publish();

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  struct RowRef {
    TByteChunks::Place place;      // the row's first byte
    std::uint32_t endsAt = 0;      // index of the row's first cell end in ends_ (kNullCell marks NULL)
    std::uint32_t cellCount = 0;   // 0: an empty row (nothing stored)
  };

  static constexpr std::uint32_t kNullCell = 1u << 31;
  std::string_view CellView(int col, int row) const;
  // Stores `cells` (column 0 on) as row `row`'s contents; `nulls`, when given, marks NULL cells.
  void StoreRow(int row, const std::vector<std::string_view>& cells,
                const std::vector<bool>* nulls = nullptr);
  std::vector<std::string_view> RowCells(int row) const;
  std::vector<bool> RowNulls(int row) const;
  void ScheduleRows();
  int RowsToShow() const;

  int colCount_ = 0;
  int rowCount_ = 0;
  int shownRows_ = 0;  // rows the view knows about
  int shownCols_ = 0;
  std::deque<RowRef> rows_;
  std::deque<std::uint32_t> ends_;  // cell end offsets relative to the row start
  TByteChunks bytes_;
  QTimer publishTimer_;
};

class TStringGrid final : public QTableView {
  Q_OBJECT

 public:
  // `wholeRows`: a click selects the whole row; otherwise single cells.
  TStringGrid(QWidget* parent, bool wholeRows);

  TStringGridModel& Grid() { return *model_; }
  const TStringGridModel& Grid() const { return *model_; }
  // Puts `model` in (the grid takes it over) and gives back the one it held.
  std::unique_ptr<TStringGridModel> Exchange(std::unique_ptr<TStringGridModel> model);
  // Widths in pixels of columns 0, 1, ...; column 0 is the numbering column.
  void SetColWidths(const std::vector<int>& pixels);

  int Tag = 0;

 private:
  std::unique_ptr<TStringGridModel> model_;
};
