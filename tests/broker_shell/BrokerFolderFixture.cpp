/*
 * Builds a broker program folder for tests from two test databases: the constructor fills the
 * source's orders table and the destination's archive table, then writes the database list and the
 * job's three query files. The list's items live in databaseItems and WriteDatabaseList rewrites
 * the whole file from them, so MoveArchiveTo and AddDatabase take effect at once. Passwords are
 * cut out of connection strings by WithoutPassword and stored as cipher text. SentOrders,
 * ArchivedOrders and LogText read the results back from the databases and the Log folder.
 */
#include "BrokerFolderFixture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace brokershell {

using executortest::Engine;
using executortest::TestDatabase;

namespace {

// A recursive query counts i from 1 to `orders` and inserts one 'NEW' row per i; for 3 orders it
// makes rows 1, 2 and 3, named 'customer 1' to 'customer 3'.
std::string OrdersTable(int orders) {
  return "CREATE TABLE orders (order_id INTEGER PRIMARY KEY, customer VARCHAR(50), status VARCHAR(10) NOT NULL);"
         "INSERT INTO orders WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
         std::to_string(orders) + ") SELECT i, 'customer ' || i, 'NEW' FROM n;";
}

// Gives the database_type attribute; an engine outside these three gives an empty string.
const char* DatabaseType(Engine engine) {
  switch (engine) {
    case Engine::Sqlite: return "SQLITE";
    case Engine::Postgres: return "POSTGRESQL";
    case Engine::Maria: return "MARIADB";
  }
  return "";
}

// An empty or absent password leaves the password element empty; otherwise only its cipher text
// goes into the list. The connection string is escaped so that characters like & keep the XML well
// formed.
QString DatabaseItem(const QString& name, Engine engine, const QString& connectionString) {
  QString password;
  const QString connection = WithoutPassword(connectionString, password);
  const QString cipher = password.isEmpty() ? QString() : EncryptedPassword(password);
  return QStringLiteral("  <item database_type=\"%1\" database_name=\"%2\">\n"
                        "    <connection_string>%3</connection_string>\n    <password>%4</password>\n  </item>\n")
      .arg(DatabaseType(engine), name, connection.toHtmlEscaped(), cipher);
}

QString DatabaseItem(const QString& name, const TestDatabase& database) {
  return DatabaseItem(name, database.engine(), database.ConnectionString());
}

// Expects a query that prints one number; QString::toInt gives 0 for text that is not one.
int Count(const TestDatabase& database, const std::string& sql) {
  return QString::fromStdString(database.Run(sql)).trimmed().toInt();
}

}  // namespace

// Case-insensitive, the item runs to the next ';' and takes it along: "Host=h;PWD=x;Db=d" gives
// password "x" and "Host=h;Db=d". Without an item the password is null and the string comes back
// unchanged.
QString WithoutPassword(const QString& connectionString, QString& password) {
  static const QRegularExpression item(QStringLiteral("PWD=([^;]*);?"), QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch match = item.match(connectionString);
  password = match.hasMatch() ? match.captured(1) : QString();
  return QString(connectionString).remove(item);
}

BrokerFolder::BrokerFolder(const TestDatabase& source, const TestDatabase& dest, int orders)
    : source(source), dest(dest) {
  // For the other engines, any output from the script fails the test; PostgreSQL gets its rows
  // from generate_series instead.
  if (source.engine() != Engine::Postgres) {
    EXPECT_EQ(source.Run(OrdersTable(orders)), "");
  } else {
    source.Run("CREATE TABLE orders (order_id INTEGER PRIMARY KEY, customer VARCHAR(50), status VARCHAR(10) NOT NULL);"
               "INSERT INTO orders SELECT i, 'customer ' || i, 'NEW' FROM generate_series(1, " +
               std::to_string(orders) + ") AS i;");
  }
  // order_id is the key, so a row archived twice fails instead of being counted twice.
  dest.Run("CREATE TABLE archive (order_id INTEGER PRIMARY KEY, customer VARCHAR(50));");
  // The names Orders and Archive are the ones JobItem's source and destination refer to.
  databaseItems = DatabaseItem(QStringLiteral("Orders"), source) + DatabaseItem(QStringLiteral("Archive"), dest);
  WriteDatabaseList();
  // #order_id# and #customer# in the other two files name the columns this query selects.
  folder.Write("queries/orders.sql",
               "<!-- new orders, oldest first -->\nSELECT order_id, customer FROM orders WHERE status = 'NEW' ORDER BY order_id\n");
  folder.Write("queries/archive.sql", "INSERT INTO archive (order_id, customer) VALUES (#order_id#, '#customer#')");
  folder.Write("queries/mark.sql", "UPDATE orders SET status = 'SENT' WHERE order_id = #order_id#");
}

void BrokerFolder::WriteDatabaseList() {
  folder.Write("Morvel Database.xml", (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<morvel_database>\n") +
                                       databaseItems + QStringLiteral("</morvel_database>\n"))
                                          .toUtf8());
}

// Rebuilds the items from scratch, so a database added earlier by AddDatabase is dropped.
void BrokerFolder::MoveArchiveTo(Engine engine, const QString& connectionString) {
  databaseItems = DatabaseItem(QStringLiteral("Orders"), source) + DatabaseItem(QStringLiteral("Archive"), engine, connectionString);
  WriteDatabaseList();
}

// Appended as given: the connection string does not go through WithoutPassword.
void BrokerFolder::AddDatabase(const QString& name, const QString& connectionString) {
  databaseItems += QStringLiteral("  <item database_type=\"AGENT\" database_name=\"%1\">\n"
                                  "    <connection_string>%2</connection_string>\n    <password></password>\n  </item>\n")
                       .arg(name, connectionString.toHtmlEscaped());
  WriteDatabaseList();
}

// The log period is fixed at 15 days; only the name, SHOW and level vary.
void BrokerFolder::WriteIni(const BrokerIni& ini) {
  folder.Write("Morvel Broker.ini", QStringLiteral("[MUTEX]\nName=%1\n[STARTUP]\nSHOW=%2\n[LogLevel]\nLevel=%3\nPeriod=15\n")
                                        .arg(ini.name)
                                        .arg(ini.show)
                                        .arg(ini.level)
                                        .toUtf8());
}

QString BrokerFolder::JobItem(const QString& name, const QString& interval, const QString& hour, bool autostart) {
  return QStringLiteral("  <job_item job_name=\"%1\" interval=\"%2\" hour=\"%3\" autostart=\"%4\">\n"
                        "    <source database_name=\"Orders\" Tamsel=\"N\"><source_query filename=\"queries/orders.sql\"/></source>\n"
                        "    <destination database_name=\"Archive\" Tamsel=\"N\">\n"
                        "      <destination_query filename=\"queries/archive.sql\"/>\n    </destination>\n"
                        "    <mark><mark_query filename=\"queries/mark.sql\"/></mark>\n  </job_item>\n")
      .arg(name, interval, hour, autostart ? "Y" : "N");
}

void BrokerFolder::WriteJobList(const QString& jobItems) {
  folder.Write("Morvel Joblist.xml",
               (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<morvel_joblist>\n") + jobItems +
                QStringLiteral("</morvel_joblist>\n"))
                   .toUtf8());
}

// Its result is ignored, so removing a list that is already gone is not an error.
void BrokerFolder::RemoveJobList() { QFile::remove(Path() + QStringLiteral("/Morvel Joblist.xml")); }

int BrokerFolder::SentOrders() const { return Count(source, "SELECT count(*) FROM orders WHERE status = 'SENT'"); }

int BrokerFolder::ArchivedOrders() const { return Count(dest, "SELECT count(*) FROM archive"); }

// Every file in Log is read, in name order; a file that cannot be opened is skipped.
QString BrokerFolder::LogText() const {
  QString text;
  const QDir logs(Path() + QStringLiteral("/Log"));
  for (const QString& name : logs.entryList(QDir::Files, QDir::Name)) {
    QFile file(logs.filePath(name));
    if (file.open(QIODevice::ReadOnly)) text += QString::fromUtf8(file.readAll());
  }
  return text;
}

}  // namespace brokershell
