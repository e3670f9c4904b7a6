// Transfers and text exports on the SQLite driver.
#include "TextExportChecks.h"
#include "TransferChecks.h"
#include "TextValueKinds.h"
#include "ValueKindChecks.h"

#include "BatchTestSupport.h"
#include "CreateTable.h"
#include "OdbcTestEnv.h"
#include "ScriptedHost.h"
#include "Todbc.h"
#include "TransferLog.h"
#include "XFerData.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace {

using namespace exporttest;

TEST(SqliteTransfer, SqliteToSqliteCopiesEveryValueWhole) {
  ExpectItemsCopied(SqliteEndpoint(), SqliteEndpoint());
}

TEST(SqliteTransfer, TimestampsReachSqliteWithEveryFractionDigit) {
  ExpectTimestampsReachSqliteWhole(SqliteEndpoint());
}

TEST(SqliteTransfer, AnInsertErrorMidwayStopsTheRun) {
  ExpectInsertErrorStopsTheRun(SqliteEndpoint(), SqliteEndpoint());
}

TEST(ValueKinds, SqliteKeepsEachValueAsRecorded) { ExpectValueKindsAsRecorded(SqliteEndpoint()); }

// A SQLite column keeps any storage class whatever it declares, and its driver gives a double with
// 15 digits and a text only to its first NUL: each value goes as the server's own text of it, a
// double with every digit, a text in a number column as that text, a text with a NUL whole.
TEST(SqliteTransfer, EachStorageClassArrivesAsSqliteKeepsIt) {
  using valuekinds::Form;
  const std::vector<valuekinds::Kind> kinds = {
      {.column = "n", .type = "NUMERIC(38,0)", .form = Form::Double,
       .literals = {"0.1", "3.141592653589793", "0.30000000000000004", "1.7976931348623157e308",
                    "4.9406564584124654e-324", "-2.5", "NULL"},
       .texts = {"0.10000000000000001", "3.1415926535897931", "0.30000000000000004", "1.7976931348623157e+308",
                 "4.9406564584124654e-324", "-2.5", std::nullopt}},
      {.column = "i", .type = "INTEGER", .form = Form::Text,
       .literals = {"9223372036854775807", "'abc'", "''", "'12abc'", "-5"},
       .texts = {"9223372036854775807", "abc", "", "12abc", "-5"}},
      // Doubles beyond the 64-bit integers, kept as doubles in an integer column.
      {.column = "big", .type = "INTEGER", .form = Form::Double,
       .literals = {"1.8446744073709552e19", "-9.22337203685478e18"},
       .texts = {"1.8446744073709552e+19", "-9.22337203685478e+18"}},
      {.column = "ti", .type = "tinyint", .form = Form::Integer, .literals = {"-128", "-5", "1000"},
       .texts = {"-128", "-5", "1000"}},
  };
  ExpectKindsTransferred(SqliteEndpoint(), SqliteEndpoint(), TargetTable::Existing, kinds);
}

// The driver gives a text with a NUL whole only as bytes, and takes a text parameter only to its
// first NUL: such a value fails its row, named, the rows before it whole.
TEST(SqliteTransfer, ATextWithANulFailsItsRow) {
  const valuekinds::Kind withNul{.column = "t", .type = "TEXT", .form = valuekinds::Form::Binary,
                                 .literals = {"'plain'", "'a' || char(0) || 'b'"}, .texts = {"706C61696E", "610062"}};
  for (const TargetTable table : {TargetTable::Existing, TargetTable::Proposed})
    ExpectKindsRefused(SqliteEndpoint(), SqliteEndpoint(), table, {withNul},
                       "The value a\\0b of column t in row 2 holds a NUL character, where the target's driver ends the text",
                       1);
}

// The driver reports a BLOB as BINARY(255), a TEXT as long: after the TEXT the BLOB is read as
// long too, and the run takes both, whole.
TEST(SqliteTransfer, ABlobAfterATextIsReadWhole) {
  for (const TargetTable table : {TargetTable::Existing, TargetTable::Proposed})
    ExpectValueKindsTransferred(SqliteEndpoint(), SqliteEndpoint(), table, {"txt", "bin"});
}

// Times travel as their text: every fraction digit arrives.
TEST(SqliteTransfer, TimesKeepEveryFractionDigit) {
  for (const TargetTable table : {TargetTable::Existing, TargetTable::Proposed})
    ExpectValueKindsTransferred(SqliteEndpoint(), SqliteEndpoint(), table, {"tm"});
}

class SqliteValueKinds : public testing::TestWithParam<TransferDirection> {};

TEST_P(SqliteValueKinds, EveryKindArrivesWholeOrIsRefused) {
  ExpectEveryValueKindWholeOrRefused(GetParam().source, GetParam().target, GetParam().table);
}

INSTANTIATE_TEST_SUITE_P(Directions, SqliteValueKinds, testing::ValuesIn(BothTables({{Engine::Sqlite, Engine::Sqlite}})),
                         [](const auto& info) { return DirectionName(info.param); });

class SqliteCatalogKinds : public testing::TestWithParam<TransferDirection> {};

TEST_P(SqliteCatalogKinds, EveryKindArrivesWholeOrIsRefused) {
  ExpectCatalogKindsWholeOrRefused(GetParam().source, GetParam().target, GetParam().table);
}

INSTANTIATE_TEST_SUITE_P(Directions, SqliteCatalogKinds,
                         testing::ValuesIn(BothTables({{Engine::Sqlite, Engine::Sqlite}})),
                         [](const auto& info) { return DirectionName(info.param); });

// The driver gives a column's name only from its last dot: each column keeps its whole name, and
// where the part could be several of the table's columns, the column says so.
TEST(SqliteCreateTable, ColumnNamesWithDotsKeepTheirWholeName) {
  struct Case {
    const char* create;
    const char* select;
    std::vector<std::string> names;
    std::vector<bool> uncertain;
  };
  const char* const dotted = "CREATE TABLE t (id INTEGER, \"a b.c\"\"d'\xC3\xA9\" TEXT)";
  const char* const both = "CREATE TABLE t (y INTEGER, \"x.y\" INTEGER)";
  const Case cases[] = {
      {dotted, "SELECT id, \"a b.c\"\"d'\xC3\xA9\" FROM t", {"id", "a b.c\"d'\xC3\xA9"}, {false, false}},
      {dotted, "SELECT * FROM t", {"id", "a b.c\"d'\xC3\xA9"}, {false, false}},
      {dotted, "SELECT t.\"a b.c\"\"d'\xC3\xA9\" FROM t", {"a b.c\"d'\xC3\xA9"}, {false}},
      {dotted, "SELECT id AS \"p.q\", id + 1 AS \"r.s\" FROM t", {"p.q", "r.s"}, {false, false}},
      // Beside a column "y", the driver's label of "x.y" is cut too: both read "y".
      {both, "SELECT \"x.y\", y FROM t", {"y", "y"}, {true, true}},
      {both, "SELECT * FROM t", {"y", "y"}, {true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.select);
    const Endpoint e = SqliteEndpoint();
    TDereviDB db(nullptr, e.user, e.password, e.dsn, true);
    ASSERT_TRUE(db.ExecDerevi(c.create));
    ASSERT_TRUE(db.Prepare(c.select));
    std::vector<TDBFields> columns;
    ASSERT_TRUE(db.GetResultColumns(columns, nullptr));
    ASSERT_EQ(columns.size(), c.names.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
      EXPECT_EQ(columns[i].Name, c.names[i]);
      EXPECT_EQ(!columns[i].NameProblem.empty(), c.uncertain[i]) << columns[i].NameProblem;
    }
    TDereviDB target(nullptr, e.user, e.password, e.dsn, true);
    const std::vector<std::string> unholdable = ColumnsTheTargetCannotHold(columns, CreateTableTargetOf(target));
    EXPECT_EQ(unholdable.size(), std::size_t(std::count(c.uncertain.begin(), c.uncertain.end(), true)));
  }
}

TEST(SqliteCreateTable, AProposedColumnForABlobHoldsAnyLengthUnpadded) {
  ExpectValueKindsTransferred(SqliteEndpoint(), SqliteEndpoint(), TargetTable::Proposed, {"bin"});
}

TEST(SqliteCreateTable, TheProposedTableKeepsEveryExtremeValue) {
  ExpectProposedTableKeepsExtremes(SqliteEndpoint(), SqliteEndpoint());
}

TEST(SqliteTextExport, EveryValueKindIsWrittenAsItsText) {
  for (const bool fixed : {false, true}) {
    SCOPED_TRACE(fixed ? "fixed length" : "delimited");
    ExpectValueKindsExported(SqliteEndpoint(), fixed);
  }
}

}  // namespace

namespace {

TEST(SqliteTextExport, DelimitedValuesAreWholeAndQuotedWhereNeeded) {
  exporttest::ExpectDelimitedItems(exporttest::SqliteEndpoint());
}

TEST(SqliteTextExport, NullOptionAndLongValues) {
  exporttest::ExpectNullOptionAndLongValues(exporttest::SqliteEndpoint());
}

TEST(SqliteTextExport, LongValuesAreWholeInTheirRows) {
  exporttest::ExpectLongValuesWholeInTheirRows(exporttest::SqliteEndpoint());
}

TEST(SqliteTextExport, FixedLengthColumnsKeepTheirWidths) {
  exporttest::ExpectFixedLengthItems(exporttest::SqliteEndpoint());
}

TEST(SqliteTextExport, BinaryValuesAreWholeHexadecimalLiterals) {
  exporttest::ExpectBytesAsHexLiterals(exporttest::SqliteEndpoint());
}

TEST(SqliteTextExport, ProgressEveryHundredRows) {
  exporttest::ExpectProgressEveryHundredRows(
      exporttest::SqliteEndpoint(),
      "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 250) "
      "SELECT n FROM r");
}

}  // namespace

namespace {

using exporttest::Endpoint;

// Templates that cannot run: each fails before the first row with its own transfer-log line,
// inserts nothing and never reports success.
struct BrokenTransfer {
  const char* name;
  const char* select;
  TTargetFieldList fields;
  const char* logLine;
};

TEST(SqliteTransfer, BrokenTemplatesFailBeforeTheFirstRow) {
  const std::vector<BrokenTransfer> cases = {
      {"target column missing", "SELECT id, label FROM items", {{"id", 1}, {"nolabel", 1}},
       "The target table has no column named \"nolabel\"."},
      {"columns matched by name, not by case", "SELECT id, label FROM items", {{"ID", 1}, {"label", 1}},
       "The target table has no column named \"ID\"."},
      {"no column included", "SELECT id, label FROM items", {{"id", 0}, {"label", 0}},
       "Could not bind source columns with target columns."},
      {"long column before a short one", "SELECT note, id FROM items", {{"note", 1}, {"id", 1}},
       "The input query does not have all the long data at the end"},
      {"fewer records than columns", "SELECT id, label FROM items", {{"id", 1}},
       "The template's column list does not match the input query: 1 column records for 2 columns."},
      {"SELECT not valid", "SELECT id FROM nowhere", {{"id", 1}},
       "Could not prepare the input select statement. Run Sabrel in debug mode and check the "
       "debug.log file for more info."},
  };
  for (const BrokenTransfer& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedHost host;
    const Endpoint source = exporttest::SqliteEndpoint();
    const Endpoint target = exporttest::SqliteEndpoint();
    source.CreateItems();
    target.CreateCopyTable("copy");
    const std::string file = testenv::newTempPath(".sxt");
    TExpFmt t(file, '0');
    t.SetTransfer(source.user, "", source.dsn, target.user, "", target.dsn, "copy", "", c.select, "");
    t.SetTargetFields(c.fields);
    TXFerData run(nullptr);
    EXPECT_FALSE(run.Run(t));
    const std::string log = exporttest::ReadFile(TransferLogName(file));
    EXPECT_NE(log.find(std::string("; ") + c.logLine + "\r\n"), std::string::npos) << log;
    EXPECT_EQ(target.Shell("SELECT count(*) FROM copy"), "0\n");
  }
}

TEST(SqliteTransfer, AnUnknownDataSourceFailsWithItsLogLine) {
  ScriptedHost host;
  const Endpoint source = exporttest::SqliteEndpoint();
  const std::string file = testenv::newTempPath(".sxt");
  TExpFmt t(file, '0');
  t.SetTransfer(source.user, "", source.dsn, "x", "secret-pw", "no such source", "copy", "", "SELECT 1", "");
  t.SetTargetFields({{"a", 1}});
  TXFerData run(nullptr);
  EXPECT_FALSE(run.Run(t));
  const std::string log = exporttest::ReadFile(TransferLogName(file));
  EXPECT_NE(log.find("; Could not establish connection to target database.\r\n"), std::string::npos);
  EXPECT_EQ(log.find("secret-pw"), std::string::npos);
  // The log grows with every run.
  TXFerData again(nullptr);
  EXPECT_FALSE(again.Run(t));
  const std::string twice = exporttest::ReadFile(TransferLogName(file));
  EXPECT_EQ(twice.rfind(log, 0), 0u);
  EXPECT_GT(twice.size(), log.size());
}

// The command line runs a template unattended; its exit code says whether the run succeeded.
TEST(SqliteTemplateRun, CommandLineExitCodeFollowsTheRun) {
  const Endpoint source = exporttest::SqliteEndpoint();
  source.CreateItems();
  const std::string output = testenv::newTempPath(".txt");
  const std::string textTemplate = testenv::newTempPath(".sxt");
  TExpFmt text(textTemplate, '1');
  ASSERT_TRUE(text.SetTextExport(source.user, "", source.dsn, output, ",", false, true,
                                 "SELECT id, label FROM items WHERE id < 3 ORDER BY id", 0));
  ASSERT_TRUE(text.WriteToFile());
  EXPECT_EQ(batchtest::RunSabrel({"-x" + textTemplate, "-a"}), 0);
  EXPECT_EQ(exporttest::ReadFile(output), "id,label,\r\n1,plain,\r\n2,,\r\n");

  const Endpoint target = exporttest::SqliteEndpoint();
  target.CreateCopyTable("copy");
  const std::string transferTemplate = testenv::newTempPath(".sxt");
  TExpFmt transfer = exporttest::TransferTemplate(transferTemplate, source, target, "copy",
                                                  std::string("SELECT ") + exporttest::kItemColumns +
                                                      " FROM items ORDER BY id");
  ASSERT_TRUE(transfer.WriteToFile());
  EXPECT_EQ(batchtest::RunSabrel({"-x" + transferTemplate, "-a"}), 0);
  EXPECT_EQ(target.Shell("SELECT count(*) FROM copy"), "7\n");

  target.Shell("DROP TABLE copy; CREATE TABLE copy (id INTEGER)");
  EXPECT_EQ(batchtest::RunSabrel({"-x" + transferTemplate, "-a"}), 1);
  const std::string damaged = testenv::newTempPath(".sxt");
  std::ofstream(damaged, std::ios::binary) << "0garbage";
  EXPECT_EQ(batchtest::RunSabrel({"-x" + damaged, "-a"}), 1);
}

// An unattended template run that fails says why, in the output file or, without one, on
// standard error: damaged and hostile template files (a folder, a FIFO, a link to /dev/zero, a
// file larger than any template) and export outputs that cannot be written. Nothing of a file
// larger than any template is read.
TEST(SqliteTemplateRun, CommandLineSaysWhyATemplateRunFailed) {
  const Endpoint source = exporttest::SqliteEndpoint();
  source.CreateItems();
  const std::string folder = testenv::newTempPath("-templates");
  std::filesystem::create_directories(folder);
  const auto textTemplate = [&](const std::string& name, const std::string& output) {
    TExpFmt t(folder + "/" + name, '1');
    EXPECT_TRUE(t.SetTextExport(source.user, "", source.dsn, output, ",", false, true, "SELECT id FROM items", 0));
    EXPECT_TRUE(t.WriteToFile());
    return t.GetFileName();
  };
  const std::string cut = textTemplate("cut.sxt", folder + "/out.txt");
  std::filesystem::resize_file(cut, std::filesystem::file_size(cut) - 3);
  const std::string aFolder = folder + "/folder.sxt", fifo = folder + "/fifo.sxt", zero = folder + "/zero.sxt";
  const std::string huge = folder + "/huge.sxt", hugeHtml = folder + "/huge.het", fifoHtml = folder + "/fifo.het";
  std::filesystem::create_directory(aFolder);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(fifoHtml.c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", zero);
  for (const std::string& name : {huge, hugeHtml}) {
    std::ofstream(name) << '1';
    std::filesystem::resize_file(name, std::uintmax_t(1) << 30);  // 1 GiB, no disk used
  }
  const std::string noFolder = textTemplate("no-folder.sxt", folder + "/none/out.txt");
  const std::string intoFolder = textTemplate("into-folder.sxt", folder);
  const std::string full = textTemplate("full.sxt", "/dev/full");
  const auto refused = [](const std::string& kind, const std::string& file, const std::string& reason) {
    return kind + " template file \"" + file + "\": " + reason + ".";
  };
  const auto failed = [](const std::string& file, const std::string& reason) {
    return "Export template file \"" + file + "\" failed: " + reason + " (the transfer log " +
           file.substr(0, file.size() - 4) + ".err has the details)";
  };
  const struct {
    std::string option;
    std::string message;
  } cases[] = {
      {"-x" + cut, "The export template file " + cut + " is damaged: it ends inside its SELECT text."},
      {"-x" + aFolder, refused("Export", aFolder, "is a folder")},
      {"-x" + fifo, refused("Export", fifo, "is a FIFO, not a regular file")},
      {"-x" + zero, refused("Export", zero, "is a device, not a regular file")},
      {"-x" + huge, refused("Export", huge, "is larger than 37814795 bytes, more than such a file can hold")},
      {"-h" + fifoHtml, refused("HTML", fifoHtml, "is a FIFO, not a regular file")},
      {"-h" + hugeHtml, refused("HTML", hugeHtml, "is larger than 16782568 bytes, more than such a file can hold")},
      {"-x" + noFolder, failed(noFolder, "Could not create export text file. " + folder + "/none/out.txt: No such file or directory")},
      {"-x" + intoFolder, failed(intoFolder, "Could not create export text file. " + folder + ": Is a directory")},
      {"-x" + full, failed(full, "Could not write the export text file /dev/full: No space left on device.")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    std::string errors;
    EXPECT_EQ(batchtest::RunSabrel({c.option, "-a"}, errors), 1);
    EXPECT_EQ(errors, c.message + "\n");
    const std::string output = testenv::newTempPath(".txt");
    EXPECT_EQ(batchtest::RunSabrel({c.option, "-o" + output, "-a"}, errors), 1);
    EXPECT_EQ(exporttest::ReadFile(output), c.message + "\r\n");
    EXPECT_EQ(errors, c.message + "\n");
  }
}

}  // namespace

namespace {

// A data source without users: templates made with an empty user name replay unattended.
TEST(SqliteTemplateRun, AnEmptyUserNameIsALoginUnattended) {
  Endpoint source = exporttest::SqliteEndpoint();
  source.CreateItems();
  source.user = "";
  Endpoint target = exporttest::SqliteEndpoint();
  target.CreateCopyTable("copy");
  target.user = "";
  const std::string output = testenv::newTempPath(".txt");
  const std::string textTemplate = testenv::newTempPath(".sxt");
  TExpFmt text(textTemplate, '1');
  ASSERT_TRUE(text.SetTextExport("", "", source.dsn, output, ",", false, false,
                                 "SELECT id FROM items WHERE id < 3 ORDER BY id", 0));
  ASSERT_TRUE(text.WriteToFile());
  EXPECT_EQ(batchtest::RunSabrel({"-x" + textTemplate, "-a"}), 0) << exporttest::ReadFile(TransferLogName(textTemplate));
  EXPECT_EQ(exporttest::ReadFile(output), "1,\r\n2,\r\n");

  const std::string transferTemplate = testenv::newTempPath(".sxt");
  TExpFmt transfer = exporttest::TransferTemplate(transferTemplate, source, target, "copy",
                                                  std::string("SELECT ") + exporttest::kItemColumns +
                                                      " FROM items ORDER BY id");
  ASSERT_TRUE(transfer.WriteToFile());
  EXPECT_EQ(batchtest::RunSabrel({"-x" + transferTemplate, "-a"}), 0)
      << exporttest::ReadFile(TransferLogName(transferTemplate));
  EXPECT_EQ(target.Shell("SELECT count(*) FROM copy"), "7\n");
}

// A file-size limit fails the write like a full disk: the run ends with 1 and says why in its
// log and on standard error, instead of being killed.
TEST(SqliteTemplateRun, AFileSizeLimitFailsTheTextExportWithItsReason) {
  const Endpoint source = exporttest::SqliteEndpoint();
  source.CreateItems();
  const std::string output = testenv::newTempPath(".txt");
  const std::string file = testenv::newTempPath(".sxt");
  TExpFmt text(file, '1');
  ASSERT_TRUE(text.SetTextExport(source.user, "", source.dsn, output, ",", false, false,
                                 "SELECT id, note FROM items ORDER BY id", 0));
  ASSERT_TRUE(text.WriteToFile());
  std::string errors;
  EXPECT_EQ(batchtest::RunSabrel({"-x" + file, "-a"}, errors, 100000), 1);
  const std::string reason = "Could not write the export text file " + output + ": File too large.";
  EXPECT_NE(errors.find(reason), std::string::npos) << errors;
  EXPECT_NE(exporttest::ReadFile(TransferLogName(file)).find(reason), std::string::npos);
  EXPECT_LE(exporttest::ReadFile(output).size(), 100000u);
}

}  // namespace

namespace {

// SQLite keeps a 64-bit integer in a column of any integer type: a fixed-length column is as wide
// as the widest of them. A double its driver rounds beyond the largest fails its row, naming it.
TEST(SqliteTextExport, EveryIntegerFitsItsFixedColumnAndARoundedDoubleFailsItsRow) {
  const exporttest::Endpoint e = exporttest::SqliteEndpoint();
  {
    TDereviDB db(nullptr, e.user, e.password, e.dsn, true);
    ASSERT_TRUE(db.ExecDerevi("CREATE TABLE n (i INTEGER, s SMALLINT, r REAL)"));
    ASSERT_TRUE(db.ExecDerevi("INSERT INTO n VALUES (9223372036854775807, -9223372036854775808, 1.5), "
                              "(-9223372036854775808, 9223372036854775807, 1.7976931348623157e308)"));
  }
  const TextRun integers = RunTextExport(e, "SELECT i, s FROM n", "|", true, false, 0);
  ASSERT_TRUE(integers.ok) << integers.log;
  EXPECT_EQ(integers.output, "9223372036854775807 |-9223372036854775808|\r\n"
                             "-9223372036854775808|9223372036854775807 |\r\n");
  for (const bool fixed : {false, true}) {
    SCOPED_TRACE(fixed ? "fixed" : "delimited");
    const TextRun doubles = RunTextExport(e, "SELECT r FROM n", ",", fixed, false, 0);
    EXPECT_FALSE(doubles.ok);
    EXPECT_EQ(doubles.output.substr(0, 3), "1.5");
    EXPECT_NE(doubles.log.find("Row 2, column r: the driver gives \"1.79769313486232e+308\", which is not the value"),
              std::string::npos)
        << doubles.log;
  }
}

}  // namespace

namespace {

// Every kind of the server's own catalog through the text export, delimited and fixed-length.
TEST(SqliteTextExport, EveryCatalogKindIsWrittenWholeOrRefusedByName) {
  for (const bool fixed : {false, true}) {
    SCOPED_TRACE(fixed ? "fixed" : "delimited");
    exporttest::ExpectCatalogKindsExported(exporttest::SqliteEndpoint(), fixed);
  }
}

}  // namespace

namespace {

// The SQLite driver gives a text with a NUL cut there, and a text file holds no NUL: its row
// fails, named, the rows before it written as they are; a statement that cannot be read inside a
// query, where such a text would not be found, is refused before its first row.
TEST(SqliteTextExport, ATextWithANulFailsItsRowByName) {
  const exporttest::Endpoint e = exporttest::SqliteEndpoint();
  {
    TDereviDB db(nullptr, e.user, e.password, e.dsn, true);
    ASSERT_TRUE(db.ExecDerevi("CREATE TABLE nul (id INTEGER, t TEXT)"));
    ASSERT_TRUE(db.ExecDerevi("INSERT INTO nul VALUES (1, 'plain'), (2, 'a' || char(0) || 'b'), (3, 'after')"));
  }
  struct Case {
    const char* select;
    const char* output;
    const char* reason;
  };
  for (const Case& c : {Case{"SELECT id, t FROM nul ORDER BY id", "1|plain|\r\n",
                             "Row 2, column t: the text holds a NUL character, and the SQLite driver gives it cut there"},
                        Case{"PRAGMA table_info(nul)", "",
                             "Column cid: the SQLite driver ends a text at its first NUL character"}})
    for (const bool fixed : {false, true}) {
      SCOPED_TRACE(std::string(c.select) + (fixed ? ", fixed" : ", delimited"));
      const TextRun run = RunTextExport(e, c.select, "|", fixed, false, 0);
      EXPECT_FALSE(run.ok);
      if (!fixed) EXPECT_EQ(run.output, c.output);
      EXPECT_EQ(run.output.find("after"), std::string::npos);
      EXPECT_NE(run.log.find(c.reason), std::string::npos) << run.log;
    }
}

}  // namespace
