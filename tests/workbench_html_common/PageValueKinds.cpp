/*
 * Checks that a published page shows every value kind of a server as the server's own text of the
 * value. A kind table is published to one page, and that page is split into raw cells. The HTML
 * escaping is undone, each cell is brought into its kind's form and compared with the source text
 * as a page would show it: cut, trimmed, hex-wrapped, or empty for NULL. Selects that the text
 * paths refuse must fail with the column and the reason. For catalog kinds a refusal is accepted,
 * and the outcome of each kind is printed.
 */
#include "PageValueKinds.h"

#include "BatchTestSupport.h"
#include "Glob.h"
#include "OdbcTestEnv.h"
#include "PageChecks.h"
#include "TextValueKinds.h"
#include "ValueKindChecks.h"
#include "XFerHTMLData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>

namespace htmltest {

namespace {

using valuekinds::Form;
using valuekinds::Kind;
using valuekinds::Text;

// The byte limit after which a page's value is cut.
constexpr std::size_t kShownBytes = 515;

// The text of every data cell ("<td> " value " </td>"), line ends inside values included.
std::vector<std::string> RawCells(const std::string& page) {
  std::vector<std::string> cells;
  const std::string open = "<td> ", close = " </td>";
  // The search needs the plain "<td> " opening that PageTemplate's column markup produces. Unlike
  // CellValues, the value may contain line ends.
  for (std::size_t at = page.find(open); at != std::string::npos; at = page.find(open, at)) {
    at += open.size();
    const std::size_t end = page.find(close, at);
    cells.push_back(page.substr(at, end - at));
    // The search resumes at the closing tag, so the next opening is found after this cell.
    at = end;
  }
  return cells;
}

// Encodes a code point as UTF-8 in 1 to 4 bytes, by range. For example, 0xE9 is below 0x800, so it
// gives 0xC0|3 = C3 and then 0x80|0x29 = A9.
void AppendUtf8(std::string& out, unsigned long code) {
  if (code < 0x80) {
    out += char(code);
  } else if (code < 0x800) {
    out += char(0xC0 | (code >> 6));
    out += char(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += char(0xE0 | (code >> 12));
    out += char(0x80 | ((code >> 6) & 0x3F));
    out += char(0x80 | (code & 0x3F));
  } else {
    out += char(0xF0 | (code >> 18));
    out += char(0x80 | ((code >> 12) & 0x3F));
    out += char(0x80 | ((code >> 6) & 0x3F));
    out += char(0x80 | (code & 0x3F));
  }
}

// The text an escaped cell stands for.
std::string Unescaped(const std::string& cell) {
  static const std::map<std::string, char> named = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}};
  std::string text;
  for (std::size_t at = 0; at < cell.size(); ++at) {
    // An entity starts only at an '&' that has a later ';'. Every other character is copied
    // unchanged.
    const std::size_t end = cell[at] == '&' ? cell.find(';', at) : std::string::npos;
    if (end == std::string::npos) {
      text += cell[at];
      continue;
    }
    const std::string entity = cell.substr(at + 1, end - at - 1);
    // "#x…" is read as hexadecimal and "#…" as decimal, so "&#8364;" becomes 8364 and then three
    // UTF-8 bytes. Only the four names in `named` are known; map::at throws for any other name.
    if (entity[0] == '#')
      AppendUtf8(text, entity[1] == 'x' ? std::stoul(entity.substr(2), nullptr, 16) : std::stoul(entity.substr(1)));
    else
      text += named.at(entity);
    at = end;
  }
  return text;
}

// How a page shows the server's text of a value, in the kind's form.
Text Shown(const Kind& kind, const Text& source) {
  // A NULL source becomes an empty text, matching the empty cell a page shows.
  if (!source) return std::string();
  // Bytes are wrapped as an X'…' literal first and cut afterwards, so the prefix and quotes count
  // towards the 515 bytes.
  if (kind.form == Form::Binary) return ("X'" + *source + "'").substr(0, kShownBytes);
  if (kind.form != Form::Text) return source;
  // The text is cut first, then any multibyte sequence the cut split is dropped, then the rest is
  // trimmed.
  return TrimText(DropIncompleteTail(source->substr(0, kShownBytes)));
}

// A cell's text in the kind's form; NULL for an empty cell of a kind that has no empty values.
Text InForm(const Kind& kind, const std::string& cell) {
  // Text and binary cells are returned unchanged. An empty cell of any other kind gives an empty
  // text, which equals what Shown gives for a NULL source.
  if (kind.form == Form::Text || kind.form == Form::Binary) return cell;
  if (cell.empty()) return std::string();
  return valuekinds::InForm(kind.form, cell);
}

}  // namespace

void ExpectValueKindsPublished(const exporttest::Endpoint& e) {
  exporttest::TKindTexts texts(e);
  // Building the texts may already have recorded a failure, and there is nothing to publish then.
  if (testing::Test::HasFailure()) return;
  const std::vector<Kind>& kinds = texts.Kinds();
  const std::string folder = testenv::newTempPath("-pages");
  std::filesystem::create_directory(folder);
  TXFerHTMLData run(nullptr);
  // A rows-per-page value of -1 means one page, so every row lands in pLast.htm.
  ASSERT_TRUE(run.Run(PageTemplate(folder, e.dsn, e.user, e.password, texts.Select(), -1), nullptr)) << run.Failure();
  const std::vector<std::string> cells = RawCells(batchtest::ReadFile(folder + "/pLast.htm"));
  // Each row starts with one extra cell before the kind columns. With 3 kinds, width is 4, so row
  // 1, column 0 is cell 1·4+0+1 = 5.
  const std::size_t width = kinds.size() + 1;
  ASSERT_EQ(cells.size(), texts.Source().size() * width);
  for (std::size_t row = 0; row < texts.Source().size(); ++row)
    for (std::size_t c = 0; c < kinds.size(); ++c)
      texts.Compare(row, c, InForm(kinds[c], Unescaped(cells[row * width + c + 1])),
                    Shown(kinds[c], texts.Source()[row][c]));
  texts.ExpectEveryKindAsItsText();
  for (const auto& [select, refused] : texts.RefusedSelects()) {
    SCOPED_TRACE(refused.column);
    TXFerHTMLData refusedRun(nullptr);
    EXPECT_FALSE(refusedRun.Run(PageTemplate(folder, e.dsn, e.user, e.password, select, -1), nullptr));
    // "olumn " matches both "Column" and "column".
    EXPECT_NE(refusedRun.Failure().find("olumn " + refused.column + ": "), std::string::npos) << refusedRun.Failure();
    EXPECT_NE(refusedRun.Failure().find(refused.said), std::string::npos) << refusedRun.Failure();
  }
}

void ExpectCatalogKindsPublished(const exporttest::Endpoint& e) {
  const std::string path = e.Pick("SQLite", "PostgreSQL", "MariaDB") + " pages";
  for (const exporttest::CatalogKindTable& table : exporttest::CatalogKindTables(e)) {
    SCOPED_TRACE(table.type);
    const std::string folder = testenv::newTempPath("-pages");
    std::filesystem::create_directory(folder);
    TXFerHTMLData run(nullptr);
    // A refused table is accepted here, as long as the failure names column k.
    if (!run.Run(PageTemplate(folder, e.dsn, e.user, e.password, table.select, -1), nullptr)) {
      EXPECT_NE(run.Failure().find("olumn k: "), std::string::npos) << run.Failure();
      std::cout << "refused: " << path << ": " << table.type << "\n";
      continue;
    }
    const std::vector<std::string> cells = RawCells(batchtest::ReadFile(folder + "/pLast.htm"));
    // Each row has two cells, and the value is the second one.
    ASSERT_EQ(cells.size(), table.source.size() * 2);
    std::string differences;
    for (std::size_t row = 0; row < table.source.size(); ++row) {
      const Text written = exporttest::FieldInForm(table.kind, Unescaped(cells[row * 2 + 1]));
      const Text wanted = Shown(table.kind, table.source[row][0]);
      if (written != wanted)
        differences += "row " + std::to_string(row + 1) + ": \"" + written.value_or("NULL").substr(0, 80) +
                       "\" instead of \"" + wanted.value_or("NULL").substr(0, 80) + "\"\n";
    }
    EXPECT_EQ(differences, "");
    // The printed outcome is "changed" if any row differed, otherwise "its text" or "exact",
    // depending on the table.
    std::cout << (!differences.empty() ? "changed: " : table.itsText ? "its text: " : "exact: ") << path << ": "
              << table.type << "\n";
  }
}

}  // namespace htmltest
