#pragma once
// Every value kind of a server written by the batch output and compared, value by value, with the
// server's own text of it, as the output shows a value: cut to its column's width (and to 511
// bytes), padded, NULL and '' as "NULL", bytes as their hexadecimal literal.
#include "ExportEndpoints.h"

#include "ValueKinds.h"

#include <string>
#include <vector>

namespace batchtest {

// Result text read column by column: each value its column's width in characters, or up to the
// blank after it where a number or "NULL" is wider; a blank between values, `rowEnd` after a row
// (CR LF in the batch output, a line feed in the query window's text).
class TOutputReader {
 public:
  explicit TOutputReader(std::string text, std::string rowEnd = "\r\n")
      : text_(std::move(text)), rowEnd_(std::move(rowEnd)) {}

  // The widths of the rule line (the second line); positions the reader after it.
  std::vector<std::size_t> Widths();
  std::string Value(std::size_t width);
  bool RowEnd();

 private:
  void Step();
  std::string text_;
  std::string rowEnd_;
  std::size_t at_ = 0;
};

// How the output shows the server's text of a value (in the kind's form) in a column `width`
// wide: cut to the width (and to 511 bytes), NULL and '' as "NULL", bytes as their literal.
valuekinds::Text ShownAsText(const valuekinds::Kind& kind, const valuekinds::Text& source, std::size_t width);
// A value read from the output, in the kind's form.
valuekinds::Text ReadInForm(const valuekinds::Kind& kind, const std::string& value);

// Every kind arrives as its text; each kind the text paths refuse (TextPathRefusals) fails the run
// with its name and the reason.
void ExpectValueKindsWritten(const exporttest::Endpoint& e);

// Every kind of the server's own catalog through the batch output: each value as the server's
// text of it (as the output shows it), or refused, naming the column. What became of each kind is
// printed.
void ExpectCatalogKindsWritten(const exporttest::Endpoint& e);

}  // namespace batchtest
