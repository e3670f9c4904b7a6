/*
 * Builds, per column and in column order, whether its bytes are shown as a hexadecimal literal,
 * the size of its value buffer and its TExactValueText rule, so index c in bytes_, rules_ and
 * valueBytes_ names the same column. ReadBytesOf must precede the block's Bind; AppendRow then
 * either appends a whole row or puts a problem text, kept for Problem, in its place.
 */
#include "TextResultColumns.h"

#include "BlockFetch.h"

#include <string_view>
#include <utility>

TTextResultColumns::TTextResultColumns(std::vector<TResultColumn> columns, SQLHSTMT statement,
                                       const std::string& dbmsName, const TNulTextMark& mark)
    : columns_(std::move(columns)), mark_(mark) {
  for (std::size_t c = 0; c < columns_.size(); ++c) {
    TResultColumn& column = columns_[c];
    // ODBC numbers columns from 1, whereas the block's accessors take the zero-based index.
    const bool bytes = ShowsBytesAsLiteral(column, statement, SQLUSMALLINT(c + 1), dbmsName);
    valueBytes_.push_back(FitTextColumn(column));
    // A bytes column's buffer is sized for its hexadecimal literal instead of the fitted text
    // width.
    if (bytes) valueBytes_.back() = HexLiteralBytesShown(column.Width);
    bytes_.push_back(bytes);
    rules_.emplace_back(statement, SQLUSMALLINT(c + 1), dbmsName);
  }
  // The mark's buffer comes after the columns' buffers, so valueBytes_ then has one entry more
  // than columns_.
  if (mark_.Marked()) valueBytes_.push_back(kNulMarkBytes);
}

std::string TTextResultColumns::Refusal() const {
  for (std::size_t c = 0; c < columns_.size(); ++c) {
    std::string refusal = rules_[c].Refusal(columns_[c].Name);
    if (!refusal.empty()) return refusal;
  }
  // The mark's refusal is given only when no column refuses.
  return mark_.Refusal(Names());
}

std::vector<std::string> TTextResultColumns::Names() const {
  std::vector<std::string> names;
  for (const TResultColumn& column : columns_) names.push_back(column.Name);
  return names;
}

void TTextResultColumns::AppendHeadings(std::string& heading, std::string& rule) const {
  for (const TResultColumn& column : columns_) AppendHeading(heading, rule, column);
}

void TTextResultColumns::ReadBytesOf(TBlockFetch& block) const {
  for (std::size_t c = 0; c < bytes_.size(); ++c)
    if (bytes_[c]) block.ReadAsBytes(SQLSMALLINT(c));
}

bool TTextResultColumns::AppendRow(std::string& line, const TBlockFetch& block, SQLULEN row,
                                   bool alignNumbers, long number) {
  const std::size_t start = line.size();
  // The NUL mark is checked before any value; its text follows whatever `line` already held.
  if (std::string refusal = mark_.RowRefusal(block, row, number, Names()); !refusal.empty()) {
    problem_ = std::move(refusal);
    line += problem_;
    return false;
  }
  for (std::size_t c = 0; c < columns_.size(); ++c) {
    const SQLSMALLINT column = SQLSMALLINT(c);
    std::string_view value = block.Value(row, column);
    if (bytes_[c] && !block.IsNull(row, column)) {
      // The literal is kept in a member so that `value`, a view into it, stays valid until the
      // row's text is appended.
      literal_ = HexLiteral(value);
      value = literal_;
    }
    std::string reason;
    // Apply may change `value`, so the message quotes the driver's text as it came.
    const std::string_view given = value;
    if (!block.IsNull(row, column) && !rules_[c].Apply(value, exact_, reason)) {
      problem_ = NotTheValueText(number, columns_[c].Name, given, reason);
      // Drops the columns this row had already appended, so the problem text replaces the whole
      // row.
      line.resize(start);
      line += problem_;
      return false;
    }
    AppendColumnText(line, value, columns_[c], alignNumbers);
  }
  return true;
}
