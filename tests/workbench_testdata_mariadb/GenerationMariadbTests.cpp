// Generation runs on the MariaDB driver, where bits, datetimes and quoting differ.
#include "GenerationChecks.h"
#include "MariaTestServer.h"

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

}  // namespace
