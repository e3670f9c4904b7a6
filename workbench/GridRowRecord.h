#pragma once
// TGridRowRecord: one grid row's cells packed into a single run of bytes, so that a row costs
// little more than its text. A record is a header byte, the cell count where it differs from the
// grid's, each cell's end in the narrowest width that holds the row's length (1, 2 or 4 bytes),
// one bit per cell for NULL where the row has any, and the cells' bytes. A row whose column 0 is
// its own row number keeps no text for it: the number is shown from the row's place.
#include "ByteChunks.h"

#include <cstdint>
#include <string_view>
#include <vector>

class TGridRowRecord {
 public:
  // Reads the record at `record`; `columns` is the grid's column count it was written for.
  TGridRowRecord(const char* record, int columns);

  // Writes `cells` (column 0 on) into `store`; `nulls`, when given, marks NULL cells. `numbered`:
  // column 0 is the row's number and is left out.
  static TByteChunks::Place Write(TByteChunks& store, const std::vector<std::string_view>& cells,
                                  const std::vector<bool>* nulls, bool numbered, int columns);

  int Cells() const { return cells_; }
  bool Numbered() const { return first_ == 1; }
  // A cell of the record other than a numbered column 0.
  std::string_view Cell(int cell) const;
  bool IsNull(int cell) const;

 private:
  std::uint32_t End(int cell) const;

  int cells_ = 0;
  int first_ = 0;  // the first cell with stored text
  unsigned width_ = 1;
  const unsigned char* ends_ = nullptr;
  const unsigned char* nulls_ = nullptr;  // none: no cell is NULL
  const char* bytes_ = nullptr;
};
