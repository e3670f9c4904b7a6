// The ".tdt" template: golden files written from the layout alone, round trips, the protected
// password, and files that are refused with a clear text and change nothing.
#include "GenData.h"

#include "OdbcTestEnv.h"
#include "ScriptedHost.h"
#include "TemplateBytes.h"

#include <QFileInfo>

#include <fstream>

#include <gtest/gtest.h>

namespace {

// TESTDATA_GOLDEN_DIR is supplied by the build, and the golden .tdt files are read from there.
const std::string kGolden = TESTDATA_GOLDEN_DIR;

// Builds a column with only its name, ODBC type number, type name and kind set; everything else
// keeps its default.
TTDFieldInfo Column(const std::string& name, int dataType, const std::string& typeName, int kind) {
  TTDFieldInfo c;
  c.name = name;
  c.dataType = dataType;
  c.typeName = typeName;
  c.kind = std::uint8_t(kind);
  return c;
}

// The settings make-golden.py writes.
std::vector<TTDFieldInfo> GoldenColumns() {
  // Five columns cover kinds 2, 3 and 4 and set almost every stored member away from its default,
  // so a member that was written or read wrongly changes the bytes or the comparison.
  TTDFieldInfo id = Column("id", 4, "int4", 2);
  id.isPrimaryKey = true;
  id.rangeFrom = id.sequenceStart = "5";
  id.increment = "10";
  id.nullPercent = 0;
  TTDFieldInfo code = Column("code", 12, "varchar", 2);
  code.format = "$$-###";
  code.maxLength = true;
  code.sequenceStart = "AA-000";
  code.padding = "0";
  code.numericKey = false;
  TTDFieldInfo city = Column("city", 12, "varchar", 3);
  city.fileName = "/tmp/cities.txt";
  city.tokenNumber = "2";
  city.sequentialRead = true;
  city.cacheSize = "50";
  city.groupPercent = "10";
  TTDFieldInfo owner = Column("owner_id", 4, "int4", 4);
  owner.isForeignKey = true;
  owner.sourceTable = "owners";
  owner.sourceOwner = "public";
  owner.sourceField = "id";
  owner.nullPercent = 0;
  TTDFieldInfo born = Column("born", 93, "timestamp", 2);
  // Dates are stored as comma-separated parts, year first.
  born.rangeFrom = "1990,1,1,0,0,0,0,";
  born.rangeTo = "2000,12,31,0,0,0,0,";
  born.withTime = false;
  born.recordsPerDay = "24";
  born.allowDecimals = born.bitOn = born.ignored = born.autoNumber = true;
  return {id, code, city, owner, born};
}

// Every stored option is set away from its default for the same reason as the columns.
TDGOptions GoldenOptions() {
  TDGOptions o;
  o.autoCommit = false;
  o.autoRollback = true;
  o.interimRows = "250";
  o.interimQuery = "update marks set n = n + 1";
  o.runInterimQuery = true;
  o.tableName = "public.people";
  o.rowCount = "5000";
  o.useTransaction = true;
  return o;
}

// The result of the read is ignored, so a missing file yields an empty string, and comparisons
// against it then fail.
std::string Bytes(const std::string& path) {
  std::string bytes;
  ReadWholeFile(path, bytes);
  return bytes;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Every stored member.
auto Stored(const TTDFieldInfo& c) {
  return std::make_tuple(c.kind, c.nullPercent, c.isPrimaryKey, c.isForeignKey, c.autoNumber,
                         c.ignored, c.allowDecimals, c.maxLength, c.withTime, c.sequentialRead,
                         c.bitOn, c.numericKey, c.name, c.dataType, c.typeName, c.rangeFrom,
                         c.rangeTo, c.sequenceStart, c.format, c.increment, c.padding, c.fileName,
                         c.tokenNumber, c.sourceOwner, c.sourceTable, c.sourceField,
                         c.recordsPerDay, c.cacheSize, c.groupPercent);
}

auto Stored(const TDGOptions& o) {
  return std::make_tuple(o.useTransaction, o.autoCommit, o.autoRollback, o.runInterimQuery,
                         o.interimRows, o.interimQuery, o.tableName, o.rowCount);
}

// ASSERT_EQ stops the helper before the loop when the column counts differ, so no index goes out
// of range.
void ExpectGoldenSettings(const std::vector<TTDFieldInfo>& columns, const TDGOptions& options) {
  const std::vector<TTDFieldInfo> golden = GoldenColumns();
  ASSERT_EQ(columns.size(), golden.size());
  for (std::size_t i = 0; i < golden.size(); ++i)
    EXPECT_EQ(Stored(columns[i]), Stored(golden[i])) << "column " << i;
  EXPECT_EQ(Stored(options), Stored(GoldenOptions()));
}

TEST(TestDataTemplate, WritesTheGoldenBytes) {
  ScriptedHost host;
  std::vector<TTDFieldInfo> columns = GoldenColumns();
  TDGOptions options = GoldenOptions();
  // The arguments after the column and option pointers are the DSN, the UID and the password.
  TGenData gen(nullptr, &columns, &options, "Sales", "ada", "");
  const std::string path = testenv::newTempPath(".tdt");
  const std::string golden = Bytes(kGolden + "/people.tdt");
  // writeToFile returns the number of bytes it wrote, so this must equal the golden file's size.
  EXPECT_EQ(gen.writeToFile(path), int(golden.size()));
  EXPECT_EQ(Bytes(path), golden);
  EXPECT_TRUE(host.BoxTexts().empty());
}

TEST(TestDataTemplate, ReadsTheGoldenFileIntoAnEmptyEngine) {
  ScriptedHost host;
  TGenData gen;
  EXPECT_EQ(gen.readFromFile(kGolden + "/people.tdt", true), int(Bytes(kGolden + "/people.tdt").size()));
  EXPECT_EQ(gen.DSN, "Sales");
  EXPECT_EQ(gen.UID, "ada");
  EXPECT_EQ(gen.PWD, "");
  ExpectGoldenSettings(*gen.FieldInfoList, *gen.Options);
  EXPECT_TRUE(host.BoxTexts().empty());
}

TEST(TestDataTemplate, PasswordsAreStoredProtectedAndOldClearOnesStillLoad) {
  ScriptedHost host;
  TGenData clear;
  // The old file keeps its password in clear text and is read with false, which still loads the
  // password.
  ASSERT_GT(clear.readFromFile(kGolden + "/clear-password.tdt", false), 0);
  EXPECT_EQ(clear.PWD, "s3cret;x");

  std::vector<TTDFieldInfo> columns = GoldenColumns();
  TDGOptions options = GoldenOptions();
  TGenData gen(nullptr, &columns, &options, "Sales", "ada", "s3cret;x");
  const std::string path = testenv::newTempPath(".tdt");
  ASSERT_GT(gen.writeToFile(path), 0);
  // The password must not appear anywhere in the written bytes.
  EXPECT_EQ(Bytes(path).find("s3cret"), std::string::npos);
  TGenData back;
  ASSERT_GT(back.readFromFile(path, true), 0);
  // Reading the written file back must recover the password itself.
  EXPECT_EQ(back.PWD, "s3cret;x");
  ExpectGoldenSettings(*back.FieldInfoList, *back.Options);
}

TEST(TestDataTemplate, LoginTextsAreBoundedTo63Characters) {
  ScriptedHost host;
  // The password is 63 'p' followed by a two-byte é. Cutting it to 63 bytes drops the é whole
  // rather than keeping half of it.
  TGenData gen(nullptr, nullptr, nullptr, std::string(80, 'd'), std::string(70, 'u'),
               std::string(63, 'p') + "é");
  EXPECT_EQ(gen.DSN, std::string(63, 'd'));
  EXPECT_EQ(gen.UID, std::string(63, 'u'));
  EXPECT_EQ(gen.PWD, std::string(63, 'p'));
}

TEST(TestDataTemplate, OnlyTheStoredMembersOfTheWizardsColumnsChange) {
  ScriptedHost host;
  std::vector<TTDFieldInfo> columns(5);
  // category is not a stored member, so it must survive a read.
  for (TTDFieldInfo& c : columns) c.category = kCategoryBit;
  TDGOptions options;
  TGenData gen(nullptr, &columns, &options, "", "", "");
  // With true, the file's stored members replace the wizard's columns in place.
  ASSERT_GT(gen.readFromFile(kGolden + "/people.tdt", true), 0);
  ExpectGoldenSettings(columns, options);
  EXPECT_EQ(columns[0].category, kCategoryBit);

  std::vector<TTDFieldInfo> untouched(5);
  TGenData optionsOnly(nullptr, &untouched, &options, "", "", "");
  // With false, only the options and the login are read; the columns keep every default.
  ASSERT_GT(optionsOnly.readFromFile(kGolden + "/people.tdt", false), 0);
  EXPECT_EQ(Stored(untouched[0]), Stored(TTDFieldInfo{}));
}

TEST(TestDataTemplate, FewerBlocksThanColumnsLoadWhatTheyHaveAfterTheCountMessage) {
  ScriptedHost host;
  std::vector<TTDFieldInfo> columns(7);
  TDGOptions options;
  TGenData gen(nullptr, &columns, &options, "", "", "");
  // The file has five blocks for seven columns. One box is shown, then the five blocks still load
  // in order, and columns 5 and 6 stay default.
  ASSERT_GT(gen.readFromFile(kGolden + "/people.tdt", true), 0);
  EXPECT_EQ(host.BoxTexts(), std::vector<std::string>{
                                 "The number of fields in the template file does not match with "
                                 "the currently selected table"});
  EXPECT_EQ(columns[3].name, "owner_id");
  EXPECT_EQ(Stored(columns[6]), Stored(TTDFieldInfo{}));
}

TEST(TestDataTemplate, DamagedFilesAreRefusedAndChangeNothing) {
  const std::string golden = Bytes(kGolden + "/people.tdt");
  std::string hugeCount = golden;
  // The block count follows the magic, DSN, UID and password items.
  const std::size_t countAt = 4 + 25 + 4 + 5 + 4 + 3 + 4;
  // A count of 0x0FFFFFFF blocks, far more than the file holds.
  hugeCount.replace(countAt, 4, std::string("\xff\xff\xff\x0f", 4));
  std::string hugeText = golden;
  // The DSN's length becomes 0x40000000, far past the end of the file.
  hugeText.replace(4 + 25, 4, std::string("\x00\x00\x00\x40", 4));
  std::string negativeCount = golden;
  // As a signed 32-bit number this count is -2.
  negativeCount.replace(countAt, 4, std::string("\xfe\xff\xff\xff", 4));
  const std::string invalid =
      "Invalid template file. This file does not appear to be a valid Sabrel template file.";
  struct Case {
    std::string name, bytes, box;
  } cases[] = {
      {"empty", "", invalid},
      {"magic cut", golden.substr(0, 10), invalid},
      {"other magic", std::string("\x19\0\0\0", 4) + "Sabrel Data Template Filf" + golden.substr(29), invalid},
      {"ends in the header", golden.substr(0, 40), "damaged"},
      {"ends in the options", golden.substr(0, 80), "damaged"},
      {"ends in a block", golden.substr(0, golden.size() - 3), "damaged"},
      {"count beyond the file", hugeCount, "damaged"},
      {"negative count", negativeCount, "damaged"},
      {"text beyond the file", hugeText, "damaged"},
  };
  for (const Case& c : cases) {
    ScriptedHost host;
    std::vector<TTDFieldInfo> columns = GoldenColumns();
    TDGOptions options = GoldenOptions();
    TGenData gen(nullptr, &columns, &options, "Keep", "me", "pw");
    const std::string path = testenv::newTempPath(".tdt");
    WriteBytes(path, c.bytes);
    // Every case returns 0 and shows exactly one box. The login and the settings keep their
    // earlier values, so nothing may be assigned before the whole file has been checked.
    EXPECT_EQ(gen.readFromFile(path, true), 0) << c.name;
    ASSERT_EQ(host.BoxTexts().size(), 1u) << c.name;
    EXPECT_NE(host.BoxTexts()[0].find(c.box), std::string::npos) << c.name << ": " << host.BoxTexts()[0];
    EXPECT_EQ(gen.DSN + gen.UID + gen.PWD, "Keepmepw") << c.name;
    ExpectGoldenSettings(columns, options);
  }
}

// An old template's clear password that is not UTF-8 cannot be stored protected unchanged: the
// template is not written rather than written with another password.
TEST(TestDataTemplate, APasswordThatIsNotTextIsNotWritten) {
  ScriptedHost host;
  // The password bytes are not valid UTF-8, so they cannot be protected unchanged.
  TGenData gen(nullptr, nullptr, nullptr, "dsn", "uid", "\x05\xf0\xff\xff\xff");
  const std::string path = testenv::newTempPath(".tdt");
  EXPECT_EQ(gen.writeToFile(path), 0);
  // A refused write must leave no partial file behind.
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path)));
  EXPECT_EQ(host.BoxTexts(), std::vector<std::string>{"Could not create file: " + path});
}

TEST(TestDataTemplate, MissingFilesAndUnwritablePathsSayWhich) {
  ScriptedHost host;
  TGenData gen;
  const std::string missing = testenv::newTempPath(".tdt");
  EXPECT_EQ(gen.readFromFile(missing, true), 0);
  const std::string folder = testenv::newTempPath("") + "/no/such/folder/t.tdt";
  EXPECT_EQ(gen.writeToFile(folder), 0);
  // An empty path is refused with the same message, and the path part of the text is empty.
  EXPECT_EQ(gen.writeToFile(""), 0);
  EXPECT_EQ(host.BoxTexts(), (std::vector<std::string>{"File " + missing + " does not exist.",
                                                       "Could not create file: " + folder,
                                                       "Could not create file: "}));
}

}  // namespace
