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
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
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
  // Gives back the room kept for rows still to come, once a fill has ended; rows can still follow.
  void ReleaseSpare() { bytes_.ReleaseSpare(); }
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
  // A row's record is found by its offset in the chunk that its group of rows lives in; a row
  // written into another chunk (at a chunk's end, or when changed later) is kept in elsewhere_.
  static constexpr std::uint32_t kNone = 0xFFFFFFFF;  // no record; a group with no chunk yet
  static constexpr std::uint32_t kElsewhere = 0xFFFFFFFE;
  static constexpr int kGroupShift = 6;
  // The groups that `rows` rows take.
  static std::size_t GroupsOf(std::size_t rows) {
    return (rows + (1u << kGroupShift) - 1) >> kGroupShift;
  }

  // The row's record, or nullptr where nothing is stored.
  const char* Record(int row) const;
  void PlaceRecord(int row, TByteChunks::Place place);
  void KeepRows(int rowCount);
  void ChangeColumns(int colCount);
  // A cell's text; a numbered column 0's is written into `number`.
  std::string_view CellView(int col, int row, std::string& number) const;
  // Stores `cells` (column 0 on) as row `row`'s contents; `nulls`, when given, marks NULL cells.
  void StoreRow(int row, const std::vector<std::string_view>& cells,
                const std::vector<bool>* nulls = nullptr);
  // Row `row`'s first `count` cells.
  std::vector<std::string> RowCells(int row, int count) const;
  std::vector<bool> RowNulls(int row, int count) const;
  void ScheduleRows();
  int RowsToShow() const;

  int colCount_ = 0;
  int rowCount_ = 0;
  int shownRows_ = 0;  // rows the view knows about
  int shownCols_ = 0;
  std::vector<std::uint32_t> offsets_;      // per row
  std::vector<std::uint32_t> groupChunks_;  // per 1 << kGroupShift rows
  std::unordered_map<int, TByteChunks::Place> elsewhere_;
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
