#include "SourceValueKinds.h"

#include "DataHolder.h"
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

// What a run makes of a kind that does not arrive whole.
struct Outcome {
  enum class Is { Refused, Cut } is = Is::Refused;
  std::string said;          // the run's box holds it (Refused, Cut)
  std::size_t rowsKept = 0;  // Refused: the rows before the refused one, each whole
};

const char* const kBinaryRefused = "takes binary data, which an input source does not give";
const char* const kCut = "are cut to fit (a text column takes at most 1023 characters)";

// The kinds of `t`'s server that do not arrive whole from a source; the others must.
std::map<std::string, Outcome> KindsNotWhole(const Target& t, int sourceKind) {
  std::map<std::string, Outcome> outcomes = {{"bin", {Outcome::Is::Refused, kBinaryRefused}},
                                             {"txt", {Outcome::Is::Cut, kCut}}};
  // A source table is read a group of rows ahead: a value refused there keeps no row of its kind.
  if (sourceKind == kKindTable)
    for (const exporttest::TextRefusal& refused : exporttest::TextPathRefusals(ServerOf(t)))
      outcomes[refused.column] = {Outcome::Is::Refused, refused.said, 0};
  return outcomes;
}

struct KindRun {
  bool ok = false;
  std::vector<std::string> boxes;
  Rows copied;
};

// One kind from `source` (a table's column of the kind's name, or field 2 of a file's lines) into
// a table of its own with an id key.
KindRun RunKind(const Target& t, const Kind& kind, int sourceKind, const std::string& source, std::size_t rows) {
  ScriptedHost host;
  KindRun run;
  const valuekinds::Server server = ServerOf(t);
  static int runs = 0;
  const std::string copy = "kind_copy" + std::to_string(++runs);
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
    switch (o.is) {
      case Outcome::Is::Refused:
        EXPECT_FALSE(run.ok);
        EXPECT_TRUE(AnyHolds(run.boxes, o.said)) << Listed(run.boxes);
        wanted.resize(o.rowsKept);
        EXPECT_EQ(Listed(valuekinds::Differences({kind}, wanted, run.copied)), "");
        break;
      case Outcome::Is::Cut:
        EXPECT_TRUE(run.ok) << Listed(run.boxes);
        EXPECT_TRUE(AnyHolds(run.boxes, o.said)) << Listed(run.boxes);
        for (auto& row : wanted)
          if (row[0]) row[0] = LeftCharacters(*row[0], std::size_t(kMaxTextCharacters));
        EXPECT_EQ(Listed(valuekinds::Differences({kind}, wanted, run.copied)), "");
        break;
    }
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
  exporttest::Endpoint e;
  e.engine = t.engine == Engine::Sqlite     ? exporttest::Engine::Sqlite
             : t.engine == Engine::Postgres ? exporttest::Engine::Postgres
                                            : exporttest::Engine::Mariadb;
  e.dsn = t.dsn;
  e.user = t.user;
  e.password = t.password;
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
    const std::string differences = Listed(valuekinds::Differences({table.kind}, table.source, run.copied));
    EXPECT_EQ(differences, "");
    std::cout << (!differences.empty() ? "changed: " : table.itsText ? "its text: " : "exact: ") << path << ": "
              << table.type << "\n";
  }
}

}  // namespace testdatatest
