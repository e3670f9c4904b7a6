/*
 * Reads the batch program's fixed-width text output back and compares each value with how the
 * output should show it. TOutputReader walks the text with one cursor: Widths must come first,
 * since it measures the rule line and moves the cursor to the first data row; Value and RowEnd
 * then move it along in order. ShownAsText predicts a value's shown form and ReadInForm normalises
 * what was read, so the two can be compared. Both Expect functions write a select to a file
 * through TDereviDB, close the connection, then read the file row by row.
 */
#include "OutputValueKinds.h"

#include "BatchTestSupport.h"
#include "Glob.h"
#include "OdbcTestEnv.h"
#include "Todbc.h"
#include "TextValueKinds.h"
#include "ValueKindChecks.h"

#include <gtest/gtest.h>

#include <iostream>

namespace batchtest {

namespace {

using valuekinds::Form;
using valuekinds::Kind;
using valuekinds::Text;

// The byte cap on a text value before it is cut to its column width.
constexpr std::size_t kValueBytes = 511;

std::string WithoutTrailingBlanks(std::string text) {
  // When the text is all blanks or empty, find_last_not_of gives npos and npos + 1 wraps to 0, so
  // the result is empty.
  return text.erase(text.find_last_not_of(' ') + 1);
}

}  // namespace

std::vector<std::size_t> TOutputReader::Widths() {
  // Skips the heading line. The rule line runs from `start` to the next row end, and the cursor is
  // left just past it.
  const std::size_t start = text_.find(rowEnd_) + rowEnd_.size();
  at_ = text_.find(rowEnd_, start) + rowEnd_.size();
  std::vector<std::size_t> widths;
  // Each run of characters up to a blank is one column, and its length is that column's width.
  for (std::size_t i = start; i < at_ - rowEnd_.size();) {
    const std::size_t end = text_.find(' ', i);
    widths.push_back(end - i);
    i = end + 1;
  }
  return widths;
}

// Counts characters, not bytes, through Step. It then reads on to the next blank, so a wider value
// is read whole. Example: width 2 over "12345 " gives "12345". Padding stays on the result, and
// the blank after it is consumed.
std::string TOutputReader::Value(std::size_t width) {
  const std::size_t begin = at_;
  for (std::size_t characters = 0; characters < width && at_ < text_.size(); ++characters) Step();
  while (at_ < text_.size() && text_[at_] != ' ') Step();
  std::string value = text_.substr(begin, at_ - begin);
  ++at_;  // the blank after the value
  return value;
}

bool TOutputReader::RowEnd() {
  // When the row end is not at the cursor, it returns false and the cursor stays where it was.
  if (text_.compare(at_, rowEnd_.size(), rowEnd_) != 0) return false;
  at_ += rowEnd_.size();
  return true;
}

void TOutputReader::Step() {
  ++at_;
  while (at_ < text_.size() && (static_cast<unsigned char>(text_[at_]) & 0xC0) == 0x80) ++at_;
}

Text ShownAsText(const Kind& kind, const Text& source, std::size_t width) {
  // A missing value is "NULL", and so is an empty Text or Bits value. An empty value of another
  // form is not.
  if (!source || (source->empty() && (kind.form == Form::Text || kind.form == Form::Bits))) return std::string("NULL");
  // Bytes show as an X'…' literal cut to the width. Other non-text forms, such as numbers, are
  // returned whole and never cut.
  if (kind.form == Form::Binary) return exporttest::FirstCharacters("X'" + *source + "'", width);
  if (kind.form != Form::Text) return source;
  // Text is capped at 511 bytes, a broken multi-byte tail is dropped, and then it is cut to the
  // width.
  return exporttest::FirstCharacters(DropIncompleteTail(source->substr(0, kValueBytes)), width);
}

Text ReadInForm(const Kind& kind, const std::string& value) {
  const std::string shown = WithoutTrailingBlanks(value);
  // Text, bytes and "NULL" are compared as read. Only the other forms go through InForm.
  if (kind.form == Form::Text || kind.form == Form::Binary || shown == "NULL") return shown;
  return valuekinds::InForm(kind.form, shown);
}

void ExpectValueKindsWritten(const exporttest::Endpoint& e) {
  exporttest::TKindTexts texts(e);
  // Stops if setting up the kind texts already failed, since the select would be meaningless.
  if (testing::Test::HasFailure()) return;
  const std::vector<Kind>& kinds = texts.Kinds();
  const std::string output = testenv::newTempPath(".txt");
  {
    TDereviDB db(e.user, e.password, e.dsn, output);
    ASSERT_TRUE(db.Connected);
    ASSERT_TRUE(db.ExecuteToFile(texts.Select()));
  }
  TOutputReader reader(ReadFile(output));
  const std::vector<std::size_t> widths = reader.Widths();
  // One more width than kinds, because the first column is the row key, which each row skips.
  ASSERT_EQ(widths.size(), kinds.size() + 1);
  for (std::size_t row = 0; row < texts.Source().size(); ++row) {
    reader.Value(widths[0]);
    for (std::size_t c = 0; c < kinds.size(); ++c)
      texts.Compare(row, c, ReadInForm(kinds[c], reader.Value(widths[c + 1])),
                    ShownAsText(kinds[c], texts.Source()[row][c], widths[c + 1]));
    ASSERT_TRUE(reader.RowEnd()) << "row " << row + 1 << " does not end where its columns do";
  }
  texts.ExpectEveryKindAsItsText();
  for (const auto& [select, refused] : texts.RefusedSelects()) {
    SCOPED_TRACE(refused.column);
    const std::string refusedOutput = testenv::newTempPath(".txt");
    {
      TDereviDB db(e.user, e.password, e.dsn, refusedOutput);
      EXPECT_FALSE(db.ExecuteToFile(select));
    }
    const std::string written = ReadFile(refusedOutput);
    // "olumn " matches both "Column" and "column" in the refusal text.
    EXPECT_NE(written.find("olumn " + refused.column + ": "), std::string::npos) << written;
    EXPECT_NE(written.find(refused.said), std::string::npos) << written;
  }
}

void ExpectCatalogKindsWritten(const exporttest::Endpoint& e) {
  const std::string path = e.Pick("SQLite", "PostgreSQL", "MariaDB") + " batch output";
  for (const exporttest::CatalogKindTable& table : exporttest::CatalogKindTables(e)) {
    SCOPED_TRACE(table.type);
    const std::string output = testenv::newTempPath(".txt");
    bool ok = false;
    {
      TDereviDB db(e.user, e.password, e.dsn, output);
      ASSERT_TRUE(db.Connected);
      ok = db.ExecuteToFile(table.select);
    }
    const std::string written = ReadFile(output);
    // A refused kind is reported and skipped; only the column name is checked.
    if (!ok) {
      // Refused: by name, before the first row or in place of the row it names.
      EXPECT_NE(written.find("olumn k: "), std::string::npos) << written;
      std::cout << "refused: " << path << ": " << table.type << "\n";
      continue;
    }
    TOutputReader reader(written);
    const std::vector<std::size_t> widths = reader.Widths();
    ASSERT_EQ(widths.size(), 2u);
    std::string differences;
    for (std::size_t row = 0; row < table.source.size(); ++row) {
      reader.Value(widths[0]);
      const std::string value = WithoutTrailingBlanks(reader.Value(widths[1]));
      const Text shown = value == "NULL" ? ReadInForm(table.kind, value) : exporttest::FieldInForm(table.kind, value);
      // Cut to its column as any text is, or whole as a number is.
      const Text wanted = ShownAsText(table.kind, table.source[row][0], widths[1]);
      // A value passes if it matches either the predicted shown form or the source text itself.
      // Mismatches are collected so a single expectation lists them all.
      if (shown != wanted && shown != table.source[row][0])
        differences += "row " + std::to_string(row + 1) + ": \"" + shown.value_or("NULL").substr(0, 80) +
                       "\" instead of \"" + wanted.value_or("NULL").substr(0, 80) + "\"\n";
      ASSERT_TRUE(reader.RowEnd()) << "row " << row + 1 << " does not end where its columns do\n" << written;
    }
    EXPECT_EQ(differences, "");
    std::cout << (!differences.empty() ? "changed: " : table.itsText ? "its text: " : "exact: ") << path << ": "
              << table.type << "\n";
  }
}

}  // namespace batchtest
