// MorvelBroker run whole, as a user starts it: a job on its timer moving orders from an SQLite
// file into PostgreSQL, between MariaDB and PostgreSQL both ways, a second start of the same
// name, and a stop while a run is in progress.
#include "BrokerFolderFixture.h"
#include "MariaTestServer.h"
#include "PgTestServer.h"
#include "PrivateServer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <functional>
#include <memory>
#include <utility>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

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
  // `runtimeFolder`: the XDG runtime folder the broker is given, when not the test's own;
  // `cipherKey`: its MORVEL_CIPHER_KEY when not empty. With either, or with `keepErrors`, its
  // standard error is kept for Errors() instead of passed on. `inChild` runs in the new process
  // before the program starts.
  explicit Broker(const QString& folder, const QString& runtimeFolder = {}, const QString& cipherKey = {},
                  bool keepErrors = false, const std::function<void()>& inChild = {}) {
    if (inChild) process.setChildProcessModifier(inChild);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("MORVEL_BROKER_HOME", folder);
    if (!runtimeFolder.isEmpty()) environment.insert("XDG_RUNTIME_DIR", runtimeFolder);
    if (!cipherKey.isEmpty()) environment.insert("MORVEL_CIPHER_KEY", cipherKey);
    process.setProcessEnvironment(environment);
    const bool keep = keepErrors || !runtimeFolder.isEmpty();
    process.setProcessChannelMode(keep ? QProcess::SeparateChannels : QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral(MORVEL_BROKER_PROGRAM), {});
  }
  // What reached standard error so far.
  QString Errors() {
    if (process.state() != QProcess::NotRunning) process.waitForReadyRead(100);
    errors += QString::fromUtf8(process.readAllStandardError());
    return errors;
  }
  QString errors;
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

// A service and a desktop login have different runtime folders: the lock in the program folder
// still keeps the second broker on the same lists from running.
TEST(BrokerProgram, ASecondBrokerOnTheSameFolderEndsWhateverItsRuntimeFolder) {
  TestDatabase source(Engine::Sqlite, "orders");
  TestDatabase dest(Engine::Sqlite, "archive");
  BrokerFolder folder(source, dest, 5);
  folder.WriteIni({Name("folder"), 1, 2});
  folder.WriteJobList(BrokerFolder::JobItem("Orders to archive", "1", "0", true));
  QTemporaryDir firstRuntime;
  QTemporaryDir secondRuntime;
  ASSERT_TRUE(firstRuntime.isValid() && secondRuntime.isValid());
  QFile::setPermissions(firstRuntime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  QFile::setPermissions(secondRuntime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

  Broker first(folder.Path(), firstRuntime.path());
  ASSERT_TRUE(first.process.waitForStarted());
  ASSERT_TRUE(WaitUntil([&] { return folder.SentOrders() == 5; })) << folder.LogText().toStdString();
  Broker second(folder.Path(), secondRuntime.path());
  ASSERT_TRUE(second.process.waitForFinished(15000)) << "two brokers run on one folder";
  EXPECT_EQ(second.process.exitCode(), 0);
  EXPECT_TRUE(second.process.readAllStandardError().contains("another broker is running on "));
  EXPECT_EQ(first.process.state(), QProcess::Running);
  first.process.terminate();
  ASSERT_TRUE(first.process.waitForFinished(kWaitMs));
  EXPECT_EQ(first.process.exitCode(), 0);
  EXPECT_EQ(folder.ArchivedOrders(), 5);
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

// SIGTERM mid-run: the job stops at the next row boundary, so the program ends within seconds
// with every row it archived also marked; the next start delivers the rest, each row once.
TEST(BrokerProgram, SignalledWhileAJobRunsItStopsAtARowAndLosesNothing) {
  REQUIRE_PG();
  constexpr int kOrders = 3000;
  constexpr int kSecondsToEnd = 10;
  TestDatabase source(Engine::Sqlite, "orders");
  TestDatabase dest(Engine::Postgres, "archive");
  BrokerFolder folder(source, dest, kOrders);
  folder.WriteIni({Name("stop"), 1, 2});
  folder.WriteJobList(BrokerFolder::JobItem("Orders to archive", "1", "0", true));

  {
    Broker broker(folder.Path());
    ASSERT_TRUE(broker.process.waitForStarted());
    ASSERT_TRUE(WaitUntil([&] { return folder.ArchivedOrders() > 100; }, kWaitMs));
    const auto signalled = std::chrono::steady_clock::now();
    broker.process.terminate();
    ASSERT_TRUE(broker.process.waitForFinished(kWaitMs * 3));
    const auto took = std::chrono::steady_clock::now() - signalled;
    EXPECT_EQ(broker.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(broker.process.exitCode(), 0);
    EXPECT_LT(took, std::chrono::seconds(kSecondsToEnd));
  }
  const int archived = folder.ArchivedOrders();
  EXPECT_LT(archived, kOrders) << "the run was not stopped";
  EXPECT_EQ(folder.SentOrders(), archived) << "a row archived but not marked, or marked but not archived";
  const QString log = folder.LogText();
  EXPECT_TRUE(log.contains("[2] Shutdown: the jobs stop at their next row")) << log.right(3000).toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral("[2] No. 1 Job stopped for shutdown after "))) << log.right(3000).toStdString();

  Broker again(folder.Path());
  ASSERT_TRUE(again.process.waitForStarted());
  ASSERT_TRUE(WaitUntil([&] { return folder.SentOrders() == kOrders; }, kWaitMs * 3)) << folder.SentOrders();
  EXPECT_EQ(dest.Run("SELECT count(*), count(DISTINCT order_id), min(order_id), max(order_id) FROM archive"),
            "3000|3000|1|3000\n");
  EXPECT_EQ(folder.LogText().count("[2] No. 1 Job"), 1) << "no job error but the stop: "
                                                        << folder.LogText().right(3000).toStdString();
  again.process.terminate();
  ASSERT_TRUE(again.process.waitForFinished(kWaitMs));
  EXPECT_EQ(again.process.exitCode(), 0);
}

// The largest file the broker may write (RLIMIT_FSIZE) stands for a disk that fills mid-run: the
// kernel takes part of a line and refuses the rest, as a full disk does. Raising it frees the disk.
constexpr rlim_t kLogRoom = 48 * 1024;

void LimitFileSize() {
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = kLogRoom;
  setrlimit(RLIMIT_FSIZE, &limit);
}

bool FreeFileSize(pid_t broker) {
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  return prlimit(broker, RLIMIT_FSIZE, &limit, nullptr) == 0;
}

// A log that cannot be written: the rows move all the same, standard error says so once, and
// once that the log is written again, and the file holds no cut line.
TEST(BrokerProgram, ALogThatCannotBeWrittenIsSaidOnceAndSoIsItsReturn) {
  constexpr int kOrders = 300;
  struct Case {
    const char* name;
    std::function<void()> inChild;
    const char* reason;
    std::function<bool(BrokerFolder&, pid_t)> mend;
  };
  const Case cases[] = {
      {"the log folder is a file", {}, "Not a directory",
       [](BrokerFolder& folder, pid_t) { return QFile::remove(folder.Path() + "/Log"); }},
      {"the disk fills mid-run", LimitFileSize, "File too large",
       [](BrokerFolder&, pid_t broker) { return FreeFileSize(broker); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestDatabase source(Engine::Sqlite, "orders");
    TestDatabase dest(Engine::Sqlite, "archive");
    BrokerFolder folder(source, dest, kOrders);
    folder.WriteIni({Name("log lost"), 1, 4});
    folder.WriteJobList(BrokerFolder::JobItem("Orders to archive", "1", "0", true));
    if (!c.inChild) {
      QFile blocker(folder.Path() + "/Log");
      ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    Broker broker(folder.Path(), {}, {}, true, c.inChild);
    ASSERT_TRUE(broker.process.waitForStarted());
    ASSERT_TRUE(WaitUntil([&] { return folder.SentOrders() == kOrders; })) << broker.Errors().toStdString();
    const QString lost = QStringLiteral("Morvel Broker: The log cannot be written (%1/Log/").arg(folder.Path());
    EXPECT_EQ(broker.Errors().count(lost), 1) << broker.Errors().toStdString();
    EXPECT_TRUE(broker.Errors().contains(QStringLiteral(": %1): its lines are lost until it can\n").arg(c.reason)))
        << broker.Errors().toStdString();

    ASSERT_TRUE(c.mend(folder, broker.process.processId()));
    const QString back = QStringLiteral("Morvel Broker: The log can be written again (%1/Log/").arg(folder.Path());
    ASSERT_TRUE(WaitUntil([&] { return broker.Errors().contains(back); })) << broker.Errors().toStdString();
    ASSERT_TRUE(WaitUntil([&] { return folder.LogText().contains("[3] No. 1 Job End"); }));
    broker.process.terminate();
    ASSERT_TRUE(broker.process.waitForFinished(kWaitMs));
    EXPECT_EQ(broker.process.exitCode(), 0);
    EXPECT_EQ(broker.Errors().count(lost), 1) << broker.Errors().toStdString();
    EXPECT_EQ(broker.Errors().count(back), 1) << broker.Errors().toStdString();
    EXPECT_EQ(folder.ArchivedOrders(), kOrders);
    // A cut line runs into the next: two time stamps on one line, or a file that ends mid-line.
    static const QRegularExpression stamp(QStringLiteral(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} (\[\d\]|----) )"));
    const QString log = folder.LogText();
    EXPECT_TRUE(log.contains(QStringLiteral("lines could not be written before this one (%1)").arg(c.reason)));
    EXPECT_TRUE(log.endsWith(u'\n'));
    for (const QString& line : log.split(u'\n', Qt::SkipEmptyParts)) {
      EXPECT_TRUE(line.indexOf(stamp) == 0 && line.count(stamp) == 1) << "a cut line: " << line.toStdString();
    }
  }
}

// A loopback port that takes connections and never answers: a web host or an agent that hangs.
class SilentListener {
 public:
  SilentListener() {
    socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(socket, reinterpret_cast<sockaddr*>(&address), length);
    ::listen(socket, 16);
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
  }
  ~SilentListener() { ::close(socket); }
  QString Url(const char* path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path); }

 private:
  int socket = -1;
  int port = 0;
};

// SIGTERM while a web host or the agent keeps a request waiting: the request is aborted, the
// row stays unmarked, the log says where the job stopped, and the program ends within seconds.
TEST(BrokerProgram, SignalledWhileARemoteRequestWaitsItEndsWithinSeconds) {
  constexpr auto kSecondsToEnd = std::chrono::seconds(5);
  SilentListener silent;
  const QString webHostJob =
      "  <job_item job_name=\"Hook\" interval=\"1\" hour=\"0\" autostart=\"Y\">\n"
      "    <source database_name=\"Orders\" Tamsel=\"N\"><source_query filename=\"queries/orders.sql\"/></source>\n"
      "    <destination database_name=\"Archive\" Tamsel=\"N\"><destination_webhost><url>" + silent.Url("/hook") +
      "</url><send_data>id=#order_id#</send_data></destination_webhost></destination>\n"
      "    <mark><mark_query filename=\"queries/mark.sql\"/></mark>\n  </job_item>\n";
  const QString agentJob =
      "  <job_item job_name=\"Remote\" interval=\"1\" hour=\"0\" autostart=\"Y\">\n"
      "    <source database_name=\"Remote\" Tamsel=\"Y\"><source_query filename=\"queries/orders.sql\"/></source>\n"
      "    <destination database_name=\"Archive\" Tamsel=\"N\">\n"
      "      <destination_query filename=\"queries/archive.sql\"/>\n    </destination>\n  </job_item>\n";
  struct Case {
    const char* name;
    QString jobItem;
    const char* inFlight;  // the line logged just before the request
  };
  const Case cases[] = {
      {"a web host that never answers", webHostJob, "Destination Send Data URL = "},
      {"an agent that never answers", agentJob, "Tamsel Source Connect String = "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestDatabase source(Engine::Sqlite, "orders");
    TestDatabase dest(Engine::Sqlite, "archive");
    BrokerFolder folder(source, dest, 3);
    folder.AddDatabase("Remote", "Endpoint=" + silent.Url("/soap") + ";Database=remote.db");
    folder.WriteIni({Name("remote"), 1, 3});
    folder.WriteJobList(c.jobItem);
    Broker broker(folder.Path());
    ASSERT_TRUE(WaitUntil([&] { return folder.LogText().contains(c.inFlight); })) << folder.LogText().toStdString();
    QThread::msleep(1500);  // well inside the request
    const auto signalled = std::chrono::steady_clock::now();
    broker.process.terminate();
    ASSERT_TRUE(broker.process.waitForFinished(kWaitMs * 2));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - signalled);
    std::printf("SIGTERM to exit with %s: %lld ms\n", c.name, static_cast<long long>(took.count()));
    EXPECT_LT(took, kSecondsToEnd);
    EXPECT_EQ(broker.process.exitCode(), 0);
    EXPECT_EQ(folder.SentOrders(), 0);
    EXPECT_EQ(folder.ArchivedOrders(), 0);
    const QString log = folder.LogText();
    EXPECT_TRUE(log.contains("stopped for shutdown while the request was in flight")) << log.toStdString();
    EXPECT_TRUE(log.contains("[2] No. 1 Job stopped for shutdown after ")) << log.toStdString();
  }
}

// A FIFO or a link to a device in place of a list or a query file is refused unread, with the
// reason, as a damaged list is: the program neither blocks in open() nor fills the memory.
TEST(BrokerProgram, AListOrQueryFileThatIsNoRegularFileIsRefusedWithTheReason) {
  struct Case {
    const char* file;
    bool fifo;  // else a link to /dev/zero
    const char* reason;
  };
  const Case cases[] = {
      {"Morvel Joblist.xml", true, "is a FIFO, not a regular file"},
      {"Morvel Joblist.xml", false, "is a device, not a regular file"},
      {"Morvel Database.xml", false, "is a device, not a regular file"},
      {"queries/orders.sql", true, "is a FIFO, not a regular file"},
      {"queries/archive.sql", false, "is a device, not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.fifo ? " as a FIFO" : " as a link to /dev/zero"));
    TestDatabase source(Engine::Sqlite, "orders");
    TestDatabase dest(Engine::Sqlite, "archive");
    BrokerFolder folder(source, dest, 1);
    folder.WriteIni({Name("hostile"), 1, 2});
    folder.WriteJobList(BrokerFolder::JobItem("Orders", "60", "0", true));
    const QByteArray path = QFile::encodeName(folder.Path() + u'/' + QString::fromUtf8(c.file));
    ASSERT_EQ(::unlink(path.constData()), 0);
    ASSERT_EQ(c.fifo ? ::mkfifo(path.constData(), 0600) : ::symlink("/dev/zero", path.constData()), 0);
    Broker broker(folder.Path());
    EXPECT_TRUE(WaitUntil([&] { return folder.LogText().contains(QString::fromUtf8(c.reason)); }, 20000))
        << folder.LogText().toStdString();
    EXPECT_TRUE(folder.LogText().contains(QString::fromUtf8(c.file).section(u'/', -1))) << folder.LogText().toStdString();
    broker.process.terminate();
    ASSERT_TRUE(broker.process.waitForFinished(20000));
    EXPECT_EQ(broker.process.exitCode(), 255);
    EXPECT_EQ(folder.ArchivedOrders(), 0);
  }
}

// The settings file read as a FIFO would block the start: it is not read, the line says why, and
// the broker runs on the defaults.
TEST(BrokerProgram, ASettingsFileThatIsNoRegularFileIsNotReadAndTheBrokerRuns) {
  TestDatabase source(Engine::Sqlite, "orders");
  TestDatabase dest(Engine::Sqlite, "archive");
  BrokerFolder folder(source, dest, 5);
  folder.WriteJobList(BrokerFolder::JobItem("Orders", "1", "0", true));
  const QByteArray path = QFile::encodeName(folder.Path() + QStringLiteral("/Morvel Broker.ini"));
  ASSERT_EQ(::mkfifo(path.constData(), 0600), 0);
  Broker broker(folder.Path());
  ASSERT_TRUE(WaitUntil([&] { return folder.SentOrders() == 5; }, 30000)) << folder.LogText().toStdString();
  EXPECT_TRUE(folder.LogText().contains("Morvel Broker.ini not read: is a FIFO, not a regular file"))
      << folder.LogText().toStdString();
  broker.process.terminate();
  ASSERT_TRUE(broker.process.waitForFinished(kWaitMs));
  EXPECT_EQ(broker.process.exitCode(), 0);
}

// SIGTERM while the destination server does not answer (every process of it stopped): the broker
// ends within seconds all the same, naming the job and the row it left; the server rolls back
// what was open once it runs again, and the next start delivers every row.
TEST(BrokerProgram, SignalledWhileTheDestinationServerHangsItEndsAndNamesTheRowItLeft) {
  REQUIRE_PG();
  REQUIRE_MARIA();
  constexpr int kOrders = 1000;
  constexpr auto kSecondsToEnd = std::chrono::seconds(10);
  struct Case {
    const char* name;
    Engine engine;
    std::function<std::unique_ptr<executortest::PrivateServer>()> start;
  };
  const Case cases[] = {
      {"MariaDB", Engine::Maria, [] { return std::make_unique<executortest::PrivateMariaServer>(); }},
      {"PostgreSQL", Engine::Postgres, [] { return std::make_unique<executortest::PrivatePgServer>(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<executortest::PrivateServer> server = c.start();
    ASSERT_TRUE(server->Started());
    // No key: a row whose commit the server took after all shows as a second copy.
    ASSERT_EQ(server->Sql("CREATE TABLE archive (order_id INTEGER, customer VARCHAR(50))"), "");
    const auto archived = [&] { return QString::fromStdString(server->Sql("SELECT count(*) FROM archive")).toInt(); };
    TestDatabase source(Engine::Sqlite, "orders");
    TestDatabase unused(Engine::Sqlite, "unused");
    BrokerFolder folder(source, unused, kOrders);
    folder.MoveArchiveTo(c.engine, QString::fromStdString(server->ConnectionString()));
    folder.WriteIni({Name("hang"), 1, 3});
    folder.WriteJobList(BrokerFolder::JobItem("Orders to archive", "1", "0", true));

    Broker broker(folder.Path(), {}, {}, true);
    ASSERT_TRUE(WaitUntil([&] { return archived() > 200; })) << folder.LogText().right(3000).toStdString();
    ASSERT_TRUE(server->Pause());
    QThread::msleep(500);  // the run is inside a call to the server now
    const auto signalled = std::chrono::steady_clock::now();
    broker.process.terminate();
    ASSERT_TRUE(broker.process.waitForFinished(kWaitMs)) << "waits for the stopped server";
    EXPECT_LT(std::chrono::steady_clock::now() - signalled, kSecondsToEnd);
    EXPECT_EQ(broker.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(broker.process.exitCode(), 0);
    const QString log = folder.LogText();
    static const QRegularExpression left(QStringLiteral(R"(\[2\] No\. 1 Job left at row \d+ \(#order_id#=\d+\) for )"
                                                        R"(the shutdown, (inside a call|while its commit waited))"));
    const QRegularExpressionMatch leftLine = left.match(log);
    ASSERT_TRUE(leftLine.hasMatch()) << log.right(3000).toStdString();
    const bool inCommit = leftLine.captured(1) == u"while its commit waited";

    server->Resume();
    const int sent = folder.SentOrders();
    // What the server rolled back is gone once it has run again; a commit it took stays.
    ASSERT_TRUE(WaitUntil([&] { return archived() == sent || (inCommit && archived() == sent + 1); }))
        << archived() << " archived, " << sent << " sent";
    const int twice = archived() - sent;  // the row whose commit the server took after all
    EXPECT_LT(sent, kOrders) << "the run was not stopped";

    Broker again(folder.Path());
    ASSERT_TRUE(WaitUntil([&] { return folder.SentOrders() == kOrders; }, kWaitMs * 3)) << folder.SentOrders();
    EXPECT_EQ(server->Sql("SELECT count(DISTINCT order_id) FROM archive"), std::to_string(kOrders) + "\n");
    EXPECT_EQ(archived(), kOrders + twice);
    again.process.terminate();
    ASSERT_TRUE(again.process.waitForFinished(kWaitMs));
    EXPECT_EQ(again.process.exitCode(), 0);
  }
}

// Run as a service (offscreen, no display), a start that fails says why on standard error and
// ends with -1 at once: no box waits for an OK that no one can give.
TEST(BrokerProgram, AFailedStartWithoutAScreenSaysWhyAndEndsWithMinusOne) {
  REQUIRE_PG();
  struct Case {
    const char* name;
    Engine source;
    QString cipherKey;
    std::function<void(BrokerFolder&)> spoil;
    QString errors;  // what standard error holds, with FOLDER for the program folder
  };
  const Case cases[] = {
      {"job list missing", Engine::Sqlite, {}, [](BrokerFolder& folder) { folder.RemoveJobList(); },
       " XML Load File \nFOLDER/Morvel Joblist.xml\n\n Program Exit\n"},
      {"step names a database the list lacks", Engine::Sqlite, {},
       [](BrokerFolder& folder) {
         folder.WriteJobList(BrokerFolder::JobItem("Orders", "60", "0", true).replace("\"Archive\"", "\"Nowhere\""));
       },
       " The configuration did not load: \nNo. 1 Job Destination database_name [Nowhere] is not in the database "
       "list\n\n Program Exit\n"},
      {"password made with another cipher key", Engine::Postgres, QStringLiteral("not the key it was made with"),
       [](BrokerFolder&) {},
       " The configuration did not load: \nNo. 1 Password Decryption Error\nNo. 1 database_name [Orders]: The cipher "
       "text does not match the cipher key, or it was altered\n\n Program Exit\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestDatabase source(c.source, "orders");
    TestDatabase dest(Engine::Sqlite, "archive");
    BrokerFolder folder(source, dest, 1);
    folder.WriteIni({Name("failed start"), 1, 2});
    folder.WriteJobList(BrokerFolder::JobItem("Orders", "60", "0", true));
    c.spoil(folder);
    Broker broker(folder.Path(), {}, c.cipherKey, true);
    ASSERT_TRUE(broker.process.waitForFinished(kWaitMs)) << "waits for an answer no one can give";
    EXPECT_EQ(broker.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(broker.process.exitCode(), 255);
    // Qt's own warnings may come before or after it.
    const QString errors = broker.Errors();
    EXPECT_TRUE(errors.contains(QString(c.errors).replace("FOLDER", folder.Path()))) << errors.toStdString();
  }
}

}  // namespace
}  // namespace brokershell
