// Transfers that involve PostgreSQL, in the three directions that have it on one side.
#include "PgTestServer.h"
#include "TextExportChecks.h"
#include "TransferChecks.h"

#include <gtest/gtest.h>

namespace {

using namespace exporttest;

TEST(PostgresTransfer, SqliteToPostgresCopiesEveryValueWhole) {
  REQUIRE_PG();
  ExpectItemsCopied(SqliteEndpoint(), PostgresEndpoint());
}

TEST(PostgresTransfer, PostgresToSqliteCopiesEveryValueWhole) {
  REQUIRE_PG();
  ExpectItemsCopied(PostgresEndpoint(), SqliteEndpoint());
}

TEST(PostgresTransfer, PostgresToPostgresCopiesEveryValueWhole) {
  REQUIRE_PG();
  ExpectItemsCopied(PostgresEndpoint(), PostgresEndpoint());
}

TEST(PostgresTransfer, AnInsertErrorMidwayStopsTheRun) {
  REQUIRE_PG();
  ExpectInsertErrorStopsTheRun(SqliteEndpoint(), PostgresEndpoint());
  ExpectInsertErrorStopsTheRun(PostgresEndpoint(), SqliteEndpoint());
}

}  // namespace

namespace {

TEST(PostgresTextExport, DelimitedValuesAreWholeAndQuotedWhereNeeded) {
  REQUIRE_PG();
  exporttest::ExpectDelimitedItems(exporttest::PostgresEndpoint());
}

TEST(PostgresTextExport, NullOptionAndLongValues) {
  REQUIRE_PG();
  exporttest::ExpectNullOptionAndLongValues(exporttest::PostgresEndpoint());
}

TEST(PostgresTextExport, FixedLengthColumnsKeepTheirWidths) {
  REQUIRE_PG();
  exporttest::ExpectFixedLengthItems(exporttest::PostgresEndpoint());
}

TEST(PostgresTextExport, ProgressEveryHundredRows) {
  REQUIRE_PG();
  exporttest::ExpectProgressEveryHundredRows(exporttest::PostgresEndpoint(),
                                             "SELECT n FROM generate_series(1, 250) AS n");
}

}  // namespace
