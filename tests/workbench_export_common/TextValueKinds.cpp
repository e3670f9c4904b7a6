#include "TextValueKinds.h"

#include "Glob.h"
#include "TextExportChecks.h"
#include "ValueKindChecks.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace exporttest {

namespace {

using valuekinds::Form;
using valuekinds::Kind;
using valuekinds::Text;

// The fields of a delimited export: each followed by ",", quoted where it holds a quote or a line
// break ("" for a quote inside), a row ending with CR LF.
std::vector<std::vector<std::string>> DelimitedRows(const std::string& text) {
  std::vector<std::vector<std::string>> rows(1);
  std::string field;
  for (std::size_t at = 0; at < text.size();) {
    if (text[at] == '"') {
      for (++at; at < text.size(); ++at) {
        if (text[at] == '"' && text.compare(at, 2, "\"\"") != 0) break;
        if (text[at] == '"') ++at;
        field += text[at];
      }
      ++at;
    } else if (text[at] == ',') {
      rows.back().push_back(field);
      field.clear();
      ++at;
    } else if (text.compare(at, 2, "\r\n") == 0) {
      rows.emplace_back();
      at += 2;
    } else {
      field += text[at++];
    }
  }
  rows.pop_back();
  return rows;
}

// The fields of a fixed-length export with "|" after each value, trailing blanks taken off.
std::vector<std::vector<std::string>> FixedRows(const std::string& text, std::vector<std::size_t>& widths) {
  std::vector<std::vector<std::string>> rows;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find("\r\n", at);
    rows.emplace_back();
    for (std::size_t field = at; field < end;) {
      const std::size_t bar = text.find('|', field);
      const std::string value = text.substr(field, bar - field);
      if (rows.size() == 1) widths.push_back(CharacterCount(value));
      rows.back().push_back(value.substr(0, value.find_last_not_of(' ') + 1));
      field = bar + 1;
    }
    at = end + 2;
  }
  return rows;
}

// How the export writes the server's text of a value, in the kind's form; `width` 0: delimited.
Text Written(const Kind& kind, const Text& source, std::size_t width) {
  if (!source) return std::string();
  std::string text = kind.form == Form::Binary ? "X'" + *source + "'" : *source;
  if (width == 0) {
    const bool quoted = text.find_first_of("\"\r\n,") != std::string::npos;
    return kind.form == Form::Text && !quoted ? TrimText(text) : text;
  }
  std::replace_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n' || c == '\t'; }, ' ');
  return kind.form == Form::Text || kind.form == Form::Binary ? FirstCharacters(text, width) : text;
}

Text InForm(const Kind& kind, const std::string& field) {
  if (kind.form == Form::Text || kind.form == Form::Binary || field.empty()) return field;
  return valuekinds::InForm(kind.form, field);
}

}  // namespace

void ExpectValueKindsExported(const Endpoint& e, bool fixed) {
  TKindTexts texts(e, TextPath::ServerText);
  if (testing::Test::HasFailure()) return;
  const std::vector<Kind>& kinds = texts.Kinds();
  const TextRun run = RunTextExport(e, texts.Select(), fixed ? "|" : ",", fixed, true, 0);
  ASSERT_TRUE(run.ok) << run.log;
  std::vector<std::size_t> widths;
  const std::vector<std::vector<std::string>> rows = fixed ? FixedRows(run.output, widths) : DelimitedRows(run.output);
  ASSERT_EQ(rows.size(), texts.Source().size() + 1);
  for (std::size_t row = 0; row < texts.Source().size(); ++row) {
    ASSERT_EQ(rows[row + 1].size(), kinds.size() + 1) << "row " << row + 1;
    for (std::size_t c = 0; c < kinds.size(); ++c)
      texts.Compare(row, c, InForm(kinds[c], rows[row + 1][c + 1]),
                    Written(kinds[c], texts.Source()[row][c], fixed ? widths[c + 1] : 0));
  }
  texts.ExpectEveryKindAsItsText();
  for (const auto& [select, refused] : texts.RefusedSelects()) {
    SCOPED_TRACE(refused.column);
    const TextRun refusedRun = RunTextExport(e, select, fixed ? "|" : ",", fixed, true, 0);
    EXPECT_FALSE(refusedRun.ok);
    EXPECT_NE(refusedRun.log.find("olumn " + refused.column + ": "), std::string::npos) << refusedRun.log;
    EXPECT_NE(refusedRun.log.find(refused.said), std::string::npos) << refusedRun.log;
  }
}

}  // namespace exporttest
