/*
 * Checks run against one database Target: each creates its tables through the target's shell, sets
 * up a Generation's columns and options, runs it, and compares the table's contents with the boxes
 * and questions a ScriptedHost recorded and the progress codes the run's window collected. The
 * helpers in the unnamed namespace build the shared tables and the expected code lists. Target
 * supplies engine-specific type names, quoting and truth tests, so one SQL text serves every
 * engine.
 */
#include "GenerationChecks.h"

#include "Glob.h"
#include "OdbcTestEnv.h"
#include "ScriptedHost.h"

#include <QRegularExpression>

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace testdatatest {

namespace {

void CreatePeople(const Target& t, const std::string& table) {
  // The quoted "my col" gives a column name with a space, and Type maps the neutral names double,
  // stamp and bool to the engine's types.
  t.Shell("CREATE TABLE " + table + " (id INTEGER PRIMARY KEY, code VARCHAR(12), label VARCHAR(30), "
          "amount NUMERIC(10,2), ratio " + t.Type("double") + ", day DATE, stamp " + t.Type("stamp") +
          ", flag " + t.Type("bool") + ", " + t.Quote("my col") + " INTEGER)");
}

// Every category formatted, the key columns in sequences.
void FormatPeople(Generation& g) {
  TTDFieldInfo& id = g.Column("id");
  id.kind = kKindFormatted;
  id.isPrimaryKey = true;
  id.sequenceStart = "5";
  id.increment = "10";
  g.Column("code").kind = kKindFormatted;
  // ExpectEveryCategoryFilled matches each code against ^[A-Z]{2}-[0-9]{3}$ for this format.
  g.Column("code").format = "$$-###";
  TTDFieldInfo& amount = g.Column("amount");
  amount.kind = kKindFormatted;
  amount.rangeFrom = "1";
  amount.rangeTo = "100";
  amount.allowDecimals = true;
  g.Column("ratio").kind = kKindFormatted;
  // With sequenceStart 1 and no increment, ratio is expected to run from 1 to 1000 over 1000 rows.
  g.Column("ratio").sequenceStart = "1";
  TTDFieldInfo& day = g.Column("day");
  day.kind = kKindFormatted;
  day.rangeFrom = DateTimeToCommaText(QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
  day.rangeTo = DateTimeToCommaText(QDateTime(QDate(2000, 12, 31), QTime(0, 0)));
  day.withTime = false;
  TTDFieldInfo& stamp = g.Column("stamp");
  stamp.kind = kKindFormatted;
  stamp.isPrimaryKey = true;
  stamp.sequenceStart = DateTimeToCommaText(QDateTime(QDate(1999, 3, 7), QTime(0, 0)));
  // Four records a day space the stamp keys six hours apart.
  stamp.recordsPerDay = "4";
  g.Column("flag").kind = kKindFormatted;
  g.Column("flag").bitOn = true;
}

// A new table of one integer key column and a run that fills it with a sequence from 1.
Generation& KeyedRun(const Target& t, const std::string& table, int rows, std::unique_ptr<Generation>& run) {
  t.Shell("CREATE TABLE " + table + " (id INTEGER PRIMARY KEY)");
  // The caller's pointer owns the Generation, so the returned reference stays valid as long as
  // that pointer does, and a test can capture it in a callback.
  run = std::make_unique<Generation>(t, table, rows);
  run->Column("id").kind = kKindFormatted;
  run->Column("id").isPrimaryKey = true;
  return *run;
}

// Boolean comparisons come back from the PostgreSQL shell as t and from the other engines as 1.
std::string Yes(const Target& t) { return t.engine == Engine::Postgres ? "t" : "1"; }

// Code 1 every `step` rows up to `last`; a run that inserted all its rows (`stoppedAt` 0) says so
// once more, one that stopped says at which record, in the status line.
std::vector<std::string> ProgressEvery(int step, int last, int stoppedAt) {
  // Code 2 opens the list and code 3 closes it; for example, ProgressEvery(20, 40, 41) gives 2,
  // 1:20, 1:40, 4:The run stopped at record 41., 3.
  std::vector<std::string> codes{"2"};
  for (int n = step; n <= last; n += step) codes.push_back("1:" + std::to_string(n));
  // For a complete run the last count appears twice when last is a multiple of step, so (20, 1000,
  // 0) ends 1:1000, 1:1000, 3.
  codes.push_back(stoppedAt == 0 ? "1:" + std::to_string(last)
                                 : "4:The run stopped at record " + std::to_string(stoppedAt) + ".");
  codes.push_back("3");
  return codes;
}

}  // namespace

void ExpectEveryCategoryFilled(const Target& t) {
  ScriptedHost host;
  CreatePeople(t, "people");
  Generation g(t, "people", 1000);
  FormatPeople(g);
  g.options.useTransaction = true;
  ASSERT_TRUE(g.Run()) << testing::PrintToString(host.BoxTexts());
  EXPECT_TRUE(host.BoxTexts().empty()) << testing::PrintToString(host.BoxTexts());
  // Progress every 20 rows for 1000 rows, like every 2 rows for 100 elsewhere, is one fiftieth of
  // the total; the run chooses that step, it is not set here.
  EXPECT_EQ(g.window.codes, ProgressEvery(20, 1000, 0));
  // Start 5, step 10: 14 to 10004.
  const std::string y = Yes(t);
  // Each boolean test in the select prints as Yes(t) when it holds; my col is left unconfigured
  // and is only checked to lie in 0 to 9999.
  EXPECT_EQ(t.Shell("SELECT count(*), min(id), max(id), count(distinct id), min(ratio) = 1, "
                    "max(ratio) = 1000, sum(CASE WHEN " + t.IsTrue("flag") + " THEN 1 ELSE 0 END), "
                    "min(" + t.Quote("my col") + ") >= 0, max(" + t.Quote("my col") + ") < 10000 FROM people"),
            "1000|14|10004|1000|" + y + "|" + y + "|1000|" + y + "|" + y + "\n");
  // label is left unconfigured, so only its column limit of 30 is checked.
  EXPECT_LE(std::stoi(t.Scalar("SELECT max(length(label)) FROM people")), 30);
  for (const std::string& code : Lines(t.Shell("SELECT code FROM people")))
    ASSERT_TRUE(QRegularExpression("^[A-Z]{2}-[0-9]{3}$").match(QString::fromStdString(code)).hasMatch()) << code;
  EXPECT_GE(std::stod(t.Scalar("SELECT min(amount) FROM people")), 1.0);
  EXPECT_LT(std::stod(t.Scalar("SELECT max(amount) FROM people")), 100.0);
  // At least one amount must have a fraction, which shows allowDecimals took effect.
  EXPECT_NE(t.Scalar("SELECT count(*) FROM people WHERE amount <> CAST(amount AS INTEGER)"), "0");
  EXPECT_EQ(t.Scalar("SELECT substr(" + t.AsText("min(day)") + ", 1, 4)"  + " FROM people"), "2000");
  EXPECT_EQ(t.Scalar("SELECT substr(" + t.AsText("max(day)") + ", 1, 4)"  + " FROM people"), "2000");
  // A date key with four rows a day: 1000 rows end 249 days and 18 hours after the start.
  EXPECT_EQ(t.Shell("SELECT substr(" + t.AsText("min(stamp)") + ", 1, 16), substr(" +
                    t.AsText("max(stamp)") + ", 1, 16) FROM people"),
            "1999-03-07 00:00|1999-11-11 18:00\n");
}

void ExpectTheSameSeedRepeatsARun(const Target& t) {
  ScriptedHost host;
  std::string contents[3];
  // Two runs with seed 42 must give identical tables, and seed 43 a different one.
  const std::uint32_t seeds[3] = {42, 42, 43};
  for (int i = 0; i < 3; ++i) {
    const std::string table = "run" + std::to_string(i);
    CreatePeople(t, table);
    Generation g(t, table, 300, seeds[i]);
    FormatPeople(g);
    g.options.useTransaction = true;
    // Null chances on two columns make the seed govern NULL choices as well as values.
    for (const char* random : {"label", "my col"}) g.Column(random).nullPercent = 30;
    ASSERT_TRUE(g.Run());
    contents[i] = t.Shell("SELECT * FROM " + table + " ORDER BY id");
  }
  EXPECT_EQ(Lines(contents[0]).size(), 300u);
  EXPECT_EQ(contents[0], contents[1]);
  EXPECT_NE(contents[0], contents[2]);
}

void ExpectNullChancesHonoured(const Target& t) {
  ScriptedHost host;
  CreatePeople(t, "people");
  Generation g(t, "people", 1000);
  g.Column("id").kind = kKindFormatted;
  g.Column("id").isPrimaryKey = true;
  g.Column("label").nullPercent = 100;
  g.Column("code").nullPercent = 0;
  g.Column("flag").nullPercent = 100;  // random bits are never NULL
  g.Column("my col").nullPercent = 30;
  // kKindNull fills day with NULL without any null chance set.
  g.Column("day").kind = kKindNull;
  ASSERT_TRUE(g.Run());
  EXPECT_EQ(t.Shell("SELECT count(*), count(label), count(code), count(flag), count(day) FROM people"),
            "1000|0|1000|1000|0\n");
  // With 1000 rows and a 30 percent chance, about 300 NULLs are expected; 250 to 370 leaves room
  // for chance.
  const long nulls = t.Count("FROM people WHERE " + t.Quote("my col") + " IS NULL");
  EXPECT_GT(nulls, 250);
  EXPECT_LT(nulls, 370);
}

void ExpectUniqueKeys(const Target& t, int rows) {
  ScriptedHost host;
  t.Shell("CREATE TABLE keyed (id INTEGER PRIMARY KEY, tag VARCHAR(8) UNIQUE, num VARCHAR(10) UNIQUE)");
  Generation g(t, "keyed", rows);
  for (const char* key : {"id", "tag", "num"}) {
    g.Column(key).kind = kKindFormatted;
    g.Column(key).isPrimaryKey = true;
  }
  // tag is a text key built from the format @@@@@, and num is a numeric key padded with 0.
  g.Column("tag").numericKey = false;
  g.Column("tag").format = "@@@@@";
  g.Column("tag").sequenceStart = "AAAAA";
  g.Column("num").sequenceStart = "1";
  g.Column("num").padding = "0";
  g.options.useTransaction = true;
  ASSERT_TRUE(g.Run()) << testing::PrintToString(host.BoxTexts());
  const std::string n = std::to_string(rows);
  // The first generated key is the one after sequenceStart: AAAAA gives AAAAB, and 1 gives
  // 0000000002, zero-padded to num's ten characters; id, with no start set, begins at 1.
  EXPECT_EQ(t.Shell("SELECT count(*), count(distinct id), count(distinct tag), count(distinct num), "
                    "min(id), max(id), min(tag), min(num) FROM keyed"),
            n + "|" + n + "|" + n + "|" + n + "|1|" + n + "|AAAAB|0000000002\n");
}

void ExpectForeignKeysFromTheReferencedTable(const Target& t) {
  ScriptedHost host;
  std::string parents;
  // The parent gets 20 ids, 3 to 60 in steps of three, so a child value matches only if it was
  // read from that table.
  for (int id = 3; id <= 60; id += 3) parents += "INSERT INTO parent VALUES (" + std::to_string(id) + ");";
  t.Shell("CREATE TABLE parent (id INTEGER PRIMARY KEY);" + parents +
          "CREATE TABLE child (id INTEGER PRIMARY KEY, parent_id INTEGER NOT NULL REFERENCES parent(id))");
  Generation g(t, "child", 300);
  g.Column("id").kind = kKindFormatted;
  g.Column("id").isPrimaryKey = true;
  TTDFieldInfo& fk = g.Column("parent_id");
  fk.kind = kKindTable;
  fk.isForeignKey = true;
  fk.sourceTable = "parent";
  fk.sourceField = "id";
  g.options.useTransaction = false;
  ASSERT_TRUE(g.Run()) << testing::PrintToString(host.BoxTexts());
  EXPECT_EQ(t.Count("FROM child"), 300);
  EXPECT_EQ(t.Count("FROM child WHERE parent_id NOT IN (SELECT id FROM parent)"), 0);
  // More than 10 of the 20 parents in use shows the values are spread over the table rather than
  // one repeated.
  EXPECT_GT(std::stoi(t.Scalar("SELECT count(distinct parent_id) FROM child")), 10);
  // The progress text shows the input really came from the referenced table.
  EXPECT_NE(std::find(g.window.codes.begin(), g.window.codes.end(), "4:Reading input from table..."),
            g.window.codes.end());
}

void ExpectTextFileColumnsShareALine(const Target& t) {
  ScriptedHost host;
  const std::string file = testenv::newTempPath(".sdf");
  // Five whole lines, one ending in \r\n, then a sixth without a line feed, which the expected
  // output treats as no value; each second field fits v's five characters.
  std::ofstream(file, std::ios::binary) << "k1|alpha\nk2|beta\r\nk3|gamma\nk4|delta\nk5|eps\nk6|no line feed";
  t.Shell("CREATE TABLE pairs (id INTEGER PRIMARY KEY, k VARCHAR(10), v VARCHAR(5), again VARCHAR(30))");
  Generation g(t, "pairs", 8);
  g.Column("id").kind = kKindFormatted;
  g.Column("id").isPrimaryKey = true;
  for (const char* name : {"k", "v", "again"}) {
    TTDFieldInfo& c = g.Column(name);
    c.kind = kKindTextFile;
    c.fileName = file;
    c.sequentialRead = true;
    // k and again both take field 1 of the same line, so again repeats k, while v takes field 2.
    c.tokenNumber = name[0] == 'v' ? "2" : "1";
  }
  ASSERT_TRUE(g.Run());
  // In order, each value whole; past the last whole line there is no value: NULL, and never a
  // text about the cache.
  const std::string none = t.engine == Engine::Maria ? "NULL" : "";
  const std::string noLine = "|" + none + "|" + none + "|" + none + "\n";
  EXPECT_EQ(t.Shell("SELECT id, k, v, again FROM pairs ORDER BY id"),
            "1|k1|alpha|k1\n2|k2|beta|k2\n3|k3|gamma|k3\n4|k4|delta|k4\n5|k5|eps|k5\n6" + noLine + "7" + noLine + "8" + noLine);
  EXPECT_EQ(t.Count("FROM pairs WHERE k IS NULL AND v IS NULL AND again IS NULL"), 3);
}

void ExpectCommitAndRollbackAnswers(const Target& t) {
  for (const bool yes : {true, false}) {
    ScriptedHost host;
    host.QueueYesNo(yes);
    const std::string table = yes ? "kept" : "dropped";
    std::unique_ptr<Generation> run;
    Generation& g = KeyedRun(t, table, 50, run);
    g.options.useTransaction = true;
    // With autoCommit off the run asks before ending, and the queued answer decides: yes keeps all
    // 50 rows, and no leaves the table empty.
    g.options.autoCommit = false;
    ASSERT_TRUE(g.Run());
    EXPECT_EQ(host.Questions(), std::vector<std::string>{
                                    "Would you like to COMMIT. If you say no, the transaction will be ROLLBACKED"});
    EXPECT_EQ(t.Count("FROM " + table), yes ? 50 : 0);
  }
}

void ExpectCancelMidRun(const Target& t) {
  for (const bool transaction : {true, false}) {
    ScriptedHost host;
    host.QueueYesNo(true);
    const std::string table = transaction ? "inside" : "outside";
    std::unique_ptr<Generation> run;
    Generation& g = KeyedRun(t, table, 1000, run);
    g.options.useTransaction = transaction;
    g.window.onRows = [&g](long rows) {
      // Setting Cancelled once 40 rows are in stops the run before record 41, which the progress
      // codes report as the stop.
      if (rows >= 40) g.gen->Cancelled = true;
    };
    EXPECT_FALSE(g.Run());
    EXPECT_EQ(host.BoxTexts(), std::vector<std::string>{"Operation interrupted on user's request"});
    EXPECT_EQ(g.window.codes, ProgressEvery(20, 40, 41));
    if (transaction) {
      EXPECT_EQ(host.Questions(), std::vector<std::string>{
                                      "An error occurred during data generation. Would you like to ROLLBACK. "
                                      "If you say no, the transaction will be COMMITTED"});
    }
    // Without a transaction the 40 rows stay; with one, the queued yes answers the rollback
    // question and removes them.
    EXPECT_EQ(t.Count("FROM " + table), transaction ? 0 : 40);
  }
}

void ExpectDriverErrorMidRun(const Target& t) {
  // Expected rows: without a transaction, the 5 rows before the clash stay beside the pre-inserted
  // 6; an automatic rollback leaves only that one row; and answering no to the rollback question
  // commits the 5.
  struct Case {
    const char* table;
    bool transaction, autoRollback, answer;
    long rows;
  } cases[] = {
      {"plain", false, false, false, 6},
      {"rolled", true, true, false, 1},
      {"committed", true, false, false, 6},
  };
  for (const Case& c : cases) {
    ScriptedHost host;
    host.QueueYesNo(c.answer);
    std::unique_ptr<Generation> run;
    Generation& g = KeyedRun(t, c.table, 100, run);
    // Inserting 6 in advance makes the sixth generated key clash with it.
    t.Shell(std::string("INSERT INTO ") + c.table + " VALUES (6)");
    g.options.useTransaction = c.transaction;
    g.options.autoRollback = c.autoRollback;
    EXPECT_FALSE(g.Run());
    // The driver's own text reaches the user; the run stops at the clash.
    const std::vector<ScriptedHost::Box> boxes = host.Boxes();
    ASSERT_EQ(boxes.size(), 1u) << c.table;
    EXPECT_EQ(boxes[0].caption, "ODBC Error");
    EXPECT_NE(boxes[0].text.find("SQL Error State:"), std::string::npos) << boxes[0].text;
    EXPECT_EQ(host.Questions().size(), c.transaction && !c.autoRollback ? 1u : 0u) << c.table;
    // 100 rows: progress every 2 rows up to the clash at row 6.
    EXPECT_EQ(g.window.codes, ProgressEvery(2, 4, 6));
    EXPECT_EQ(t.Count(std::string("FROM ") + c.table), c.rows) << c.table;
  }
}

void ExpectInterimStatement(const Target& t) {
  t.Shell("CREATE TABLE marks (n INTEGER)");
  // Inside the run's transaction the statement sees the rows inserted so far, on every driver.
  for (const bool transaction : {false, true}) {
    ScriptedHost host;
    const std::string table = transaction ? "counted_inside" : "counted";
    std::unique_ptr<Generation> run;
    Generation& g = KeyedRun(t, table, 1000, run);
    g.options.useTransaction = transaction;
    g.options.runInterimQuery = true;
    // With 1000 rows the statement runs twice, after 500 and after 1000 rows, and each time
    // records the count the table has then.
    g.options.interimQuery = "insert into marks select count(*) from " + table;
    ASSERT_TRUE(g.Run()) << testing::PrintToString(host.BoxTexts());
    EXPECT_TRUE(host.BoxTexts().empty()) << testing::PrintToString(host.BoxTexts());
    EXPECT_EQ(t.Shell("SELECT n FROM marks ORDER BY n"), "500\n1000\n") << table;
    EXPECT_EQ(std::count(g.window.codes.begin(), g.window.codes.end(), "4:Running interim query..."), 2);
    // marks is emptied after each loop so each run's counts are compared on their own.
    t.Shell("DELETE FROM marks");
  }
  // Puts back two marks, because the last check expects marks to still hold exactly 2 rows.
  t.Shell("INSERT INTO marks VALUES (500); INSERT INTO marks VALUES (1000)");

  // A statement that fails is reported once; the run goes on (inside a transaction only where a
  // failed statement leaves the transaction usable, which PostgreSQL does not).
  for (const bool transaction : {false, true}) {
    if (transaction && t.engine == Engine::Postgres) continue;
    ScriptedHost host;
    const std::string table = transaction ? "failing_inside" : "failing";
    std::unique_ptr<Generation> run;
    Generation& g = KeyedRun(t, table, 100, run);
    g.options.useTransaction = transaction;
    g.options.runInterimQuery = true;
    // Running every 10 of 100 rows fails ten times, yet only one box is expected.
    g.options.interimRows = "10";
    g.options.interimQuery = "insert into no_such_table values (1)";
    EXPECT_TRUE(g.Run());
    const std::vector<std::string> boxes = host.BoxTexts();
    ASSERT_EQ(boxes.size(), 1u) << testing::PrintToString(boxes);
    // rfind at position 0 tests that the text starts with this sentence.
    EXPECT_EQ(boxes[0].rfind("The interim query failed; the run goes on.\n", 0), 0u) << boxes[0];
    EXPECT_NE(boxes[0].find("no_such_table"), std::string::npos) << boxes[0];
    EXPECT_EQ(t.Count("FROM " + table), 100);
  }

  // Every 0 rows means never, not a division by zero.
  Generation never(t, "counted", 10);
  never.options.runInterimQuery = true;
  never.options.interimRows = "0";
  never.options.interimQuery = "insert into marks select 1";
  never.Column("id").kind = kKindFormatted;
  never.Column("id").isPrimaryKey = true;
  // counted already holds 1000 rows from the first loop; starting the key at 2000 keeps the 10 new
  // keys clear of them, giving 1010.
  never.Column("id").sequenceStart = "2000";
  ASSERT_TRUE(never.Run());
  EXPECT_EQ(t.Count("FROM marks"), 2);
  EXPECT_EQ(t.Count("FROM counted"), 1010);
}

void ExpectSettingsThatDoNotMatchTheTableRefused(const Target& t) {
  ScriptedHost host;
  CreatePeople(t, "people");
  Generation g(t, "people", 10);
  // A column name that does not match the table must be refused before anything is inserted,
  // leaving people empty.
  g.Column("code").name = "code) values (1); drop table people; --";
  EXPECT_FALSE(g.Run());
  ASSERT_EQ(host.BoxTexts().size(), 1u);
  EXPECT_NE(host.BoxTexts()[0].find("The settings do not match the table."), std::string::npos);
  EXPECT_EQ(t.Count("FROM people"), 0);

  // Every column left out: nothing to insert, said plainly.
  ScriptedHost second;
  Generation empty(t, "people", 10);
  // Marking every column ignored leaves no column to insert, which the run refuses with the
  // message below.
  for (TTDFieldInfo& c : empty.columns) c.ignored = true;
  EXPECT_FALSE(empty.Run());
  EXPECT_EQ(second.BoxTexts(), std::vector<std::string>{
                                   "Every column of the table people is ignored or filled by the "
                                   "database: there is nothing to insert."});
}

}  // namespace testdatatest
