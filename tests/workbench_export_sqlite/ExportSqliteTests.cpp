// Transfers and text exports on the SQLite driver.
#include "TextExportChecks.h"
#include "TransferChecks.h"

#include <gtest/gtest.h>

namespace {

using namespace exporttest;

TEST(SqliteTransfer, SqliteToSqliteCopiesEveryValueWhole) {
  ExpectItemsCopied(SqliteEndpoint(), SqliteEndpoint());
}

TEST(SqliteTransfer, AnInsertErrorMidwayStopsTheRun) {
  ExpectInsertErrorStopsTheRun(SqliteEndpoint(), SqliteEndpoint());
}

}  // namespace

namespace {

TEST(SqliteTextExport, DelimitedValuesAreWholeAndQuotedWhereNeeded) {
  exporttest::ExpectDelimitedItems(exporttest::SqliteEndpoint());
}

TEST(SqliteTextExport, NullOptionAndLongValues) {
  exporttest::ExpectNullOptionAndLongValues(exporttest::SqliteEndpoint());
}

TEST(SqliteTextExport, FixedLengthColumnsKeepTheirWidths) {
  exporttest::ExpectFixedLengthItems(exporttest::SqliteEndpoint());
}

TEST(SqliteTextExport, ProgressEveryHundredRows) {
  exporttest::ExpectProgressEveryHundredRows(
      exporttest::SqliteEndpoint(),
      "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 250) "
      "SELECT n FROM r");
}

}  // namespace
