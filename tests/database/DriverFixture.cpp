/*
 * Gives each test a fresh database on the driver chosen at build time: a SQLite temporary file, or
 * a newly created PostgreSQL or MariaDB database. The connection string for that database is kept
 * in connectionString_ for every helper. OpenDatabase, Run and Scalar each open a CMorvelDatabase
 * of their own, so set-up statements and read-backs run on connections separate from the one a
 * test holds. PlainValueIn skips the library and reads one value through raw ODBC calls. The free
 * functions supply the SQL type names, literals and connection options that differ between the
 * drivers.
 */
#include "DriverFixture.h"

#include "MariaTestServer.h"
#include "OdbcTestEnv.h"
#include "PgTestServer.h"

#include <sql.h>
#include <sqlext.h>

// SQLite is the build with neither server macro defined.
bool DriverTest::IsSqlite() { return !IsPostgres() && !IsMaria(); }

bool DriverTest::IsPostgres() {
#ifdef MORVEL_TEST_POSTGRES
  return true;
#else
  return false;
#endif
}

bool DriverTest::IsMaria() {
#ifdef MORVEL_TEST_MARIADB
  return true;
#else
  return false;
#endif
}

// For SQLite, databaseName_ holds the temporary file's path rather than a database name.
void DriverTest::SetUp() {
  if (IsPostgres()) {
    REQUIRE_PG();
    databaseName_ = QString::fromStdString(testenv::createPgDatabase("morveldb"));
    connectionString_ = QString::fromStdString(testenv::pgConnectionString(databaseName_.toStdString()));
  } else if (IsMaria()) {
    REQUIRE_MARIA();
    databaseName_ = QString::fromStdString(testenv::createMariaDatabase("morveldb"));
    connectionString_ = QString::fromStdString(testenv::mariaConnectionString(databaseName_.toStdString()));
  } else {
    databaseName_ = QString::fromStdString(testenv::newTempPath(".db"));
    connectionString_ = QString::fromStdString(testenv::sqliteConnectionString(databaseName_.toStdString()));
  }
}

// A failed open is recorded as a non-fatal failure, and the object is still returned, unopened.
std::unique_ptr<CMorvelDatabase> DriverTest::OpenDatabase() {
  auto database = std::make_unique<CMorvelDatabase>();
  QString error;
  EXPECT_TRUE(database->Open(&error, connectionString_, "", "")) << error.toStdString();
  return database;
}

// The ASSERT returns only from Run, not from the calling test, though the failure is still
// recorded.
void DriverTest::Run(const QString& sql) {
  auto database = OpenDatabase();
  QString error;
  ASSERT_TRUE(database->Execute(sql, error)) << sql.toStdString() << ": " << error.toStdString();
}

// Each call opens a fresh connection; a result with no row leaves the value as "".
QString DriverTest::Scalar(const QString& query) {
  auto database = OpenDatabase();
  CMorvelRecordset recordset;
  QString error, value;
  EXPECT_TRUE(recordset.Open(error, database->GetActiveConnection(), query, 0)) << error.toStdString();
  if (!recordset.IsEOF()) recordset.GetFieldValue(0, value, "");
  return value;
}

std::optional<QByteArray> DriverTest::PlainValue(const QString& query, bool binary) {
  return PlainValueIn(connectionString_, query, binary);
}

std::optional<QByteArray> DriverTest::PlainValueIn(const QString& connectionString, const QString& query, bool binary) {
  SQLHENV environment = SQL_NULL_HENV;
  SQLHDBC connection = SQL_NULL_HDBC;
  SQLHSTMT statement = SQL_NULL_HSTMT;
  std::optional<QByteArray> value;
  // The ODBC 3 version is set on the environment before the connection handle is allocated from
  // it, as ODBC requires.
  SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment);
  SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection);
  QByteArray connect = connectionString.toUtf8(), sql = query.toUtf8();
  // SQL_DRIVER_NOPROMPT with no window and no output buffer: the string must connect as it stands.
  bool connected = SQL_SUCCEEDED(SQLDriverConnect(connection, nullptr, reinterpret_cast<SQLCHAR*>(connect.data()), SQL_NTS,
                                                  nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT));
  EXPECT_TRUE(connected) << "plain ODBC connection";
  if (connected) {
    SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement);
    EXPECT_TRUE(SQL_SUCCEEDED(SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS))) << sql.constData();
    if (SQL_SUCCEEDED(SQLFetch(statement))) {
      // Reads into a 4096-byte buffer. The indicator gives the byte count, and SQL_NULL_DATA
      // leaves the optional empty.
      QByteArray buffer(4096, '\0');
      SQLLEN indicator = 0;
      EXPECT_TRUE(SQL_SUCCEEDED(SQLGetData(statement, 1, binary ? SQL_C_BINARY : SQL_C_CHAR, buffer.data(), buffer.size(),
                                           &indicator)));
      if (indicator != SQL_NULL_DATA) value = buffer.left(static_cast<int>(indicator));
    }
    // The statement is freed before disconnecting. The connection and environment handles are
    // freed even when the connect failed.
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
    SQLDisconnect(connection);
  }
  SQLFreeHandle(SQL_HANDLE_DBC, connection);
  SQLFreeHandle(SQL_HANDLE_ENV, environment);
  return value;
}

// All rows go in through one transaction committed at the end. For example, id 4 gives (4,
// 'name4', 6.0, '2018-01-04 13:05:09'), and every id past 28 gets day 28.
void DriverTest::CreateItems(int rows) {
  Run(QStringLiteral("CREATE TABLE items (id INTEGER PRIMARY KEY, name VARCHAR(40), amount %1, created %2)")
          .arg(DecimalType(), TimestampType()));
  auto database = OpenDatabase();
  database->BeginTransaction();
  for (int id = 1; id <= rows; ++id) {
    QString name = id == 3 ? QStringLiteral("NULL") : QStringLiteral("'name%1'").arg(id);
    QString error;
    ASSERT_TRUE(database->Execute(QStringLiteral("INSERT INTO items VALUES (%1, %2, %3, '2018-01-%4 13:05:09')")
                                      .arg(id)
                                      .arg(name)
                                      .arg(QString::number(id * 1.5, 'f', 1))
                                      .arg(std::min(id, 28), 2, 10, QChar('0')),
                                  error))
        << error.toStdString();
  }
  database->CommitTransaction();
}

// Appends the option straight onto the string, so the string passed in must already end with ';'.
// PostgreSQL fetches through a cursor 100 rows at a time, and SQLite gets StepAPI=1.
QString ReadLazily(const QString& connection) {
  if (DriverTest::IsMaria()) return connection;
  return connection + (DriverTest::IsPostgres() ? QStringLiteral("UseDeclareFetch=1;Fetch=100;") : QStringLiteral("StepAPI=1;"));
}

QString BlobType() { return DriverTest::IsPostgres() ? QStringLiteral("BYTEA") : QStringLiteral("BLOB"); }
QString DecimalType() { return QStringLiteral("DECIMAL(14,2)"); }
QString TimestampType() { return QStringLiteral("TIMESTAMP"); }
QString TimeType() { return DriverTest::IsMaria() ? QStringLiteral("TIME(6)") : QStringLiteral("TIME"); }

QString BinaryLiteral(const char* hex) {
  return DriverTest::IsPostgres() ? QStringLiteral("decode('%1', 'hex')").arg(hex) : QStringLiteral("X'%1'").arg(hex);
}

QDateTime TimeOfDay(int hour, int minute, int second, int millisecond) {
  return QDateTime(QDate(1899, 12, 30), QTime(hour, minute, second, millisecond));
}
QString GeneratedKeyType() {
  if (DriverTest::IsPostgres()) return QStringLiteral("SERIAL PRIMARY KEY");
  return DriverTest::IsMaria() ? QStringLiteral("INTEGER PRIMARY KEY AUTO_INCREMENT")
                               : QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
}
