#pragma once
// A fresh database per test on the driver this suite was built for (SQLite3, PostgreSQL or MariaDB),
// with a helper to run set-up SQL and one to read a value back through a second connection.
#include "MorvelDatabase.h"
#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

class DriverTest : public ::testing::Test {
 public:
  static bool IsSqlite();
  static bool IsPostgres();
  static bool IsMaria();

 protected:
  void SetUp() override;

  // Runs set-up statements on a connection of their own, failing the test on an error.
  void Run(const QString& sql);
  // The first column of the first row of `query`, read through a new connection ("" for none).
  QString Scalar(const QString& query);
  // The same read on a plain ODBC connection, without this library: the bytes as the driver
  // gives them as text (or binary), none for NULL or no row.
  std::optional<QByteArray> PlainValue(const QString& query, bool binary = false);
  // The same on another database's connection string (an attached SQLite file of its own).
  std::optional<QByteArray> PlainValueIn(const QString& connectionString, const QString& query, bool binary = false);
  // An open database on this test's data.
  std::unique_ptr<CMorvelDatabase> OpenDatabase();
  // Creates `items(id, name, amount, created)` with `rows` rows: id 1..rows, name "name<id>",
  // amount id * 1.5, created 2018-01-<id> 13:05:09 (id up to 28); row 3 has a NULL name.
  void CreateItems(int rows);

  QString connectionString_;
  QString databaseName_;
};

// The drivers read the whole result (and meet any failure) while executing, unless told by this
// connection string to hand rows over as they are fetched: PostgreSQL's through a cursor, SQLite's
// step by step. The MariaDB driver has no such option.
QString ReadLazily(const QString& connection);

// The SQL type names that differ between the drivers.
QString BlobType();
QString DecimalType();
QString TimestampType();
// A time of day with fractions of a second.
QString TimeType();
// A binary value written in SQL from its hexadecimal digits.
QString BinaryLiteral(const char* hex);
// A time of day as a date-time value on the day the variant date starts from.
QDateTime TimeOfDay(int hour, int minute, int second, int millisecond);
// An integer primary key the database fills in itself.
QString GeneratedKeyType();
