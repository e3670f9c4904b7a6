// Transfers and text exports on the SQLite driver.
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
