#include "SourceValueKinds.h"

#include "Glob.h"
#include "OdbcTestEnv.h"
#include "ScriptedHost.h"
#include "Todbc.h"
#include "TextValueKinds.h"
#include "ValueKindChecks.h"
#include "ValueKinds.h"

#include <fstream>
#include <iostream>
#include <map>

#include <gtest/gtest.h>

namespace testdatatest {

namespace {

using valuekinds::Form;
using valuekinds::Kind;
using valuekinds::Rows;
using valuekinds::Text;

valuekinds::Server ServerOf(const Target& t) {
  return t.engine == Engine::Sqlite     ? valuekinds::Server::Sqlite
         : t.engine == Engine::Postgres ? valuekinds::Server::Postgres
                                        : valuekinds::Server::Mariadb;
}

// What a run makes of a kind that does not arrive whole: it is refused.
struct Outcome {
  std::string said;          // the run's box holds it
  std::size_t rowsKept = 0;  // the rows before the refused one, each whole
};

const char* const kFileIntoBytes = "takes bytes, and an input file gives text, which is not its value";

// The kinds of `t`'s server that do not arrive whole from a source; the others must.
std::map<std::string, Outcome> KindsNotWhole(const Target& t, int sourceKind) {
  std::map<std::string, Outcome> outcomes;
  if (sourceKind == kKindTable) return outcomes;
  outcomes["bin"] = {kFileIntoBytes};
  // SQLite reads the text of a subnormal double as another double; rows before it are kept.
  if (t.engine == Engine::Sqlite) outcomes["dbl"] = {"is a subnormal double", 3};
  return outcomes;
}

struct KindRun {
  bool ok = false;
  std::vector<std::string> boxes;
  Rows copied;
  std::string copy;  // the table the run filled
};

// One kind from `source` (a table's column of the kind's name, or field 2 of a file's lines) into
// a table of its own with an id key.
KindRun RunKind(const Target& t, const Kind& kind, int sourceKind, const std::string& source, std::size_t rows) {
  ScriptedHost host;
  KindRun run;
  const valuekinds::Server server = ServerOf(t);
  static int runs = 0;
  const std::string copy = "kind_copy" + std::to_string(++runs);
  run.copy = copy;
  {
    TDereviDB db(t.user, t.password, t.dsn, "");
    EXPECT_EQ(valuekinds::CreateValueKindsTable(db.hDbc, server, {kind}, copy), "");
  }
  Generation g(t, copy, int(rows));
  TTDFieldInfo& id = g.Column("id");
  id.kind = kKindFormatted;
  id.isPrimaryKey = true;
  TTDFieldInfo& c = g.Column(kind.column);
  c.kind = std::uint8_t(sourceKind);
  c.sequentialRead = true;
  c.cacheSize = std::to_string(rows);
  c.tokenNumber = sourceKind == kKindTextFile ? "2" : "1";
  if (sourceKind == kKindTextFile) {
    c.fileName = source;
  } else {
    c.sourceTable = source;
    c.sourceField = kind.column;
  }
  run.ok = g.Run();
  run.boxes = host.BoxTexts();
  TDereviDB db(t.user, t.password, t.dsn, "");
  std::string error;
  run.copied = valuekinds::ReadAsText(db.hDbc, server, {kind}, error, copy);
  EXPECT_EQ(error, "");
  return run;
}

std::string Listed(const std::vector<std::string>& texts) {
  std::string listed;
  for (const std::string& text : texts) listed += text + "\n";
  return listed;
}

bool AnyHolds(const std::vector<std::string>& texts, const std::string& part) {
  return std::any_of(texts.begin(), texts.end(), [&](const std::string& text) { return text.find(part) != std::string::npos; });
}

// Each kind alone from its source: whole, or as KindsNotWhole says.
void ExpectEachKind(const Target& t, int sourceKind, const std::vector<Kind>& kinds, const Rows& expected,
                    const std::string& source) {
  const std::map<std::string, Outcome> notWhole = KindsNotWhole(t, sourceKind);
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    const Kind& kind = kinds[k];
    SCOPED_TRACE(kind.column + " " + kind.type);
    const KindRun run = RunKind(t, kind, sourceKind, source, expected.size());
    Rows wanted;
    for (const auto& row : expected) wanted.push_back({row[k]});
    const auto outcome = notWhole.find(kind.column);
    if (outcome == notWhole.end()) {
      EXPECT_TRUE(run.ok) << Listed(run.boxes);
      EXPECT_EQ(Listed(run.boxes), "");
      EXPECT_EQ(Listed(valuekinds::Differences({kind}, wanted, run.copied)), "");
      continue;
    }
    const Outcome& o = outcome->second;
    EXPECT_FALSE(run.ok);
    EXPECT_TRUE(AnyHolds(run.boxes, o.said)) << Listed(run.boxes);
    wanted.resize(o.rowsKept);
    EXPECT_EQ(Listed(valuekinds::Differences({kind}, wanted, run.copied)), "");
  }
}

// The kinds of the server in the table "value_kinds", and the server's text of them.
Rows CreateSource(const Target& t, const std::vector<Kind>& kinds) {
  TDereviDB db(t.user, t.password, t.dsn, "");
  EXPECT_EQ(valuekinds::CreateValueKinds(db.hDbc, ServerOf(t), kinds), "");
  std::string error;
  Rows source = valuekinds::ReadAsText(db.hDbc, ServerOf(t), kinds, error);
  EXPECT_EQ(error, "");
  return source;
}

// Whether a "|" line holds `value` as one field: no line feed and no "|", and not NULL.
bool FileHolds(const Text& value) {
  return value && value->find_first_of("\n|") == std::string::npos;
}

exporttest::Endpoint EndpointOf(const Target& t) {
  exporttest::Endpoint e;
  e.engine = t.engine == Engine::Sqlite     ? exporttest::Engine::Sqlite
             : t.engine == Engine::Postgres ? exporttest::Engine::Postgres
                                            : exporttest::Engine::Mariadb;
  e.dsn = t.dsn;
  e.user = t.user;
  e.password = t.password;
  return e;
}

Rows ReadTable(const Target& t, const Kind& kind, const std::string& table) {
  TDereviDB db(t.user, t.password, t.dsn, "");
  std::string error;
  Rows rows = valuekinds::ReadAsText(db.hDbc, ServerOf(t), {kind}, error, table);
  EXPECT_EQ(error, "");
  return rows;
}

// The values of a catalog kind's table in the kind's exact form.
valuekinds::Rows ExactSource(const Target& t, const exporttest::CatalogKindTable& table) {
  return table.itsText ? ReadTable(t, table.kind, table.name) : table.source;
}

// Whether a file's field holds `value` as the server's text of it: a "|" line holds no line feed
// and no "|", and its blank field is NULL where no text belongs.
bool FileFieldHolds(const Text& value) { return FileHolds(value) && !TrimText(*value).empty(); }

}  // namespace

void ExpectEveryValueKindFromATableWholeOrRefused(const Target& t) {
  const std::vector<Kind> kinds = valuekinds::KindsOf(ServerOf(t));
  const Rows source = CreateSource(t, kinds);
  ASSERT_FALSE(testing::Test::HasFailure());
  ExpectEachKind(t, kKindTable, kinds, source, valuekinds::kTable);
}

// A kind's values as field 2 of the file's lines, between a row number and an empty field, so
// that the line's trimmed ends are not the value's. A value no line holds (NULL, a line feed, a
// "|") is an empty field there, which a text column takes as '' and any other as NULL.
void ExpectEveryValueKindFromAFileWholeOrRefused(const Target& t) {
  const std::vector<Kind> kinds = valuekinds::KindsOf(ServerOf(t));
  const Rows source = CreateSource(t, kinds);
  ASSERT_FALSE(testing::Test::HasFailure());
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    Rows expected;
    const std::string path = testenv::newTempPath(".sdf");
    {
      std::ofstream file(path, std::ios::binary);
      for (std::size_t row = 0; row < source.size(); ++row) {
        const Text& value = source[row][k];
        const bool held = FileHolds(value);
        file << row + 1 << "|" << (held ? *value : std::string()) << "|\n";
        expected.push_back({held ? value : kinds[k].form == Form::Text ? Text("") : std::nullopt});
      }
    }
    ExpectEachKind(t, kKindTextFile, {kinds[k]}, expected, path);
  }
}

void ExpectKindsFromATable(const Target& t, const std::vector<SourceKindCase>& cases) {
  for (const SourceKindCase& c : cases) {
    SCOPED_TRACE(c.kind.column + " " + c.kind.type);
    const std::string source = "own_kind_source";
    {
      TDereviDB db(t.user, t.password, t.dsn, "");
      SQLHSTMT statement = SQL_NULL_HSTMT;
      SQLAllocHandle(SQL_HANDLE_STMT, db.hDbc, &statement);
      SQLExecDirect(statement, (SQLCHAR*)("DROP TABLE " + valuekinds::Quoted(ServerOf(t), source)).c_str(), SQL_NTS);
      SQLFreeHandle(SQL_HANDLE_STMT, statement);
    }
    const Rows expected = valuekinds::ExpectedText({c.kind});
    {
      TDereviDB db(t.user, t.password, t.dsn, "");
      ASSERT_EQ(valuekinds::CreateValueKinds(db.hDbc, ServerOf(t), {c.kind}, source), "");
      std::string error;
      ASSERT_EQ(Listed(valuekinds::Differences({c.kind}, expected, valuekinds::ReadAsText(db.hDbc, ServerOf(t), {c.kind}, error, source))), "")
          << "the source holds other values";
    }
    const KindRun run = RunKind(t, c.kind, kKindTable, source, expected.size());
    if (c.refusal.empty()) {
      EXPECT_TRUE(run.ok) << Listed(run.boxes);
      EXPECT_EQ(Listed(valuekinds::Differences({c.kind}, expected, run.copied)), "");
    } else {
      EXPECT_FALSE(run.ok);
      EXPECT_TRUE(AnyHolds(run.boxes, c.refusal)) << Listed(run.boxes);
      EXPECT_EQ(run.copied.size(), 0u);
    }
  }
}

void ExpectCatalogKindsFromATable(const Target& t) {
  const exporttest::Endpoint e = EndpointOf(t);
  const std::string path = e.Pick("SQLite", "PostgreSQL", "MariaDB") + " test data from a table";
  for (const exporttest::CatalogKindTable& table : exporttest::CatalogKindTables(e)) {
    SCOPED_TRACE(table.type);
    const KindRun run = RunKind(t, table.kind, kKindTable, table.name, table.source.size());
    if (!run.ok) {
      // Refused with its reason, the rows before the refused one kept whole.
      EXPECT_NE(Listed(run.boxes), "");
      valuekinds::Rows kept = table.source;
      kept.resize(std::min(kept.size(), run.copied.size()));
      EXPECT_EQ(Listed(valuekinds::Differences({table.kind}, kept, run.copied)), "");
      std::cout << "refused: " << path << ": " << table.type << " - " << Listed(run.boxes).substr(0, 160) << "\n";
      continue;
    }
    // Test data keeps a SQLite double whole where the text paths write the server's 15 digits.
    const bool exact = valuekinds::Differences({table.kind}, ExactSource(t, table), run.copied).empty();
    const std::string differences =
        exact ? std::string() : Listed(valuekinds::Differences({table.kind}, table.source, run.copied));
    EXPECT_EQ(differences, "");
    std::cout << (!differences.empty() ? "changed: " : exact ? "exact: " : "its text: ") << path << ": "
              << table.type << "\n";
  }
}

// Each catalog kind's values as the server's own text in a "|" file, field 2 of each line, into a
// column of the kind: each arrives as that text read back, or the run refuses it by name with the
// rows before it whole. "exact" where the values are the source's too, "its text" where only their
// texts are (a text that rounds the value, MariaDB's of a FLOAT).
void ExpectCatalogKindsFromAFile(const Target& t) {
  const exporttest::Endpoint e = EndpointOf(t);
  const std::string path = e.Pick("SQLite", "PostgreSQL", "MariaDB") + " test data from a \"|\" file";
  for (const exporttest::CatalogKindTable& table : exporttest::CatalogKindTables(e)) {
    SCOPED_TRACE(table.type);
    Kind asText = table.kind;
    asText.form = Form::Text;
    std::string noText;
    Rows texts;
    {
      TDereviDB db(t.user, t.password, t.dsn, "");
      texts = valuekinds::ReadAsText(db.hDbc, ServerOf(t), {asText}, noText, table.name);
    }
    if (!noText.empty()) {
      // MariaDB casts no geometry to text.
      std::cout << "no value: " << path << ": " << table.type << " - the server gives no text of it: "
                << noText.substr(0, 120) << "\n";
      continue;
    }
    const Rows values = ReadTable(t, table.kind, table.name);
    Rows heldTexts, heldValues;
    const std::string file = testenv::newTempPath(".sdf");
    {
      std::ofstream out(file, std::ios::binary);
      for (std::size_t row = 0; row < texts.size() && row < values.size(); ++row) {
        if (!FileFieldHolds(texts[row][0])) continue;
        heldTexts.push_back(texts[row]);
        heldValues.push_back(values[row]);
        out << heldTexts.size() << "|" << *texts[row][0] << "|\n";
      }
    }
    if (heldTexts.empty()) {
      std::cout << "no value: " << path << ": " << table.type << " - no value has a text a \"|\" line holds\n";
      continue;
    }
    const KindRun run = RunKind(t, asText, kKindTextFile, file, heldTexts.size());
    Rows kept = heldTexts;
    kept.resize(std::min(kept.size(), run.copied.size()));
    EXPECT_EQ(Listed(valuekinds::Differences({asText}, kept, run.copied)), "");
    if (!run.ok) {
      // Refused by name: the column, or the value at its row.
      EXPECT_TRUE(AnyHolds(run.boxes, " k ") || AnyHolds(run.boxes, "row ")) << Listed(run.boxes);
      std::cout << "refused: " << path << ": " << table.type << " - " << Listed(run.boxes).substr(0, 160) << "\n";
      continue;
    }
    EXPECT_EQ(run.copied.size(), heldTexts.size());
    const bool exact = valuekinds::Differences({table.kind}, heldValues, ReadTable(t, table.kind, run.copy)).empty();
    std::cout << (exact ? "exact: " : "its text: ") << path << ": " << table.type << "\n";
  }
}

}  // namespace testdatatest
