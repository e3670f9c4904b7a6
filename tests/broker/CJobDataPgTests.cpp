// A PostgreSQL database listed with an encrypted password connects with the decrypted, bound
// connection string; the password appears in no log line.
#include "BrokerTestFolder.h"
#include "OdbcConnects.h"
#include "PgTestServer.h"

#include <gtest/gtest.h>

namespace {

TEST(CJobDataPostgres, EncryptedPasswordIsDecryptedIntoAWorkingConnection) {
  REQUIRE_PG();
  testenv::PgServer server = *testenv::pgServer();
  std::string database = testenv::createPgDatabase("brokerconf");
  // The connection string carries no password; the password reaches the configuration only as a
  // cipher text, through @PG_CIPHER@.
  QString connection = QStringLiteral("Driver=PostgreSQL;Servername=%1;Port=%2;Database=%3;UID=%4")
                           .arg(QString::fromStdString(server.host))
                           .arg(server.port)
                           .arg(QString::fromStdString(database), QString::fromStdString(server.user));
  QString password = QString::fromStdString(server.password);
  BrokerTestFolder folder;
  // The "full" fixture's placeholders are replaced. The SQLite path is never opened here, so a
  // dummy is enough.
  folder.CopyFixture("full", {{"@SQLITE_FILE@", "/unused.db"},
                              {"@PG_CONNECTION@", connection},
                              {"@PG_CIPHER@", EncryptedPassword(password)}});
  auto data = folder.NewJobData();
  ASSERT_TRUE(data->LoadConfiguration());
  const ST_Job& job = *data->Job(1);
  EXPECT_EQ(job.destUser, QString::fromStdString(server.user));
  // The decrypted password must equal the server's plain one.
  EXPECT_EQ(job.destPassword, password);
  QString diagnostic;
  // Both the pre step and the destination step are bound to the same database, so both strings
  // must carry the decrypted password.
  EXPECT_TRUE(OdbcConnects(job.destConnection, &diagnostic)) << diagnostic.toStdString();
  EXPECT_TRUE(OdbcConnects(job.preConnection, &diagnostic)) << diagnostic.toStdString();
  // A wrong password must fail, which shows that the bound password, not some server default, is
  // what lets the connection in.
  EXPECT_FALSE(OdbcConnects(connection + ";Password=wrong;")) << "the password is what lets it in";
  // The plain password must appear in no log line.
  for (const LogLine& line : folder.Log()) {
    EXPECT_FALSE(line.text.contains("Password=" + password)) << line.text.toStdString();
  }
}

}  // namespace
