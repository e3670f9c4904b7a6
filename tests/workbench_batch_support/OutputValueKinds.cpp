#include "OutputValueKinds.h"

#include "BatchTestSupport.h"
#include "Glob.h"
#include "OdbcTestEnv.h"
#include "Todbc.h"
#include "ValueKindChecks.h"

#include <gtest/gtest.h>

namespace batchtest {

namespace {

using valuekinds::Form;
using valuekinds::Kind;
using valuekinds::Text;

constexpr std::size_t kValueBytes = 511;

// The output read column by column: each value its column's width in characters, or up to the
// blank after it where a number or "NULL" is wider; a blank between values, CR LF after a row.
class TOutputReader {
 public:
  explicit TOutputReader(std::string text) : text_(std::move(text)) {}

  // The widths of the rule line (the second line); positions the reader after it.
  std::vector<std::size_t> Widths() {
    const std::size_t start = text_.find("\r\n") + 2;
    at_ = text_.find("\r\n", start) + 2;
    std::vector<std::size_t> widths;
    for (std::size_t i = start; i < at_ - 2;) {
      const std::size_t end = text_.find(' ', i);
      widths.push_back(end - i);
      i = end + 1;
    }
    return widths;
  }
  std::string Value(std::size_t width) {
    const std::size_t begin = at_;
    for (std::size_t characters = 0; characters < width && at_ < text_.size(); ++characters) Step();
    while (at_ < text_.size() && text_[at_] != ' ') Step();
    std::string value = text_.substr(begin, at_ - begin);
    ++at_;  // the blank after the value
    return value;
  }
  bool RowEnd() {
    if (text_.compare(at_, 2, "\r\n") != 0) return false;
    at_ += 2;
    return true;
  }

 private:
  void Step() {
    ++at_;
    while (at_ < text_.size() && (static_cast<unsigned char>(text_[at_]) & 0xC0) == 0x80) ++at_;
  }
  std::string text_;
  std::size_t at_ = 0;
};

std::string WithoutTrailingBlanks(std::string text) {
  return text.erase(text.find_last_not_of(' ') + 1);
}

// How the output shows the server's text of a value, in the kind's form.
Text Shown(const Kind& kind, const Text& source, std::size_t width) {
  if (!source || (source->empty() && kind.form == Form::Text)) return std::string("NULL");
  if (kind.form == Form::Binary) return exporttest::FirstCharacters("X'" + *source + "'", width);
  if (kind.form != Form::Text) return source;
  return exporttest::FirstCharacters(DropIncompleteTail(source->substr(0, kValueBytes)), width);
}

// A value's text in the kind's form.
Text InForm(const Kind& kind, const std::string& value) {
  const std::string shown = WithoutTrailingBlanks(value);
  if (kind.form == Form::Text || kind.form == Form::Binary || shown == "NULL") return shown;
  return valuekinds::InForm(kind.form, shown);
}

}  // namespace

void ExpectValueKindsWritten(const exporttest::Endpoint& e) {
  exporttest::TKindTexts texts(e);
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
  ASSERT_EQ(widths.size(), kinds.size() + 1);
  for (std::size_t row = 0; row < texts.Source().size(); ++row) {
    reader.Value(widths[0]);
    for (std::size_t c = 0; c < kinds.size(); ++c)
      texts.Compare(row, c, InForm(kinds[c], reader.Value(widths[c + 1])),
                    Shown(kinds[c], texts.Source()[row][c], widths[c + 1]));
    ASSERT_TRUE(reader.RowEnd()) << "row " << row + 1 << " does not end where its columns do";
  }
  texts.ExpectOnlyDriverChangedKindsDiffer();
}

}  // namespace batchtest
