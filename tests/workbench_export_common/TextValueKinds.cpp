/*
 * Sends every value kind, and every type the server's catalog lists, through the text export, and
 * compares each written field with the server's own text of the value. DelimitedRows, FixedRows
 * and FixedRowsByWidth split the output back into rows of fields. Written predicts the field the
 * export should write from the source text: the bytes literal, trimming, blanks for line breaks
 * and the cut to the width. InForm and FieldInForm bring both sides into the kind's form before
 * comparing. ExpectValueKindsExported works through the fixed kinds of TKindTexts.
 * CatalogKindTables creates one table per catalog type, and ExpectCatalogKindsExported exports
 * each one, accepting a refusal that names column k and printing what became of each type.
 */
#include "TextValueKinds.h"

#include "Glob.h"
#include "TextExportChecks.h"
#include "CatalogKinds.h"
#include "Todbc.h"
#include "ValueKindChecks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

namespace exporttest {

namespace {

using valuekinds::Form;
using valuekinds::Kind;
using valuekinds::Text;

// The fields of a delimited export: each followed by ",", quoted where it holds a quote or a line
// break ("" for a quote inside), a row ending with CR LF.
std::vector<std::vector<std::string>> DelimitedRows(const std::string& text) {
  // The row list starts with one empty row, and each CR LF opens the next. The final CR LF leaves
  // an empty last row, which pop_back removes. A field is stored only at its trailing ",", so
  // every field of a row is stored before the row's CR LF.
  std::vector<std::vector<std::string>> rows(1);
  std::string field;
  for (std::size_t at = 0; at < text.size();) {
    // Inside quotes, a lone " ends the field and "" adds a single ", so "a""b" gives a"b. CR LF
    // inside quotes is kept as part of the field. The ++at after the loop steps past the closing
    // quote.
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
  // Each line is split at every "|". The widths are taken only from the first line, the titles,
  // and counted in characters, so multi-byte characters count once. A blank-only value trims to
  // "", because find_last_not_of gives npos and npos + 1 is 0.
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

// The fields of a fixed-length export with a separator after each value, read by the widths of
// its title line, trailing blanks taken off: a value may hold the separator.
std::vector<std::vector<std::string>> FixedRowsByWidth(const std::string& text, std::vector<std::size_t>& widths) {
  // The widths come from the title line through FixedRows, whose rows are discarded. Every line,
  // including the titles, is then cut by character count. Each step moves one byte and then past
  // any UTF-8 continuation bytes (10xxxxxx), and field = stop + 1 skips the separator.
  std::vector<std::vector<std::string>> rows;
  FixedRows(text.substr(0, text.find("\r\n") + 2), widths);
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find("\r\n", at);
    rows.emplace_back();
    std::size_t field = at;
    for (const std::size_t width : widths) {
      std::size_t stop = field;
      for (std::size_t characters = 0; stop < end && characters < width; ++characters)
        do ++stop; while (stop < end && (static_cast<unsigned char>(text[stop]) & 0xC0) == 0x80);
      const std::string value = text.substr(field, stop - field);
      rows.back().push_back(value.substr(0, value.find_last_not_of(' ') + 1));
      field = stop + 1;
    }
    at = end + 2;
  }
  return rows;
}

// How the export writes the server's text of a value, in the kind's form; `width` 0: delimited.
Text Written(const Kind& kind, const Text& source, std::size_t width) {
  // NULL is written as an empty field, matching nullFlag 0. In delimited mode (width 0), text that
  // would be quoted keeps its blanks, and other text is trimmed. In fixed mode, CR, LF and tab
  // become blanks, and only text and bytes are cut to the width.
  if (!source) return std::string();
  std::string text = kind.form == Form::Binary ? "X'" + *source + "'" : *source;
  if (width == 0) {
    const bool quoted = text.find_first_of("\"\r\n,") != std::string::npos;
    return kind.form == Form::Text && !quoted ? TrimText(text) : text;
  }
  std::replace_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n' || c == '\t'; }, ' ');
  return kind.form == Form::Text || kind.form == Form::Binary ? FirstCharacters(text, width) : text;
}

// Text, bytes and empty fields (NULL) are compared as written. Other kinds are parsed into their
// form, so differences in how a number is spelled do not count.
Text InForm(const Kind& kind, const std::string& field) {
  if (kind.form == Form::Text || kind.form == Form::Binary || field.empty()) return field;
  return valuekinds::InForm(kind.form, field);
}

}  // namespace

// A bit kind written as a bytes literal becomes its digits, four bits per hex digit, high bit
// first. The loop starts after X' and stops before the closing quote, so X'A1' gives "10100001".
Text FieldInForm(const Kind& kind, const std::string& field) {
  if (kind.form != Form::Bits || field.rfind("X'", 0) != 0) return InForm(kind, field);
  std::string bits;
  for (std::size_t at = 2; at + 1 < field.size(); ++at) {
    const int digit = std::stoi(field.substr(at, 1), nullptr, 16);
    for (int bit = 3; bit >= 0; --bit) bits += (digit >> bit) & 1 ? '1' : '0';
  }
  return valuekinds::InForm(Form::Bits, bits);
}

// Construction of TKindTexts may already have failed an expectation, and then nothing is left to
// compare. Each row's field 0 is id, so kind c is field c + 1 and its width is widths[c + 1].
// Matching "olumn " lets the refusal's name match whether or not it is capitalised.
void ExpectValueKindsExported(const Endpoint& e, bool fixed) {
  TKindTexts texts(e);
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

// Each listed type must have fixture values. Types whose fixture gives a noValue reason are
// skipped without a table. Tables are numbered by tables.size() + 1, so skipped or failed types
// use no number. A SQLite type ending in " blob" (after at least one other character) is compared
// as bytes.
std::vector<CatalogKindTable> CatalogKindTables(const Endpoint& e) {
  const valuekinds::Server server = ServerOf(e.engine);
  TDereviDB db(nullptr, e.user, e.password, e.dsn, true);
  EXPECT_TRUE(db.Connected);
  std::string error;
  const std::vector<std::string> types = valuekinds::CatalogTypes(db.hDbc, server, error);
  EXPECT_EQ(error, "");
  EXPECT_FALSE(types.empty());
  std::vector<CatalogKindTable> tables;
  for (const std::string& type : types) {
    const std::optional<valuekinds::CatalogKind> kind = valuekinds::FixtureKind(server, type);
    if (!kind) {
      ADD_FAILURE() << "the catalog lists the kind " << type << ", and the fixture has no values for it";
      continue;
    }
    if (!kind->noValue.empty()) continue;
    CatalogKindTable table{type, "cat_text_" + std::to_string(tables.size() + 1), valuekinds::AsKind(*kind, "k")};
    // SQLite's bytes kept in a column of any affinity are written as the literal of their bytes.
    const bool sqliteBytes = server == valuekinds::Server::Sqlite && type.size() > 5 && type.substr(type.size() - 5) == " blob";
    if (sqliteBytes) table.kind.form = Form::Binary;
    error = valuekinds::CreateValueKinds(db.hDbc, server, {table.kind}, table.name);
    if (!error.empty()) {
      ADD_FAILURE() << type << ": " << error;
      continue;
    }
    table.source = valuekinds::ReadAsText(db.hDbc, server, {table.kind}, error, table.name);
    EXPECT_EQ(error, "") << type;
    // SQLite's own text of a double has 15 significant digits, MariaDB's of a FLOAT 6: the text
    // the paths write, as the server's own.
    const bool approximate = table.kind.form == Form::Double || table.kind.form == Form::Single;
    // For SQLite doubles and MariaDB FLOATs, the source is re-read as the server's text and then
    // parsed into the form. itsText marks that the values are the server's text rather than exact
    // values.
    if (approximate && (server == valuekinds::Server::Sqlite ||
                        (server == valuekinds::Server::Mariadb && table.kind.form == Form::Single))) {
      valuekinds::Kind asText = table.kind;
      asText.form = Form::Text;
      const valuekinds::Rows texts = valuekinds::ReadAsText(db.hDbc, server, {asText}, error, table.name);
      // Bounded by both row counts, so a short text read cannot index past either list.
      for (std::size_t row = 0; row < texts.size() && row < table.source.size(); ++row)
        table.source[row][0] = valuekinds::InForm(table.kind.form, texts[row][0]);
      table.itsText = true;
    }
    table.select = "SELECT id, k FROM " + valuekinds::Quoted(server, table.name) + " ORDER BY id";
    tables.push_back(std::move(table));
  }
  return tables;
}

// Titles are on, so rows[0] holds the titles and row r of the source is rows[r + 1].
// FixedRowsByWidth is used because a catalog value may hold "|". All differing rows are collected
// into one string, so a single failure lists every row.
void ExpectCatalogKindsExported(const Endpoint& e, bool fixed) {
  const std::string path = e.Pick("SQLite", "PostgreSQL", "MariaDB") + (fixed ? " fixed-length" : " delimited") + " text export";
  for (const CatalogKindTable& table : CatalogKindTables(e)) {
    SCOPED_TRACE(table.type);
    const Kind& kind = table.kind;
    const TextRun run = RunTextExport(e, table.select, fixed ? "|" : ",", fixed, true, 0);
    if (!run.ok) {
      // Refused: by name, before the first row or at the row it names.
      const bool named = run.log.find("olumn k: ") != std::string::npos;
      EXPECT_TRUE(named) << run.log;
      std::cout << "refused: " << path << ": " << table.type << "\n";
      continue;
    }
    std::vector<std::size_t> widths;
    const std::vector<std::vector<std::string>> rows =
        fixed ? FixedRowsByWidth(run.output, widths) : DelimitedRows(run.output);
    ASSERT_EQ(rows.size(), table.source.size() + 1) << run.output;
    std::string differences;
    for (std::size_t row = 0; row < table.source.size(); ++row) {
      const Text written = FieldInForm(kind, rows[row + 1][1]);
      const Text wanted = Written(kind, table.source[row][0], fixed ? widths[1] : 0);
      if (written != wanted)
        differences += "row " + std::to_string(row + 1) + ": \"" + written.value_or("NULL") + "\" instead of \"" +
                       wanted.value_or("NULL") + "\"\n";
    }
    EXPECT_EQ(differences, "");
    std::cout << (!differences.empty() ? "changed: " : table.itsText ? "its text: " : "exact: ") << path << ": "
              << table.type << "\n";
  }
}

}  // namespace exporttest
