// Date-times and ODBC timestamps: the fraction counts billionths, the date-time milliseconds.
#include "Todbc.h"

#include <gtest/gtest.h>

namespace {

// The ODBC fraction counts nanoseconds. So 250 ms becomes 250,000,000, and 500,000,000 reads back
// as 500 ms.
TEST(Timestamp, FractionAndMillisecondsConvertBothWays) {
  SQL_TIMESTAMP_STRUCT stamp{};
  TDereviDB::DateTimeToTimestamp(QDateTime(QDate(2026, 3, 7), QTime(12, 0, 0, 250)), stamp);
  EXPECT_EQ(stamp.year, 2026);
  EXPECT_EQ(stamp.month, 3);
  EXPECT_EQ(stamp.day, 7);
  EXPECT_EQ(stamp.hour, 12);
  EXPECT_EQ(stamp.minute, 0);
  EXPECT_EQ(stamp.second, 0);
  EXPECT_EQ(stamp.fraction, 250000000u);

  SQL_TIMESTAMP_STRUCT read{1999, 12, 31, 23, 59, 58, 500000000};
  EXPECT_EQ(TDereviDB::TimestampToDateTime(read),
            QDateTime(QDate(1999, 12, 31), QTime(23, 59, 58, 500)));
  // 999,999 ns is under the 1,000,000 ns of one millisecond, so it reads as 0 ms: the value is
  // dropped, not rounded up.
  read.fraction = 999999;  // below a millisecond
  EXPECT_EQ(TDereviDB::TimestampToDateTime(read).time().msec(), 0);
}

}  // namespace
