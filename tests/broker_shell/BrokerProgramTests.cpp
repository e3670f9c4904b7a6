// MorvelBroker run whole, as a user starts it: a job on its timer moving orders from an SQLite
// file into PostgreSQL, between MariaDB and PostgreSQL both ways, a second start of the same
// name, and a stop while a run is in progress.
#include "BrokerFolderFixture.h"
#include "MariaTestServer.h"
#include "PgTestServer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <chrono>
#include <functional>
#include <utility>

namespace brokershell {
namespace {

using executortest::Engine;
using executortest::TestDatabase;

constexpr int kWaitMs = 60000;

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = kWaitMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    QThread::msleep(100);
  }
  return condition();
}

class Broker {
 public:
  explicit Broker(const QString& folder) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("MORVEL_BROKER_HOME", folder);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral(MORVEL_BROKER_PROGRAM), {});
  }
  ~Broker() {
    if (process.state() != QProcess::NotRunning) {
      process.kill();
      process.waitForFinished();
    }
  }
  QProcess process;
};

QString Name(const char* test) { return QStringLiteral("%1 %2").arg(test).arg(QCoreApplication::applicationPid()); }

TEST(BrokerProgram, RunsItsJobOnTheTimerAndTheSecondStartEndsAtOnce) {
  REQUIRE_PG();
  TestDatabase source(Engine::Sqlite, "orders");
  TestDatabase dest(Engine::Postgres, "archive");
  BrokerFolder folder(source, dest, 50);
  folder.WriteIni({Name("timer"), 1, 5});
  folder.WriteJobList(BrokerFolder::JobItem("Orders to archive", "1", "0", true));

  Broker broker(folder.Path());
  ASSERT_TRUE(broker.process.waitForStarted());
  ASSERT_TRUE(WaitUntil([&] { return folder.SentOrders() == 50; })) << folder.LogText().toStdString();
  EXPECT_EQ(folder.ArchivedOrders(), 50);
  // New rows are taken by a later tick.
  source.Run("INSERT INTO orders VALUES (1001, 'late', 'NEW'), (1002, 'later', 'NEW');");
  ASSERT_TRUE(WaitUntil([&] { return folder.SentOrders() == 52; }));
  EXPECT_EQ(dest.Run("SELECT customer FROM archive WHERE order_id > 1000 ORDER BY order_id"), "late\nlater\n");

  Broker second(folder.Path());
  ASSERT_TRUE(second.process.waitForFinished(15000));
  EXPECT_EQ(second.process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.process.exitCode(), 0);
  EXPECT_EQ(broker.process.state(), QProcess::Running);

  broker.process.terminate();
  ASSERT_TRUE(broker.process.waitForFinished(kWaitMs));
  EXPECT_EQ(broker.process.exitCode(), 0);
  const QString log = folder.LogText();
  EXPECT_TRUE(log.contains("[2] Morvel Broker Program Start"));
  EXPECT_TRUE(log.contains("[3] No. 1 Job Start"));
  EXPECT_TRUE(log.contains("[3] No. 1 Job End"));
  EXPECT_TRUE(log.contains("[5] No. 2 Database ConnectString = ")) << log.toStdString();
  EXPECT_FALSE(log.contains(QString::fromStdString(";PWD=" + testenv::pgServer()->password)));
  EXPECT_FALSE(log.contains(QString::fromStdString("Password=" + testenv::pgServer()->password)));
}

TEST(BrokerProgram, MovesOrdersFromMariaDbToPostgreSqlAndBack) {
  REQUIRE_PG();
  REQUIRE_MARIA();
  const std::string customer = "O'Brien & Grüße, 東京 😀";
  for (const auto& [from, to] : {std::pair{Engine::Maria, Engine::Postgres}, std::pair{Engine::Postgres, Engine::Maria}}) {
    SCOPED_TRACE(from == Engine::Maria ? "MariaDB to PostgreSQL" : "PostgreSQL to MariaDB");
    TestDatabase source(from, "orders");
    TestDatabase dest(to, "archive");
    BrokerFolder folder(source, dest, 20);
    source.Run("UPDATE orders SET customer = '" + QString::fromStdString(customer).replace("'", "''").toStdString() +
               "' WHERE order_id = 7;");
    folder.WriteIni({Name("families"), 1, 5});
    folder.WriteJobList(BrokerFolder::JobItem("Orders to archive", "1", "0", true));

    Broker broker(folder.Path());
    ASSERT_TRUE(broker.process.waitForStarted());
    ASSERT_TRUE(WaitUntil([&] { return folder.SentOrders() == 20; })) << folder.LogText().toStdString();
    EXPECT_EQ(folder.ArchivedOrders(), 20);
    EXPECT_EQ(dest.Run("SELECT customer FROM archive WHERE order_id IN (7, 8) ORDER BY order_id"),
              customer + "\ncustomer 8\n");
    broker.process.terminate();
    ASSERT_TRUE(broker.process.waitForFinished(kWaitMs));
    EXPECT_EQ(broker.process.exitCode(), 0);
  }
}

TEST(BrokerProgram, StoppedWhileAJobRunsItFinishesTheRunAndLosesNothing) {
  REQUIRE_PG();
  constexpr int kOrders = 1000;
  TestDatabase source(Engine::Sqlite, "orders");
  TestDatabase dest(Engine::Postgres, "archive");
  BrokerFolder folder(source, dest, kOrders);
  folder.WriteIni({Name("stop"), 1, 3});
  folder.WriteJobList(BrokerFolder::JobItem("Orders to archive", "1", "0", true));

  Broker broker(folder.Path());
  ASSERT_TRUE(broker.process.waitForStarted());
  ASSERT_TRUE(WaitUntil([&] { return folder.ArchivedOrders() > 0; }, kWaitMs));
  broker.process.terminate();
  const bool midRun = folder.ArchivedOrders() < kOrders;
  ASSERT_TRUE(broker.process.waitForFinished(kWaitMs * 3));
  EXPECT_EQ(broker.process.exitCode(), 0);
  EXPECT_TRUE(midRun) << "the stop came after the run";
  EXPECT_EQ(folder.ArchivedOrders(), kOrders);
  EXPECT_EQ(folder.SentOrders(), kOrders);
  EXPECT_TRUE(folder.LogText().contains("[3] No. 1 Job End"));
}

TEST(BrokerProgram, AFailedLoadEndsWithMinusOne) {
  TestDatabase source(Engine::Sqlite, "orders");
  TestDatabase dest(Engine::Sqlite, "archive");
  BrokerFolder folder(source, dest, 1);
  folder.WriteIni({Name("load"), 1, 2});
  // A job list whose step names a database the list lacks: the load fails, silently.
  folder.WriteJobList(BrokerFolder::JobItem("Orders", "60", "0", true).replace("\"Archive\"", "\"Nowhere\""));
  Broker broker(folder.Path());
  ASSERT_TRUE(broker.process.waitForFinished(kWaitMs));
  EXPECT_EQ(broker.process.exitCode(), 255);
  EXPECT_TRUE(folder.LogText().contains("Nowhere")) << folder.LogText().toStdString();
}

}  // namespace
}  // namespace brokershell
