/*
 * Checks, for one Target whose engine is SQLite, PostgreSQL or MariaDB, that a Generation writes
 * each kind of column value and that the server reads it back as expected. Each check makes its
 * own tables through Target::Shell and sets the TTDFieldInfo of each column, mostly through
 * ReadInOrder and KeySequence. It then runs the generation and compares the server's rows, plus
 * the message-box texts caught by a ScriptedHost that the check or case creates first. Engine
 * differences are handled where they arise: byte comparison, concatenation syntax, boolean text
 * and SQLite keeping values other servers refuse. A refused value stops the run, and the checks
 * assert that the rows before it stay.
 */
#include "ValueChecks.h"

#include "Glob.h"
#include "OdbcTestEnv.h"
#include "ScriptedHost.h"

#include <QDateTime>
#include <QRegularExpression>

#include <fstream>

#include <gtest/gtest.h>

namespace testdatatest {

namespace {

// Texts whose UTF-8 holds the byte A4 in every place it can: each two-byte lead that pairs with
// it, three- and four-byte characters, and the character spelled C2 A4 three times.
std::vector<std::string> TextsHoldingA4() {
  std::vector<std::string> texts;
  // Thirty leads, 0xC2 through 0xDF, each set between "B" and "r", so with the four texts below
  // the vector holds 34 texts.
  for (int lead = 0xC2; lead <= 0xDF; ++lead) texts.push_back(std::string("B") + char(lead) + "\xA4r");
  texts.push_back("\xE3\x84\xA4 three");      // U+3124
  texts.push_back("\xEA\x92\xA4\xEA\x92\xA4");  // U+A4A4 twice
  texts.push_back("\xF0\x9F\xA4\xA4 four");   // U+1F924
  texts.push_back("\xC2\xA4\xC2\xA4\xC2\xA4");
  return texts;
}

// `expression` compared by its bytes.
std::string Bytes(const Target& t, const std::string& expression) {
  // On MariaDB a text comparison follows the collation, which can call different byte sequences
  // equal, so both sides are cast to BINARY; the other engines compare the expression unchanged.
  return t.engine == Engine::Maria ? "CAST(" + expression + " AS BINARY)" : expression;
}

// Byte-exact equality of two texts, or both NULL.
std::string SameOrBothNull(const Target& t, const std::string& a, const std::string& b) {
  const std::string equal = Bytes(t, a) + " = " + Bytes(t, b);
  // A plain "=" yields NULL when either side is NULL, so the second branch lets a NULL copied as
  // NULL count as a match, while a NULL on one side only still fails.
  return "(" + equal + " OR (" + a + " IS NULL AND " + b + " IS NULL))";
}

std::string Concat(const Target& t, const std::string& a, const std::string& b) {
  // MariaDB reads "||" as logical OR by default, so it gets CONCAT; SQLite and PostgreSQL use the
  // standard operator.
  return t.engine == Engine::Maria ? "CONCAT(" + a + ", " + b + ")" : a + " || " + b;
}

// Sets a column to take its values one after another from a source, either a text file of
// "|"-separated lines or a table column, caching `rows` values; for a file, `field` is the field
// number within each line.
void ReadInOrder(TTDFieldInfo& c, int kind, const std::string& source, const std::string& field, int rows) {
  c.kind = std::uint8_t(kind);
  c.sequentialRead = true;
  c.cacheSize = std::to_string(rows);
  // A table column keeps the wizard's token number "1": its settings are read only when all three
  // numbers are whole.
  c.tokenNumber = kind == kKindTextFile ? field : "1";
  if (kind == kKindTextFile) {
    c.fileName = source;
  } else {
    c.sourceTable = source;
    c.sourceField = field;
  }
}

// Makes the column a formatted primary key; callers then set sequenceStart, increment, format or
// recordsPerDay as each check needs.
void KeySequence(TTDFieldInfo& c) {
  c.kind = kKindFormatted;
  c.isPrimaryKey = true;
}

// Midnight of the given day, in the DateTimeToCommaText form that the range and sequence-start
// fields take.
std::string CommaText(int year, int month, int day) {
  return DateTimeToCommaText(QDateTime(QDate(year, month, day), QTime(0, 0)));
}

}  // namespace

void ExpectSourcesCopiedWhole(const Target& t) {
  ScriptedHost host;
  const std::vector<std::string> texts = TextsHoldingA4();
  // With 34 texts there are 36 rows: rows 35 and 36 have a NULL name, and rows/3 = 12 rows (i = 3,
  // 6, …, 36) have a NULL number.
  const int rows = int(texts.size()) + 2;
  // Row i holds text i; the last two rows hold NULLs of either column; every third number is NULL.
  std::string inserts;
  std::string file;
  for (int i = 1; i <= rows; ++i) {
    const std::string text = i <= int(texts.size()) ? "'" + texts[std::size_t(i - 1)] + "'" : "NULL";
    const std::string number = i % 3 == 0 ? "NULL" : std::to_string(i * 11);
    inserts += "INSERT INTO src VALUES (" + std::to_string(i) + ", " + text + ", " + number + ");";
    // Only text rows get a file line, "i|text|xtext", so field 2 is the text and field 3 the text
    // behind an "x"; rows 35 and 36 find no line and must read back NULL, like their source names.
    if (i <= int(texts.size())) file += std::to_string(i) + "|" + texts[std::size_t(i - 1)] + "|x" +
                                        texts[std::size_t(i - 1)] + "\n";
  }
  t.Shell("CREATE TABLE src (id INTEGER PRIMARY KEY, name VARCHAR(40), n INTEGER);" + inserts +
          "CREATE TABLE copies (id INTEGER PRIMARY KEY, name VARCHAR(40), n INTEGER, line VARCHAR(40), "
          "token VARCHAR(40))");
  const std::string path = testenv::newTempPath(".sdf");
  // Binary mode writes the bytes unchanged, with "\n" line ends on every platform.
  std::ofstream(path, std::ios::binary) << file;
  Generation g(t, "copies", rows);
  KeySequence(g.Column("id"));
  ReadInOrder(g.Column("name"), kKindTable, "src", "name", rows);
  ReadInOrder(g.Column("n"), kKindTable, "src", "n", rows);
  // Fields 2 and 3 pick each line's text and its x-prefixed copy; field 1, the number, is not
  // read.
  ReadInOrder(g.Column("line"), kKindTextFile, path, "2", rows);
  ReadInOrder(g.Column("token"), kKindTextFile, path, "3", rows);
  g.options.useTransaction = true;
  ASSERT_TRUE(g.Run()) << testing::PrintToString(host.BoxTexts());
  // A run that succeeds must also have shown no box; on failure the caught texts are printed.
  EXPECT_TRUE(host.BoxTexts().empty()) << testing::PrintToString(host.BoxTexts());

  // Every value byte for byte, NULL as NULL; the file's values in their lines.
  EXPECT_EQ(t.Count("FROM copies c JOIN src s ON s.id = c.id WHERE " + SameOrBothNull(t, "c.name", "s.name") +
                    " AND " + SameOrBothNull(t, "c.n", "s.n")),
            rows);
  EXPECT_EQ(t.Count("FROM copies WHERE n IS NULL"), rows / 3);
  EXPECT_EQ(t.Count("FROM copies c JOIN src s ON s.id = c.id WHERE " + SameOrBothNull(t, "c.line", "s.name") +
                    " AND " + SameOrBothNull(t, "c.token", Concat(t, "'x'", "s.name"))),
            rows);
  std::string expected;
  for (const std::string& text : texts) expected += text + "\n";
  // Comparing the shell output also checks order: the non-NULL lines, sorted by id, must be the
  // texts in file order.
  EXPECT_EQ(t.Shell("SELECT line FROM copies WHERE line IS NOT NULL ORDER BY id"), expected);
}

void ExpectASourceWithoutAValueStopsANotNullColumn(const Target& t) {
  ScriptedHost host;
  const std::string path = testenv::newTempPath(".sdf");
  // Two lines for five rows into a NOT NULL column: row 3 finds no value, the run fails with one
  // box naming the file, column and row, and rows 1 and 2 stay written.
  std::ofstream(path, std::ios::binary) << "one\ntwo\n";
  t.Shell("CREATE TABLE strict (id INTEGER PRIMARY KEY, k VARCHAR(10) NOT NULL)");
  Generation g(t, "strict", 5);
  KeySequence(g.Column("id"));
  ReadInOrder(g.Column("k"), kKindTextFile, path, "1", 1000);
  EXPECT_FALSE(g.Run());
  EXPECT_EQ(host.BoxTexts(), std::vector<std::string>{"The input source " + path +
                                                      " has no value for the column k in row 3, and the "
                                                      "column takes no NULL."});
  EXPECT_EQ(t.Shell("SELECT id, k FROM strict ORDER BY id"), "1|one\n2|two\n");
}

void ExpectSourceValuesWholeOrRefusedByTheirColumn(const Target& t) {
  // Each value between two others into a VARCHAR(10): one of that many characters fits, counted in
  // characters; a longer one stops the run before its row where the column holds no more (blanks
  // beyond the size too, which a server would drop without an error), the row before it whole.
  // SQLite keeps a text longer than its column declares, whole.
  const struct {
    const char* name;
    std::string value;
    bool fits;
  } cases[] = {
      {"ten characters of two bytes", "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\xA4\xC3\xB6\xC3\xBC\xC3\xA4\xC3\xB6\xC3\xBC\xC3\xA4", true},
      {"3000 characters", std::string(3000, 'w'), false},
      {"blanks beyond the size", "0123456789  ", false},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedHost host;
    const std::vector<std::string> lines = {"short", c.value, "after"};
    const std::string path = testenv::newTempPath(".sdf");
    {
      std::ofstream file(path, std::ios::binary);
      // The bar after each value makes field 1 the whole value, so the trailing blanks of the
      // third case stay part of it.
      for (const std::string& line : lines) file << line << "|\n";
    }
    // The counter `n` is shared with the moments loop below, so every case gets a table name not
    // used before.
    const std::string table = "sized" + std::to_string(++n);
    t.Shell("CREATE TABLE " + table + " (id INTEGER PRIMARY KEY, v VARCHAR(10))");
    Generation g(t, table, int(lines.size()));
    KeySequence(g.Column("id"));
    ReadInOrder(g.Column("v"), kKindTextFile, path, "1", 1000);
    // SQLite does not enforce a VARCHAR length, so every case is whole there.
    const bool whole = c.fits || t.engine == Engine::Sqlite;
    EXPECT_EQ(g.Run(), whole) << testing::PrintToString(host.BoxTexts());
    std::string expected;
    // When refused, only row 1 ("short") remains: the run stops before row 2, so "after" is never
    // written.
    for (std::size_t i = 0; i < (whole ? lines.size() : 1); ++i) expected += std::to_string(i + 1) + "|" + lines[i] + "\n";
    EXPECT_EQ(t.Shell("SELECT id, v FROM " + table + " ORDER BY id"), expected);
    // The box shows at most 80 characters; the 3000-character case shows 80 "w" and the suffix,
    // which names that case's length.
    const std::string shown = c.value.size() > 80 ? c.value.substr(0, 80) + "... (3000 characters)" : c.value;
    EXPECT_EQ(host.BoxTexts(), whole ? std::vector<std::string>{}
                                     : std::vector<std::string>{"The value " + shown + " of the input source " + path +
                                                                " for the column v in row 2 is longer than the column's "
                                                                "10 characters; the run stops."});
  }
  // A date or time from a file whose column would keep it changed without an error: a time of day
  // into a date, more fraction digits of a second than the column keeps (fraction zeros and
  // midnight change nothing). SQLite keeps the text.
  const struct {
    const char* type;  // the column's, on SQLite, PostgreSQL and MariaDB
    std::string value;
    bool fits;
  } moments[] = {
      {"DATE|DATE|DATE", "2024-02-29 00:00:00", true},
      {"DATE|DATE|DATE", "2024-02-29 13:45:10", false},
      {"TIMESTAMP|TIMESTAMP(0)|DATETIME", "2024-02-29 13:45:10.000", true},
      {"TIMESTAMP|TIMESTAMP(0)|DATETIME", "2024-02-29 13:45:10.5", false},
      {"TIMESTAMP|TIMESTAMP(3)|DATETIME(3)", "2024-02-29 13:45:10.1239", false},
      {"TIME|TIME(2)|TIME(2)", "13:45:10.25", true},
      {"TIME|TIME(2)|TIME(2)", "13:45:10.251", false},
      // PostgreSQL's driver reports these as text; "-": the server has no such type.
      {"-|TIMETZ(2)|-", "13:45:10.25+05:30", true},
      {"-|TIMETZ(2)|-", "13:45:10.251+05:30", false},
      {"-|TIMETZ(0)|-", "12:34:56.5-03", false},
      {"-|TIMETZ(6)|-", "12:34:56.789012+05:30", true},
      {"-|INTERVAL(2)|-", "3 days 04:05:06.789", false},
  };
  for (const auto& m : moments) {
    SCOPED_TRACE(m.value + " " + m.type);
    // The type text splits at "|" into the SQLite, PostgreSQL and MariaDB types;
    // "TIMESTAMP|TIMESTAMP(3)|DATETIME(3)" on MariaDB gives "DATETIME(3)", and a "-" skips the
    // case on that engine.
    const std::string type = QString::fromLatin1(m.type).split('|')[t.engine == Engine::Sqlite ? 0 : t.engine == Engine::Postgres ? 1 : 2].toStdString();
    if (type == "-") continue;
    ScriptedHost host;
    const std::string path = testenv::newTempPath(".sdf");
    std::ofstream(path, std::ios::binary) << m.value << "\n";
    const std::string table = "moment" + std::to_string(++n);
    t.Shell("CREATE TABLE " + table + " (id INTEGER PRIMARY KEY, v " + type + ")");
    Generation g(t, table, 1);
    KeySequence(g.Column("id"));
    ReadInOrder(g.Column("v"), kKindTextFile, path, "1", 1000);
    const bool whole = m.fits || t.engine == Engine::Sqlite;
    EXPECT_EQ(g.Run(), whole) << testing::PrintToString(host.BoxTexts());
    // A refused value leaves the one-row table empty.
    EXPECT_EQ(t.Count("FROM " + table), whole ? 1 : 0);
    if (!whole) {
      ASSERT_EQ(host.BoxTexts().size(), 1u) << testing::PrintToString(host.BoxTexts());
      // rfind(prefix, 0) == 0 is a starts-with test: the rest of the message differs by type, so
      // only the opening that names the value, source, column and row is fixed.
      EXPECT_EQ(host.BoxTexts()[0].rfind("The value " + m.value + " of the input source " + path + " for the column v in row 1 ", 0), 0u)
          << host.BoxTexts()[0];
    } else if (t.engine == Engine::Sqlite) {
      // SQLite stores the file's text exactly as written.
      EXPECT_EQ(t.Scalar("SELECT v FROM " + table), m.value);
    }
  }
  // A value the server refuses for another reason: the run's box names the row, each value from a
  // source by its column, and the server's reason. SQLite keeps a text in an INTEGER column.
  {
    ScriptedHost host;
    const std::string path = testenv::newTempPath(".sdf");
    // Row 1 holds a valid number; row 2 puts "seven" into the INTEGER column n.
    std::ofstream(path, std::ios::binary) << "7|short\nseven|after\n";
    t.Shell("CREATE TABLE counted_texts (id INTEGER PRIMARY KEY, n INTEGER, v VARCHAR(10))");
    Generation g(t, "counted_texts", 2);
    KeySequence(g.Column("id"));
    ReadInOrder(g.Column("n"), kKindTextFile, path, "1", 1000);
    ReadInOrder(g.Column("v"), kKindTextFile, path, "2", 1000);
    const bool holds = t.engine == Engine::Sqlite;
    EXPECT_EQ(g.Run(), holds) << testing::PrintToString(host.BoxTexts());
    // A refusing server keeps only row 1, which was written before row 2 failed.
    EXPECT_EQ(t.Shell("SELECT id, n, v FROM counted_texts ORDER BY id"), holds ? "1|7|short\n2|seven|after\n" : "1|7|short\n");
    if (!holds) {
      ASSERT_EQ(host.BoxTexts().size(), 1u) << testing::PrintToString(host.BoxTexts());
      const std::string box = host.BoxTexts()[0];
      // Only the opening is fixed; the server's own reason follows it, and that reason must carry
      // the ODBC "SQL Error State:" text.
      EXPECT_EQ(box.rfind("The server refused row 2, whose values from input sources are n = seven, v = after; the run "
                          "stops. The server's reason:\n",
                          0),
                0u)
          << box;
      EXPECT_NE(box.find("SQL Error State:"), std::string::npos) << box;
    }
  }
  // A source table's text longer than any buffer, whole (MariaDB's TEXT holds 65,535 bytes).
  {
    ScriptedHost host;
    // 15,000 repeats of "x" and a two-byte character make 45,000 bytes. SQLite has no repeat():
    // hex(zeroblob(15000)) gives 30,000 "0" characters, whose 15,000 "00" pairs replace() turns
    // into that pair.
    const std::string repeated = t.engine == Engine::Sqlite ? "replace(hex(zeroblob(15000)), '00', 'x\xC3\xA4')"
                                                            : "repeat('x\xC3\xA4', 15000)";
    t.Shell("CREATE TABLE long_source (v TEXT); INSERT INTO long_source VALUES (" + repeated +
            "); CREATE TABLE long_copy (id INTEGER PRIMARY KEY, v TEXT)");
    Generation g(t, "long_copy", 1);
    KeySequence(g.Column("id"));
    ReadInOrder(g.Column("v"), kKindTable, "long_source", "v", 1);
    ASSERT_TRUE(g.Run()) << testing::PrintToString(host.BoxTexts());
    EXPECT_EQ(host.BoxTexts(), std::vector<std::string>{});
    std::string wanted;
    // The expected text is built the same way, so any cut in a buffer shows as a shorter result.
    for (int i = 0; i < 15000; ++i) wanted += "x\xC3\xA4";
    EXPECT_EQ(t.Scalar("SELECT v FROM long_copy"), wanted);
  }
}

void ExpectDatesTimesAndTimestampsWhole(const Target& t) {
  ScriptedHost host;
  t.Shell("CREATE TABLE moments (id INTEGER PRIMARY KEY, day DATE, clock TIME, at " + t.Type("stamp") +
          ", keyed " + t.Type("stamp") + ")");
  Generation g(t, "moments", 200);
  KeySequence(g.Column("id"));
  // Random values always draw a time of day; the date column must still take a date.
  TTDFieldInfo& keyed = g.Column("keyed");
  KeySequence(keyed);
  // With 50 rows a day the key steps 86,400 / 50 = 1,728 seconds. Index 51 is 51 × 1,728 = 88,128
  // s = one day and 1,728 s, giving 1999-03-08 00:28:48.
  keyed.sequenceStart = CommaText(1999, 3, 7);
  keyed.recordsPerDay = "50";
  ASSERT_TRUE(g.Run()) << testing::PrintToString(host.BoxTexts());
  EXPECT_EQ(t.Count("FROM moments"), 200);
  // Fifty rows a day step by 28 minutes 48 seconds, seconds included.
  const std::vector<std::string> stamps =
      Lines(t.Shell("SELECT substr(" + t.AsText("keyed") + ", 1, 19) FROM moments ORDER BY id"));
  ASSERT_EQ(stamps.size(), 200u);
  EXPECT_EQ(std::vector<std::string>(stamps.begin(), stamps.begin() + 3),
            (std::vector<std::string>{"1999-03-07 00:00:00", "1999-03-07 00:28:48", "1999-03-07 00:57:36"}));
  EXPECT_EQ(stamps[51], "1999-03-08 00:28:48");
  EXPECT_EQ(t.Scalar("SELECT count(DISTINCT keyed) FROM moments"), "200");
  // A date's text is 10 characters ("YYYY-MM-DD") and a time's is 8 ("hh:mm:ss"), so any longer
  // value would carry a part the column should not hold.
  EXPECT_EQ(t.Count("FROM moments WHERE length(" + t.AsText("day") + ") <> 10"), 0);
  EXPECT_EQ(t.Count("FROM moments WHERE length(" + t.AsText("clock") + ") <> 8"), 0);
  // Characters 7–8 of a time and 18–19 of a timestamp are the seconds; more than 150 of 200 rows
  // having non-zero seconds shows the seconds are generated rather than dropped.
  EXPECT_GT(t.Count("FROM moments WHERE substr(" + t.AsText("clock") + ", 7, 2) <> '00'"), 150);
  EXPECT_GT(t.Count("FROM moments WHERE substr(" + t.AsText("at") + ", 18, 2) <> '00'"), 150);
}

void ExpectTextColumnsFilledAndSourceTextsWhole(const Target& t) {
  ScriptedHost host;
  const std::string path = testenv::newTempPath(".sdf");
  // Longer than generated texts, and in bytes than a character column's buffer.
  std::string longLine;
  // 2,500 repeats of three bytes make 7,500 bytes but 5,000 characters.
  for (int i = 0; i < 2500; ++i) longLine += "x\xC3\xA4";
  std::ofstream(path, std::ios::binary) << longLine << "\nshort\n";
  t.Shell("CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT, copied TEXT)");
  Generation g(t, "notes", 300);
  KeySequence(g.Column("id"));
  ReadInOrder(g.Column("copied"), kKindTextFile, path, "1", 1000);
  ASSERT_TRUE(g.Run()) << testing::PrintToString(host.BoxTexts());
  EXPECT_EQ(host.BoxTexts(), std::vector<std::string>{});
  // Random texts of 5 % to 99 % of the column's size: never empty.
  EXPECT_EQ(t.Count("FROM notes WHERE body IS NULL OR length(body) < 1"), 0);
  EXPECT_GT(std::stoi(t.Scalar("SELECT max(length(body)) FROM notes")), 500);
  // Row 2 gets the second line, so the long first line did not spill into the next value.
  EXPECT_EQ(t.Scalar("SELECT copied FROM notes WHERE id = 2"), "short");
  EXPECT_EQ(t.Scalar("SELECT copied FROM notes WHERE id = 1"), longLine);
}

void ExpectUniqueMasksWithLiteralsStayUnique(const Target& t) {
  ScriptedHost host;
  t.Shell("CREATE TABLE codes (id INTEGER PRIMARY KEY, code VARCHAR(5) UNIQUE, tag VARCHAR(5) UNIQUE, "
          "mark VARCHAR(8) UNIQUE)");
  Generation g(t, "codes", 99);
  KeySequence(g.Column("id"));
  struct Mask {
    const char* column;
    const char* format;
    const char* start;
  } masks[] = {{"code", "\\A##", "A00"}, {"tag", "$\\-#", "A-9"}, {"mark", "\\\xC3\x84-\\###", "\xC3\x84-#00"}};
  for (const Mask& m : masks) {
    TTDFieldInfo& c = g.Column(m.column);
    KeySequence(c);
    // numericKey false makes the key a text counted through its mask rather than a number.
    c.numericKey = false;
    c.format = m.format;
    c.sequenceStart = m.start;
  }
  ASSERT_TRUE(g.Run()) << testing::PrintToString(host.BoxTexts());
  // The first value is one past the start, so code's two digit places run exactly A01 to A99 over
  // 99 rows without wrapping.
  EXPECT_EQ(t.Shell("SELECT count(DISTINCT code), min(code), max(code), count(DISTINCT tag), "
                    "count(DISTINCT mark) FROM codes"),
            "99|A01|A99|99|99\n");
  EXPECT_EQ(t.Shell("SELECT tag, mark FROM codes WHERE id <= 2 ORDER BY id"),
            "B-0|\xC3\x84-#01\nB-1|\xC3\x84-#02\n");
}

void ExpectBooleansOfTheServerType(const Target& t) {
  ScriptedHost host;
  t.Shell("CREATE TABLE flags (id INTEGER PRIMARY KEY, flag BOOLEAN, fixed BOOLEAN)");
  Generation g(t, "flags", 200);
  KeySequence(g.Column("id"));
  // Set as a bit where the server has booleans, as the number 1 where a boolean is a one-byte
  // integer (MariaDB).
  TTDFieldInfo& fixed = g.Column("fixed");
  fixed.kind = kKindFormatted;
  fixed.bitOn = true;
  // A range from 1 to 1 makes every value of "fixed" true.
  fixed.rangeFrom = fixed.rangeTo = "1";
  ASSERT_TRUE(g.Run()) << testing::PrintToString(host.BoxTexts());
  EXPECT_EQ(t.Count("FROM flags WHERE flag IS NULL"), 0);
  EXPECT_EQ(t.Count("FROM flags WHERE " + t.IsTrue("fixed")), 200);
  if (t.engine == Engine::Maria) {
    // On MariaDB BOOLEAN is a one-byte integer, so random flags spread over 0–127 with more than
    // 50 distinct values instead of landing near half true.
    EXPECT_EQ(t.Shell("SELECT min(flag) >= 0, max(flag) <= 127, count(DISTINCT flag) > 50 FROM flags"), "1|1|1\n");
    return;
  }
  const long set = t.Count("FROM flags WHERE " + t.IsTrue("flag"));
  // Elsewhere about half of 200 random flags should be true; 60 to 140 allows for chance.
  EXPECT_GT(set, 60);
  EXPECT_LT(set, 140);
}

void ExpectRowCountsOfDigitsOnly(const Target& t) {
  t.Shell("CREATE TABLE counted (id INTEGER PRIMARY KEY)");
  struct Case {
    const char* text;
    long rows;  // -1: refused
  } cases[] = {{" 20 ", 20}, {"7", 7}, {"1,000,000", -1}, {"1e3", -1}, {"-5", -1}, {"", -1},
               {"99999999999", -1}, {"1 2", -1}};
  long total = 0;
  for (const Case& c : cases) {
    ScriptedHost host;
    // The 0 rows here is replaced by the rowCount text set below.
    Generation g(t, "counted", 0);
    KeySequence(g.Column("id"));
    // Each case starts its keys after the rows kept so far, so accepted runs never collide on id.
    g.Column("id").sequenceStart = std::to_string(total + 1);
    g.options.rowCount = c.text;
    EXPECT_EQ(g.Run(), c.rows >= 0) << c.text;
    if (c.rows >= 0) {
      total += c.rows;
      EXPECT_TRUE(host.BoxTexts().empty()) << c.text;
      EXPECT_EQ(g.window.codes[g.window.codes.size() - 2], "1:" + std::to_string(c.rows)) << c.text;
    } else {
      EXPECT_EQ(host.BoxTexts(), std::vector<std::string>{"The number of records to generate, \"" +
                                                          std::string(c.text) +
                                                          "\", is not a whole number: write it with "
                                                          "digits only, for example 1000."});
    }
    // Refused counts write nothing: the table holds 20 after the first case and 27 from the second
    // on.
    EXPECT_EQ(t.Count("FROM counted"), total) << c.text;
  }
}

void ExpectASequenceAtItsLimitStopsTheRun(const Target& t) {
  ScriptedHost host;
  t.Shell("CREATE TABLE big (id VARCHAR(20) PRIMARY KEY)");
  Generation g(t, "big", 5);
  TTDFieldInfo& id = g.Column("id");
  KeySequence(id);
  // Against this VARCHAR key the first value written is one past the start, so only …806 and …807
  // fit below 2^63 − 1 before the run stops with those two rows kept.
  id.sequenceStart = id.rangeFrom = "9223372036854775805";
  EXPECT_FALSE(g.Run());
  EXPECT_EQ(host.BoxTexts(), std::vector<std::string>{
                                 "The sequence of the column id has reached the limit of a 64-bit integer; "
                                 "the run stops instead of repeating values."});
  EXPECT_EQ(t.Shell("SELECT id FROM big ORDER BY id"), "9223372036854775806\n9223372036854775807\n");
}

// A number key's start and increment beyond 32 bits, up to the 64-bit limit where the run stops.
void ExpectNumberSequencesOfSixtyFourBits(const Target& t) {
  const struct {
    const char* start;
    const char* increment;
    int rows;
    const char* ids;  // what the run writes
    bool atLimit;
  } cases[] = {
      {"5000000000", "1", 3, "5000000000\n5000000001\n5000000002\n", false},
      {" 1 ", "3000000000", 3, "3000000000\n6000000000\n9000000000\n", false},
      {"-9223372036854775807", "1", 2, "-9223372036854775807\n-9223372036854775806\n", false},
      {"9223372036854775805", "1", 10000, "9223372036854775805\n9223372036854775806\n9223372036854775807\n", true},
  };
  int table = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    ScriptedHost host;
    const std::string name = "seq" + std::to_string(++table);
    // BIGINT holds every value of these cases.
    t.Shell("CREATE TABLE " + name + " (id BIGINT PRIMARY KEY)");
    Generation g(t, name, c.rows);
    TTDFieldInfo& id = g.Column("id");
    KeySequence(id);
    id.sequenceStart = id.rangeFrom = c.start;
    id.increment = c.increment;
    EXPECT_EQ(g.Run(), !c.atLimit);
    EXPECT_EQ(t.Shell("SELECT id FROM " + name + " ORDER BY id"), c.ids);
    if (c.atLimit) {
      EXPECT_EQ(host.BoxTexts(), std::vector<std::string>{
                                     "The sequence of the column id has reached the limit of a 64-bit "
                                     "integer; the run stops instead of repeating values."});
    } else {
      EXPECT_TRUE(host.BoxTexts().empty()) << testing::PrintToString(host.BoxTexts());
    }
  }
}

void ExpectEveryKindOverManyRows(const Target& t, int rows) {
  ScriptedHost host;
  const std::string n = std::to_string(rows);
  // The source table: UTF-8 names with the byte A4, every seventh NULL; numbers, every fifth NULL.
  const std::string name = Concat(t, "'\xD0\xA4\xC3\xA4\xC2\xA4-'", t.AsText("x"));
  const std::string values = "x, CASE WHEN x % 7 = 0 THEN NULL ELSE " + name +
                             " END, CASE WHEN x % 5 = 0 THEN NULL ELSE x END";
  t.Shell("CREATE TABLE src (id INTEGER PRIMARY KEY, name VARCHAR(40), n INTEGER)");
  // Rows 1 to n come from a recursive CTE on SQLite, generate_series on PostgreSQL and MariaDB's
  // sequence-engine table seq_1_to_n.
  if (t.engine == Engine::Sqlite)
    t.Shell("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " + n +
            ") INSERT INTO src SELECT " + values + " FROM c");
  else if (t.engine == Engine::Postgres)
    t.Shell("INSERT INTO src SELECT " + values + " FROM generate_series(1, " + n + ") AS c(x)");
  else
    t.Shell("INSERT INTO src SELECT " + values + " FROM (SELECT seq AS x FROM seq_1_to_" + n + ") c");
  ASSERT_EQ(t.Count("FROM src"), rows);
  const std::string path = testenv::newTempPath(".sdf");
  {
    std::ofstream file(path, std::ios::binary);
    // File line i is "i|", then a prefix, then i, so field 2 must equal the prefix joined to the
    // row's id.
    for (int i = 1; i <= rows; ++i) file << i << "|\xD0\x96\xC3\xA4\xC2\xA4-" << i << "\n";
  }
  t.Shell("CREATE TABLE everything (id INTEGER PRIMARY KEY, code VARCHAR(20), ukey VARCHAR(12) UNIQUE, "
          "label VARCHAR(30), num INTEGER, amount NUMERIC(10,3), ratio " + t.Type("double") +
          ", day DATE, stamp " + t.Type("stamp") + ", at " + t.Type("stamp") + ", flag " + t.Type("bool") +
          ", fromfile VARCHAR(30), fromtable VARCHAR(30), n INTEGER)");
  Generation g(t, "everything", rows);
  KeySequence(g.Column("id"));
  g.Column("code").kind = kKindFormatted;
  g.Column("code").format = "B\xC3\xA4r-$$-###";
  TTDFieldInfo& ukey = g.Column("ukey");
  KeySequence(ukey);
  ukey.numericKey = false;
  // Its start "U-AAA00" makes "U-AAA01" the smallest key.
  ukey.format = "\\U-@@@##";
  ukey.sequenceStart = "U-AAA00";
  TTDFieldInfo& num = g.Column("num");
  num.kind = kKindFormatted;
  num.rangeFrom = "10";
  // The upper bound is not reached: values read back from 10 to 19.
  num.rangeTo = "20";
  TTDFieldInfo& amount = g.Column("amount");
  amount.kind = kKindFormatted;
  amount.rangeFrom = "1";
  amount.rangeTo = "100";
  // Decimals keep values in [1, 100) and leave more than half of them non-whole.
  amount.allowDecimals = true;
  g.Column("ratio").kind = kKindFormatted;
  // This column must read back as 1 through rows.
  g.Column("ratio").sequenceStart = "1";
  TTDFieldInfo& day = g.Column("day");
  day.kind = kKindFormatted;
  day.rangeFrom = CommaText(2000, 1, 1);
  day.rangeTo = CommaText(2000, 12, 31);
  // Without a time, each day is a 10-character date of 2000.
  day.withTime = false;
  TTDFieldInfo& stamp = g.Column("stamp");
  KeySequence(stamp);
  stamp.sequenceStart = CommaText(1999, 3, 7);
  stamp.recordsPerDay = "50";
  TTDFieldInfo& at = g.Column("at");
  at.kind = kKindFormatted;
  at.rangeFrom = CommaText(2001, 1, 1);
  at.rangeTo = CommaText(2001, 12, 31);
  ReadInOrder(g.Column("fromfile"), kKindTextFile, path, "2", rows);
  ReadInOrder(g.Column("fromtable"), kKindTable, "src", "name", rows);
  ReadInOrder(g.Column("n"), kKindTable, "src", "n", rows);
  // About 10 % NULL labels; the check accepts between rows/20 and rows/6.
  g.Column("label").nullPercent = 10;
  g.options.useTransaction = true;
  ASSERT_TRUE(g.Run()) << testing::PrintToString(host.BoxTexts());
  EXPECT_TRUE(host.BoxTexts().empty()) << testing::PrintToString(host.BoxTexts());
  EXPECT_EQ(t.Count("FROM everything"), rows);

  // Keys: 1 to rows; the escaped mask counts from its start; the date key steps 28:48 a row.
  const QDateTime lastStamp = QDateTime(QDate(1999, 3, 7), QTime(0, 0)).addSecs(std::int64_t(rows - 1) * 1728);
  EXPECT_EQ(t.Shell("SELECT min(id), max(id), count(DISTINCT ukey), min(ukey), count(DISTINCT stamp), substr(" +
                    t.AsText("min(stamp)") + ", 1, 19), substr(" + t.AsText("max(stamp)") + ", 1, 19) FROM everything"),
            "1|" + n + "|" + n + "|U-AAA01|" + n + "|1999-03-07 00:00:00|" +
                lastStamp.toString("yyyy-MM-dd hh:mm:ss").toStdString() + "\n");
  // Masks, random texts from the pool (10 % NULL), numbers in their ranges, the number sequence.
  for (const std::string& code : Lines(t.Shell("SELECT code FROM everything")))
    ASSERT_TRUE(QRegularExpression("^B\u00e4r-[A-Z]{2}-[0-9]{3}$").match(QString::fromStdString(code)).hasMatch()) << code;
  for (const std::string& label : Lines(t.Shell("SELECT label FROM everything WHERE label IS NOT NULL")))
    ASSERT_TRUE(QRegularExpression("^[1-z]*$").match(QString::fromStdString(label)).hasMatch()) << label;
  // PostgreSQL prints a boolean as "t", the others as 1; labels stay below the column's 30
  // characters.
  EXPECT_EQ(t.Scalar("SELECT max(length(label)) <= 29 FROM everything"), t.engine == Engine::Postgres ? "t" : "1");
  const long nullLabels = t.Count("FROM everything WHERE label IS NULL");
  EXPECT_GT(nullLabels, rows / 20);
  EXPECT_LT(nullLabels, rows / 6);
  EXPECT_EQ(t.Shell("SELECT min(num), max(num), min(ratio) = 1, max(ratio) = " + n + " FROM everything"),
            "10|19|" + std::string(t.engine == Engine::Postgres ? "t|t" : "1|1") + "\n");
  EXPECT_GE(std::stod(t.Scalar("SELECT min(amount) FROM everything")), 1.0);
  EXPECT_LT(std::stod(t.Scalar("SELECT max(amount) FROM everything")), 100.0);
  EXPECT_GT(t.Count("FROM everything WHERE amount <> CAST(amount AS INTEGER)"), rows / 2);
  // Dates of 2000 without a time; random timestamps of 2001 with seconds; both booleans.
  EXPECT_EQ(t.Count("FROM everything WHERE substr(" + t.AsText("day") + ", 1, 4) = '2000' AND length(" +
                    t.AsText("day") + ") = 10"),
            rows);
  EXPECT_EQ(t.Count("FROM everything WHERE substr(" + t.AsText("at") + ", 1, 4) = '2001'"), rows);
  EXPECT_GT(t.Count("FROM everything WHERE substr(" + t.AsText("at") + ", 18, 2) <> '00'"), rows / 2);
  const long set = t.Count("FROM everything WHERE " + t.IsTrue("flag"));
  EXPECT_GT(set, rows / 3);
  EXPECT_LT(set, rows * 2 / 3);
  EXPECT_EQ(t.Count("FROM everything WHERE flag IS NULL"), 0);
  // The file's line of each row, and the source table's row, NULLs as NULLs.
  EXPECT_EQ(t.Count("FROM everything WHERE " +
                    SameOrBothNull(t, "fromfile", Concat(t, "'\xD0\x96\xC3\xA4\xC2\xA4-'", t.AsText("id")))),
            rows);
  // The table's rows come in the order the server scans them, which need not be the key's: each
  // source row once, its two values in one row, byte for byte (pairs are unique but for NULLs).
  const std::string copied = "SELECT " + Bytes(t, "fromtable") + ", n FROM everything";
  const std::string source = "SELECT " + Bytes(t, "name") + ", n FROM src";
  // EXCEPT in both directions shows both sets hold the same pairs, comparing NULLs as equal; the
  // NULL counts below confirm how often each pair occurs.
  EXPECT_EQ(t.Count("FROM (" + copied + " EXCEPT " + source + ") d"), 0);
  EXPECT_EQ(t.Count("FROM (" + source + " EXCEPT " + copied + ") d"), 0);
  EXPECT_EQ(t.Count("FROM everything WHERE fromtable IS NULL"), rows / 7);
  EXPECT_EQ(t.Count("FROM everything WHERE n IS NULL"), rows / 5);
  // For 1,000 rows that is 142 NULL names, 200 NULL numbers and 28 rows with both, where x is a
  // multiple of 35.
  EXPECT_EQ(t.Count("FROM everything WHERE fromtable IS NULL AND n IS NULL"), rows / 35);
}

}  // namespace testdatatest
