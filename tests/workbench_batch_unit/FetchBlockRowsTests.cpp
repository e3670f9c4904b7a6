// The block size of every block fetch: whole fetches of the driver, never more than the reader
// wants.
#include "FetchBlockRows.h"

#include <gtest/gtest.h>

namespace {

TEST(FetchBlockRows, BlocksAreWholeDriverFetchesOrEvenPartsOfOne) {
  struct Case {
    SQLULEN wanted;
    SQLULEN driver;
    SQLULEN rows;
  };
  const Case cases[] = {
      {1024, 0, 1024},  // no fetch size of its own: what the reader wants
      {0, 0, 1},
      {1024, 1000, 1000},
      {1000, 1000, 1000},
      {3500, 1000, 3000},
      {1024, 100, 1000},
      {256, 1000, 250},
      {256, 100, 200},
      {700, 1000, 500},
      {1024, 5000, 1000},
      {256, 600, 200},
      {256, 999, 256},  // no even part of the fetch near the block: the block as wanted
      {5, 7, 5},
      {1, 1000, 1},
      {0, 1000, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FetchBlockRows(c.wanted, c.driver), c.rows) << c.wanted << " rows wanted, " << c.driver << " a fetch";
}

}  // namespace
