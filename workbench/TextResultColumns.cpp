#include "TextResultColumns.h"

#include "BlockFetch.h"

#include <string_view>
#include <utility>

TTextResultColumns::TTextResultColumns(std::vector<TResultColumn> columns, SQLHSTMT statement,
                                       const std::string& dbmsName)
    : columns_(std::move(columns)) {
  for (std::size_t c = 0; c < columns_.size(); ++c) {
    TResultColumn& column = columns_[c];
    const bool bytes = ShowsBytesAsLiteral(column, statement, SQLUSMALLINT(c + 1), dbmsName);
    valueBytes_.push_back(FitTextColumn(column));
    if (bytes) valueBytes_.back() = HexLiteralBytesShown(column.Width);
    bytes_.push_back(bytes);
  }
}

void TTextResultColumns::AppendHeadings(std::string& heading, std::string& rule) const {
  for (const TResultColumn& column : columns_) AppendHeading(heading, rule, column);
}

void TTextResultColumns::ReadBytesOf(TBlockFetch& block) const {
  for (std::size_t c = 0; c < bytes_.size(); ++c)
    if (bytes_[c]) block.ReadAsBytes(SQLSMALLINT(c));
}

void TTextResultColumns::AppendRow(std::string& line, const TBlockFetch& block, SQLULEN row,
                                   bool alignNumbers) {
  for (std::size_t c = 0; c < columns_.size(); ++c) {
    const SQLSMALLINT column = SQLSMALLINT(c);
    std::string_view value = block.Value(row, column);
    if (bytes_[c] && !block.IsNull(row, column)) {
      literal_ = HexLiteral(value);
      value = literal_;
    }
    AppendColumnText(line, value, columns_[c], alignNumbers);
  }
}
