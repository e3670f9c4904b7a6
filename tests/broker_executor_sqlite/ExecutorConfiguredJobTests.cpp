// A job as a user configures it: database list, job list, query and filter files in the program
// folder, loaded by CJobData and run by the executor on SQLite files.
#include "BrokerTestFolder.h"
#include "ColumnFilters.h"
#include "ExecutorTestSupport.h"

#include <gtest/gtest.h>

namespace executortest {
namespace {

TEST(ConfiguredJob, LoadsFromItsFilesAndMovesEveryRowWithFilteredAndPreparedValues) {
  // The three customers cover a quote, non-ASCII text and an empty string, which the delivery and
  // the filter must each carry.
  TestDatabase orders(Engine::Sqlite, "orders");
  TestDatabase archive(Engine::Sqlite, "archive");
  ASSERT_EQ(orders.Run("CREATE TABLE orders (order_id INTEGER PRIMARY KEY, customer VARCHAR(50), "
                       "status VARCHAR(10) NOT NULL DEFAULT 'NEW');"
                       "INSERT INTO orders (order_id, customer) VALUES (10, 'O''Brien'), (11, 'Grüße'), (12, '');"),
            "");
  ASSERT_EQ(archive.Run("CREATE TABLE archive (order_id INTEGER PRIMARY KEY, customer VARCHAR(50), token VARCHAR(200));"),
            "");

  BrokerTestFolder folder;
  // Two SQLite entries, one with an empty password element and one with a self-closing one. The
  // job list refers to them as "orders" and "ARCHIVE", which the load must match to "Orders" and
  // "Archive".
  folder.Write("Morvel Database.xml",
               ("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<morvel_database>\n"
                "  <item database_type=\"SQLITE\" database_name=\"Orders\">\n"
                "    <connection_string>Driver=SQLite3;Database=" + orders.name() + "</connection_string>\n"
                "    <password></password>\n  </item>\n"
                "  <item database_type=\"SQLITE\" database_name=\"Archive\">\n"
                "    <connection_string>Driver=SQLite3;Database=" + archive.name() + "</connection_string>\n"
                "    <password/>\n  </item>\n</morvel_database>\n").c_str());
  // One job with its source query and filter, a destination query with one prepared parameter, and
  // a mark query, each given by a file name relative to the folder.
  folder.Write("Morvel Joblist.xml",
               "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<morvel_joblist>\n"
               "  <job_item job_name=\"Archive orders\" interval=\"60\" autostart=\"Y\">\n"
               "    <source database_name=\"orders\" Tamsel=\"N\">\n"
               "      <source_query filename=\"queries/orders.sql\"/>\n"
               "      <filter filename=\"filters/orders.flt\"/>\n"
               "    </source>\n"
               "    <destination database_name=\"ARCHIVE\" Tamsel=\"N\">\n"
               "      <destination_query filename=\"queries/archive.sql\">\n"
               "        <prepared>#CUSTOMER#</prepared>\n"
               "      </destination_query>\n"
               "    </destination>\n"
               "    <mark><mark_query filename=\"queries/mark.sql\"/></mark>\n"
               "  </job_item>\n</morvel_joblist>\n");
  // The file has a leading XML-style comment and CRLF line ends. token is selected as an empty
  // column so that the filter has a column to fill.
  folder.Write("queries/orders.sql",
               "<!-- new orders, oldest first; token is filled by the filter -->\r\nSELECT order_id, customer, '' AS token\r\nFROM orders WHERE status = 'NEW'\r\n"
               "ORDER BY order_id\r\n");
  // The customer is bound through the prepared parameter #CUSTOMER#, so "O'Brien" needs no
  // quoting. token is put into the text in place of its placeholder.
  folder.Write("queries/archive.sql", "INSERT INTO archive (order_id, customer, token) VALUES (#order_id#, ?, '#token#')");
  folder.Write("queries/mark.sql", "UPDATE orders SET status = 'SENT' WHERE order_id = #order_id#");
  // The braces make the filter encode the customer, insert "xy" after its first character, then
  // encode the result again.
  folder.Write("filters/orders.flt", "#token# = {BASE64_ENCODING(#customer#) LEFT(1, xy)}\r\n");

  std::unique_ptr<CJobData> configuration = folder.NewJobData();
  // On a failed load, only the number of lines in the folder's log is reported.
  ASSERT_TRUE(configuration->LoadConfiguration()) << folder.Log().size();
  LogRecorder log;
  ASSERT_EQ(RunJob(*configuration->Job(1), log), 1) << log.Dump().toStdString();

  // All three orders are marked, the one with an empty customer included.
  EXPECT_EQ(orders.Run("SELECT order_id, status FROM orders ORDER BY order_id"), "10|SENT\n11|SENT\n12|SENT\n");
  // The output ends with a newline, so empty parts are skipped to get exactly one entry per row.
  const QStringList rows = QString::fromStdString(archive.Run("SELECT order_id, customer, token FROM archive ORDER BY order_id"))
                               .split(u'\n', Qt::SkipEmptyParts);
  ASSERT_EQ(rows.size(), 3);
  const QStringList customers = {QStringLiteral("O'Brien"), QString::fromUtf8("Grüße"), QString()};
  for (int i = 0; i < 3; ++i) {
    const QStringList columns = rows[i].split(u'|');
    ASSERT_EQ(columns.size(), 3);
    EXPECT_EQ(columns[1], customers[i]);
    // The token is what the matching braced decoding filter turns back into the customer.
    QString decoded;
    // The braced decode with LEFT(1,2) removes the two characters inserted after the first one,
    // undoing both encodings.
    ASSERT_TRUE(Base64DecodeFilter(columns[2], QStringLiteral("LEFT(1,2)"), true, decoded));
    EXPECT_EQ(decoded, customers[i]);
  }
}

}  // namespace
}  // namespace executortest
