// A SQLite database listed without a password connects with what the configuration binds.
#include "BrokerTestFolder.h"
#include "OdbcConnects.h"
#include "OdbcTestEnv.h"

#include <gtest/gtest.h>

namespace {

// The "full" fixture's job 1 reads its source from the SQLite database, whose path is a fresh
// temporary file here.
TEST(CJobDataSqlite, DatabaseWithoutPasswordConnectsWithItsConnectionString) {
  BrokerTestFolder folder;
  QString file = QString::fromStdString(testenv::newTempPath(".db"));
  folder.CopyFixture("full", {{"@SQLITE_FILE@", file},
                              {"@PG_CONNECTION@", "Driver=PostgreSQL;Database=unused;UID=broker"},
                              {"@PG_CIPHER@", EncryptedPassword("unused")}});
  auto data = folder.NewJobData();
  ASSERT_TRUE(data->LoadConfiguration());
  const ST_Job& job = *data->Job(1);
  // An empty string would mean the source was never bound to the database list.
  ASSERT_FALSE(job.sourceConnection.isEmpty());
  QString diagnostic;
  // No password item is added, so the listed connection string itself must open the file.
  EXPECT_TRUE(OdbcConnects(job.sourceConnection, &diagnostic)) << diagnostic.toStdString();
}

}  // namespace
