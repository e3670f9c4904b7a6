// Transfers that involve PostgreSQL, in the three directions that have it on one side.
#include "PgTestServer.h"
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
