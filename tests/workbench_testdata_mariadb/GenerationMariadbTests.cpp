// Generation runs on the MariaDB driver, where bits, datetimes and quoting differ.
#include "GenerationChecks.h"
#include "SourceValueKinds.h"
#include "ValueChecks.h"
#include "MariaTestServer.h"
#include "OdbcTestEnv.h"
#include "ScriptedHost.h"

#include <fstream>

#include <gtest/gtest.h>

namespace {

using namespace testdatatest;

TEST(MariadbGeneration, EveryCategoryIsFilled) {
  REQUIRE_MARIA();
  ExpectEveryCategoryFilled(MariaTarget());
}
TEST(MariadbGeneration, ForeignKeysComeFromTheReferencedTable) {
  REQUIRE_MARIA();
  ExpectForeignKeysFromTheReferencedTable(MariaTarget());
}
TEST(MariadbGeneration, ADriverErrorStopsTheRunAndIsShown) {
  REQUIRE_MARIA();
  ExpectDriverErrorMidRun(MariaTarget());
}
TEST(MariadbGeneration, CancelStopsAtTheNextRow) {
  REQUIRE_MARIA();
  ExpectCancelMidRun(MariaTarget());
}
TEST(MariadbGeneration, SourcesAreCopiedWholeUtf8AndNulls) {
  REQUIRE_MARIA();
  ExpectSourcesCopiedWhole(MariaTarget());
}
TEST(MariadbGeneration, ASourceWithoutAValueStopsANotNullColumn) {
  REQUIRE_MARIA();
  ExpectASourceWithoutAValueStopsANotNullColumn(MariaTarget());
}
TEST(MariadbGeneration, SourceValuesGoWholeOrAreRefusedByTheirColumn) {
  REQUIRE_MARIA();
  ExpectSourceValuesWholeOrRefusedByTheirColumn(MariaTarget());
}
TEST(MariadbGeneration, DatesTimesAndTimestampsKeepTheirParts) {
  REQUIRE_MARIA();
  ExpectDatesTimesAndTimestampsWhole(MariaTarget());
}
TEST(MariadbGeneration, TextColumnsAreFilledAndSourceTextsWhole) {
  REQUIRE_MARIA();
  ExpectTextColumnsFilledAndSourceTextsWhole(MariaTarget());
}
TEST(MariadbGeneration, UniqueMasksWithLiteralsStayUnique) {
  REQUIRE_MARIA();
  ExpectUniqueMasksWithLiteralsStayUnique(MariaTarget());
}
TEST(MariadbGeneration, BooleansTakeValuesOfTheirServerType) {
  REQUIRE_MARIA();
  ExpectBooleansOfTheServerType(MariaTarget());
}
TEST(MariadbGeneration, RowCountsAreDigitsOnly) {
  REQUIRE_MARIA();
  ExpectRowCountsOfDigitsOnly(MariaTarget());
}
TEST(MariadbGeneration, ASequenceAtItsLimitStopsTheRun) {
  REQUIRE_MARIA();
  ExpectASequenceAtItsLimitStopsTheRun(MariaTarget());
}
TEST(MariadbGeneration, NumberSequencesOfSixtyFourBits) {
  REQUIRE_MARIA();
  ExpectNumberSequencesOfSixtyFourBits(MariaTarget());
}
TEST(MariadbGeneration, EveryKindOver100000RowsReadsBackAsGenerated) {
  REQUIRE_MARIA();
  ExpectEveryKindOverManyRows(MariaTarget(), 100000);
}
TEST(MariadbGeneration, TextFileColumnsShareALine) {
  REQUIRE_MARIA();
  ExpectTextFileColumnsShareALine(MariaTarget());
}
TEST(MariadbGeneration, TheInterimStatementRunsEveryNRows) {
  REQUIRE_MARIA();
  ExpectInterimStatement(MariaTarget());
}

TEST(MariadbGeneration, EveryValueKindFromATableArrivesWholeOrIsRefused) {
  REQUIRE_MARIA();
  ExpectEveryValueKindFromATableWholeOrRefused(MariaTarget());
}
// A BIT(1), which the driver gives as a raw byte, arrives as 0 and 1; a FLOAT takes its values.
TEST(MariadbGeneration, BitsAndFloatsFromATableArriveWhole) {
  REQUIRE_MARIA();
  using valuekinds::Form;
  ExpectKindsFromATable(
      MariaTarget(),
      {{{"b1", "BIT(1)", Form::Boolean, {"b'1'", "b'0'", "NULL"}, {"1", "0", std::nullopt}}},
       {{"f", "FLOAT", Form::Double, {"1.5", "-3.25", "0", "NULL"}, {"1.5", "-3.25", "0", std::nullopt}}}});
}

TEST(MariadbGeneration, EveryValueKindFromAFileArrivesWholeOrIsRefused) {
  REQUIRE_MARIA();
  ExpectEveryValueKindFromAFileWholeOrRefused(MariaTarget());
}

}  // namespace

namespace {

TEST(MariadbGeneration, EveryCatalogKindFromATableArrivesWholeOrIsRefused) {
  REQUIRE_MARIA();
  testdatatest::ExpectCatalogKindsFromATable(testdatatest::MariaTarget());
}
TEST(MariadbGeneration, EveryCatalogKindFromAFileArrivesWholeOrIsRefused) {
  REQUIRE_MARIA();
  testdatatest::ExpectCatalogKindsFromAFile(testdatatest::MariaTarget());
}

// A session that is not in strict mode keeps a value it cannot hold changed (a text as 0, a number
// cut to the column's range) with only a warning: the run's own session is strict, so the server
// refuses the row and says why, and nothing is written. A text that begins with a number is kept
// as that number with a "Data truncated" warning on a successful insert, which stops the run the
// same way, naming the value.
TEST(MariadbGeneration, ALooseSessionStillRefusesAValueItWouldChange) {
  REQUIRE_MARIA();
  testdatatest::Target t = testdatatest::MariaTarget();
  t.dsn += "_loose";
  testenv::addMariaDsn(t.dsn, t.database, "INITSTMT=SET SESSION sql_mode=''");
  t.Shell("CREATE TABLE loose (id INT, n TINYINT, s VARCHAR(40))");
  const struct {
    const char* value;
    const char* box;  // how the run's box begins
  } cases[] = {
      {"abc", "The server refused row 1, whose values from input sources are n = abc; the run stops."},
      {"300", "The server refused row 1, whose values from input sources are n = 300; the run stops."},
      {"12abc", "The server took row 1, whose values from input sources are n = 12abc, only with a warning that it "
                "cut or converted a value; the run stops."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    t.Shell("DELETE FROM loose");
    const std::string file = testenv::newTempPath(".sdf");
    std::ofstream(file, std::ios::binary) << "1|" << c.value << "|\n";
    ScriptedHost host;
    testdatatest::Generation g(t, "loose", 1);
    TTDFieldInfo& id = g.Column("id");
    id.kind = kKindFormatted;
    id.isPrimaryKey = true;
    TTDFieldInfo& n = g.Column("n");
    n.kind = kKindTextFile;
    n.fileName = file;
    n.tokenNumber = "2";
    n.sequentialRead = true;
    g.Column("s").kind = kKindNull;
    EXPECT_FALSE(g.Run());
    EXPECT_EQ(t.Count("FROM loose"), 0);
    const std::vector<std::string> boxes = host.BoxTexts();
    ASSERT_EQ(boxes.size(), 1u) << testing::PrintToString(boxes);
    EXPECT_EQ(boxes[0].rfind(c.box, 0), 0u) << boxes[0];
    // The server names the column.
    EXPECT_TRUE(boxes[0].find("`n`") != std::string::npos || boxes[0].find("'n'") != std::string::npos) << boxes[0];
  }
}

// A text keeps its NUL, bytes go as bytes, and a uuid and an address take their text, though the
// driver reports those columns as binary.
TEST(MariadbGeneration, TextsWithANulBytesAndAddressesFromATableArriveWhole) {
  REQUIRE_MARIA();
  using valuekinds::Form;
  testdatatest::ExpectKindsFromATable(
      testdatatest::MariaTarget(),
      {{{"t", "VARCHAR(20)", Form::Binary, {"CONCAT('a', CHAR(0), 'b')", "CHAR(0)"}, {"610062", "00"}}},
       {{"b", "VARBINARY(20)", Form::Binary, {"x'00ff00'", "x''"}, {"00FF00", ""}}},
       {{"u", "UUID", Form::Text, {"'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11'"}, {"a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11"}}},
       {{"a", "INET6", Form::Text, {"'::ffff:1.2.3.4'"}, {"::ffff:1.2.3.4"}}}});
}

}  // namespace
