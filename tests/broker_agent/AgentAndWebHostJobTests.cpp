// Jobs whose steps go to the remote query agent (tools/morvel-test-agent on an SQLite file) or
// post their rows to a web host (a loopback HTTP server), run by the job executor.
#include "AgentTestServer.h"
#include "CJobExecutor.h"
#include "ExecutorTestSupport.h"
#include "LoopbackHttpServer.h"
#include "OdbcTestEnv.h"
#include "PeakMemory.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace executortest {
namespace {

class AgentJob : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(agent.Running());
    ASSERT_EQ(remote.Run("CREATE TABLE src (id INTEGER PRIMARY KEY, name TEXT, batch INTEGER, moved INTEGER DEFAULT 0);"
                         "CREATE TABLE dst (id INTEGER PRIMARY KEY, name TEXT);"
                         "CREATE TABLE batches (batch INTEGER PRIMARY KEY, done INTEGER DEFAULT 0);"
                         "INSERT INTO src (id, name, batch) VALUES (1, 'O''Brien & <Co>', 1), (2, '50%', 2), (3, 'plain', 2);"
                         "INSERT INTO batches (batch) VALUES (1), (2);"),
              "");
    ASSERT_EQ(local.Run("CREATE TABLE src (id INTEGER PRIMARY KEY, name TEXT, moved INTEGER DEFAULT 0);"
                        "CREATE TABLE dst (id INTEGER PRIMARY KEY, name TEXT);"
                        "INSERT INTO src (id, name) VALUES (1, 'O''Brien & <Co>'), (2, '50%'), (3, 'plain');"),
              "");
    job.number = 3;
  }

  // The agent's connection text carries a password item, which no log line may show.
  QString AgentConnection() const {
    return agent.ConnectionText(QString::fromStdString(remote.name()), QStringLiteral("PWD=agent-secret"));
  }
  void SourceOnAgent() {
    job.sourceTamsel = "Y";
    job.sourceConnection = AgentConnection();
    job.sourceQuery = "SELECT id, name FROM src WHERE moved = 0 ORDER BY id";
    job.markQuery = "UPDATE src SET moved = 1 WHERE id = #ID#";
  }
  void SourceOnDatabase() {
    job.sourceConnection = local.ConnectionString();
    job.sourceQuery = "SELECT id, name FROM src WHERE moved = 0 ORDER BY id";
    job.markQuery = "UPDATE src SET moved = 1 WHERE id = #id#";
  }

  AgentTestServer agent;
  TestDatabase remote{Engine::Sqlite, "remote"};
  TestDatabase local{Engine::Sqlite, "local"};
  ST_Job job;
  LogRecorder log;
};

TEST_F(AgentJob, AgentRowsGoIntoTheDatabaseAndAreMarkedOnTheAgent) {
  SourceOnAgent();
  job.destConnection = local.ConnectionString();
  job.destQueries.push_back({"INSERT INTO dst (id, name) VALUES (#ID#, '#name#')", {}});
  ASSERT_EQ(RunJob(job, log), 1) << log.Dump().toStdString();
  EXPECT_EQ(local.Run("SELECT id, name FROM dst ORDER BY id"), "1|O'Brien & <Co>\n2|50%\n3|plain\n");
  EXPECT_EQ(remote.Run("SELECT id, moved FROM src ORDER BY id"), "1|1\n2|1\n3|1\n");
  EXPECT_EQ(log.Count("No. 3 Job Tamsel Source Initialize Success"), 1);
  EXPECT_EQ(log.CountContaining("Tamsel Source Connect String = [") , 1);
  EXPECT_EQ(log.CountContaining("PWD=****"), 1);
  EXPECT_EQ(log.CountContaining("agent-secret"), 0);
  EXPECT_EQ(log.Count("No. 3 Job Tamsel Mark Execute Success"), 3);
}

// Row 2 breaks a deferred foreign key, so the destination fails only at its commit: the agent
// must not have marked it by then.
TEST_F(AgentJob, ARowWhoseDestinationCommitFailsStaysUnmarkedOnTheAgent) {
  SourceOnAgent();
  ASSERT_EQ(local.Run("CREATE TABLE allowed (id INTEGER PRIMARY KEY);"
                      "INSERT INTO allowed VALUES (1), (3);"
                      "CREATE TABLE checked (id INTEGER REFERENCES allowed (id) DEFERRABLE INITIALLY DEFERRED);"),
            "");
  job.destConnection = local.ConnectionString() + QStringLiteral(";FKSupport=1");
  job.destQueries.push_back({"INSERT INTO checked (id) VALUES (#ID#)", {}});
  ASSERT_EQ(RunJob(job, log), 1) << log.Dump().toStdString();
  EXPECT_EQ(local.Run("SELECT id FROM checked ORDER BY id"), "1\n3\n");
  EXPECT_EQ(remote.Run("SELECT id, moved FROM src ORDER BY id"), "1|1\n2|0\n3|1\n");
  EXPECT_EQ(log.Count("No. 3 Job Run Summary: rows read = 3, delivered = 2, failed = 1"), 1) << log.Dump().toStdString();

  ASSERT_EQ(local.Run("INSERT INTO allowed VALUES (2)"), "");
  LogRecorder second;
  ASSERT_EQ(RunJob(job, second), 1) << second.Dump().toStdString();
  EXPECT_EQ(local.Run("SELECT id FROM checked ORDER BY id"), "1\n2\n3\n");
  EXPECT_EQ(remote.Run("SELECT count(*) FROM src WHERE moved = 1"), "3\n");
}

// The mark request fails on the agent after the destination committed: the line names the row
// that will arrive again.
TEST_F(AgentJob, AMarkThatFailsAfterTheCommitIsLoggedAsDeliveredButNotMarked) {
  SourceOnAgent();
  ASSERT_EQ(remote.Run("CREATE TRIGGER refuse_two BEFORE UPDATE ON src WHEN new.id = 2 "
                       "BEGIN SELECT RAISE(ABORT, 'row 2 refused'); END;"),
            "");
  job.destConnection = local.ConnectionString();
  job.destQueries.push_back({"INSERT INTO dst (id, name) VALUES (#ID#, '#NAME#')", {}});
  ASSERT_EQ(RunJob(job, log), 1) << log.Dump().toStdString();
  EXPECT_EQ(local.Run("SELECT id FROM dst ORDER BY id"), "1\n2\n3\n");
  EXPECT_EQ(remote.Run("SELECT id, moved FROM src ORDER BY id"), "1|1\n2|0\n3|1\n");
  EXPECT_EQ(log.Count("No. 3 Job Tamsel Mark delivered but not marked, will be sent again: #ID#=2"), 1)
      << log.Dump().toStdString();
}

TEST_F(AgentJob, DatabaseRowsArriveAtTheAgentAsSentAndAreMarkedInTheDatabase) {
  SourceOnDatabase();
  job.destTamsel = "y";
  job.destConnection = AgentConnection();
  job.destQueries.push_back({"INSERT INTO dst (id, name) VALUES (#id#, '#name#')", {}});
  ASSERT_EQ(RunJob(job, log), 1) << log.Dump().toStdString();
  EXPECT_EQ(remote.Run("SELECT id, name FROM dst ORDER BY id"), "1|O'Brien & <Co>\n2|50%\n3|plain\n");
  EXPECT_EQ(local.Run("SELECT id, moved FROM src ORDER BY id"), "1|1\n2|1\n3|1\n");
}

TEST_F(AgentJob, AgentToAgentPassesValuesAsReadWithQuotesDoubled) {
  SourceOnAgent();
  job.destTamsel = "Y";
  job.destConnection = AgentConnection();
  job.destQueries.push_back({"INSERT INTO dst (id, name) VALUES (#id#, '#NAME#')", {}});
  ASSERT_EQ(RunJob(job, log), 1) << log.Dump().toStdString();
  EXPECT_EQ(remote.Run("SELECT id, name FROM dst ORDER BY id"), "1|O'Brien & <Co>\n2|50%\n3|plain\n");
  EXPECT_EQ(remote.Run("SELECT count(*) FROM src WHERE moved = 1"), "3\n");
}

TEST_F(AgentJob, PreRowsFromTheAgentDriveTheSourceAndArePremarked) {
  job.preTamsel = "Y";
  job.preConnection = AgentConnection();
  job.preQuery = "SELECT batch FROM batches WHERE done = 0 ORDER BY batch";
  job.premarkQuery = "UPDATE batches SET done = 1 WHERE batch = #BATCH#";
  SourceOnAgent();
  job.sourceQuery = "SELECT id, name FROM src WHERE batch = #batch# ORDER BY id";
  job.destConnection = local.ConnectionString();
  job.destQueries.push_back({"INSERT INTO dst (id, name) VALUES (#ID#, '#NAME#')", {}});
  ASSERT_EQ(RunJob(job, log), 1) << log.Dump().toStdString();
  EXPECT_EQ(local.Run("SELECT id FROM dst ORDER BY id"), "1\n2\n3\n");
  EXPECT_EQ(remote.Run("SELECT batch, done FROM batches ORDER BY batch"), "1|1\n2|1\n");
  EXPECT_EQ(log.Count("No. 3 Job Tamsel pre_mark Execute Success"), 2);
}

TEST_F(AgentJob, AnEmptyReplyIsNoDataAndSucceeds) {
  SourceOnAgent();
  job.sourceQuery = "SELECT id, name FROM src WHERE id > 100";
  job.destConnection = local.ConnectionString();
  job.destQueries.push_back({"INSERT INTO dst (id, name) VALUES (#ID#, '#NAME#')", {}});
  ASSERT_EQ(RunJob(job, log), 1) << log.Dump().toStdString();
  EXPECT_EQ(log.Count("No. 3 Job Tamsel Source No Data"), 1);
}

// A reply whose document type declares an entity that its rows reference: nothing is expanded or
// read, and no row arrives with "&x;" for its value; the run fails with the reason.
TEST_F(AgentJob, AReplyWithEntityReferencesFailsAndDeliversNothing) {
  SourceOnAgent();
  job.sourceQuery = "!result <?xml version=\"1.0\"?><!DOCTYPE Response [<!ENTITY x SYSTEM \"file:///etc/hostname\">]>"
                    "<Response><ROW><ID>1</ID><NAME>&x;</NAME></ROW></Response>";
  job.destConnection = local.ConnectionString();
  job.destQueries.push_back({"INSERT INTO dst (id, name) VALUES (#ID#, '#NAME#')", {}});
  EXPECT_EQ(RunJob(job, log), 0);
  EXPECT_TRUE(log.HasLevel2Containing("No. 3 Job Tamsel Source Execute Error the result is not XML: line 1: the "
                                      "undefined entity &x;"))
      << log.Dump().toStdString();
  EXPECT_EQ(local.Run("SELECT count(*) FROM dst"), "0\n");
  EXPECT_EQ(log.Count("No. 3 Job Run Summary: rows read = 0, delivered = 0, failed = 0"), 1) << log.Dump().toStdString();
}

TEST_F(AgentJob, AnAgentThatIsGoneFailsTheStepAndMovesNothing) {
  SourceOnAgent();
  job.destConnection = local.ConnectionString();
  job.destQueries.push_back({"INSERT INTO dst (id, name) VALUES (#ID#, '#NAME#')", {}});
  agent.Stop();
  EXPECT_EQ(RunJob(job, log), 0);
  EXPECT_EQ(log.Count("No. 3 Job Tamsel Source Initialize Fail"), 1);
  EXPECT_TRUE(log.HasLevel2Containing("Tamsel Source Initialize Error - Code 3"));
  EXPECT_EQ(local.Run("SELECT count(*) FROM dst"), "0\n");
}

TEST_F(AgentJob, AFailedAgentRequestLeavesTheRowUnmarked) {
  SourceOnAgent();
  job.destTamsel = "Y";
  job.destConnection = AgentConnection();
  // Row 2 breaks the agent's primary key.
  ASSERT_EQ(remote.Run("INSERT INTO dst VALUES (2, 'taken');"), "");
  job.destQueries.push_back({"INSERT INTO dst (id, name) VALUES (#ID#, 'copy')", {}});
  ASSERT_EQ(RunJob(job, log), 1) << log.Dump().toStdString();
  EXPECT_EQ(remote.Run("SELECT id, moved FROM src ORDER BY id"), "1|1\n2|0\n3|1\n");
  EXPECT_TRUE(log.HasLevel2Containing("Tamsel Destination Execute Error - Code 5"));
  EXPECT_EQ(log.Count("No. 3 Job Tamsel Destination Execute Error result is emppty"), 1);
}

// An agent whose reply never ends fails the step at the reply limit with a line naming the job
// and the limit; the broker's memory stays near the limit, the rows stay for the next run, and
// the next job runs as usual.
TEST_F(AgentJob, AnAgentReplyWithoutEndFailsTheJobAndTheNextJobGoesOn) {
  SourceOnAgent();
  job.sourceConnection = AgentConnection() + ";MaxReplyMB=2;Timeout=20";
  job.sourceQuery = "!endless";
  job.destConnection = local.ConnectionString();
  job.destQueries.push_back({"INSERT INTO dst (id, name) VALUES (#ID#, '#NAME#')", {}});
  testenv::ResetPeakMemory();
  const long before = testenv::PeakMemoryMiB();
  EXPECT_EQ(RunJob(job, log), 0);
  EXPECT_LT(testenv::PeakMemoryMiB() - before, 40);
  EXPECT_TRUE(log.HasLevel2Containing("No. 3 Job Tamsel Source Execute Error - Code 3023 - "));
  EXPECT_TRUE(log.HasLevel2Containing("the reply is larger than the limit of 2 MB (MaxReplyMB)")) << log.Dump().toStdString();
  EXPECT_EQ(remote.Run("SELECT count(*) FROM src WHERE moved = 0"), "3\n");

  job.number = 4;
  job.sourceQuery = "SELECT id, name FROM src WHERE moved = 0 ORDER BY id";
  LogRecorder nextLog;
  ASSERT_EQ(RunJob(job, nextLog), 1) << nextLog.Dump().toStdString();
  EXPECT_EQ(local.Run("SELECT id FROM dst ORDER BY id"), "1\n2\n3\n");
  EXPECT_EQ(remote.Run("SELECT count(*) FROM src WHERE moved = 1"), "3\n");
}

// XML readers turn CR and CR LF in text into LF: values with line ends and tabs reach the agent
// and come back from it byte for byte.
TEST_F(AgentJob, LineEndsAndTabsCrossToTheAgentAndBackUnchanged) {
  const char* values = "(11, 'a' || char(13) || 'b'), (12, 'a' || char(13, 10) || 'b'), (13, 'a' || char(9) || 'b'), "
                       "(14, 'a' || char(10) || 'b'), (15, char(13, 10, 13) || ' x ' || char(10, 10, 13))";
  const std::string expected = "11|610D62\n12|610D0A62\n13|610962\n14|610A62\n15|0D0A0D2078200A0A0D\n";
  for (const bool toAgent : {true, false}) {
    SCOPED_TRACE(toAgent ? "to the agent" : "from the agent");
    TestDatabase& from = toAgent ? local : remote;
    TestDatabase& to = toAgent ? remote : local;
    ASSERT_EQ(from.Run(std::string("DELETE FROM src; INSERT INTO src (id, name) VALUES ") + values), "");
    ASSERT_EQ(to.Run("DELETE FROM dst"), "");
    job.sourceTamsel.clear();
    job.destTamsel.clear();
    job.destQueries.clear();
    if (toAgent) {
      SourceOnDatabase();
      job.destTamsel = "Y";
      job.destConnection = AgentConnection();
    } else {
      SourceOnAgent();
      job.destConnection = local.ConnectionString();
    }
    job.destQueries.push_back({"INSERT INTO dst (id, name) VALUES (#ID#, '#NAME#')", {}});
    if (toAgent) job.destQueries.back().query = "INSERT INTO dst (id, name) VALUES (#id#, '#name#')";
    LogRecorder runLog;
    ASSERT_EQ(RunJob(job, runLog), 1) << runLog.Dump().toStdString();
    EXPECT_EQ(to.Run("SELECT id, hex(name) FROM dst ORDER BY id"), expected);
  }
}

// An agent row that lacks a field, or a request naming a column the row has not, would deliver
// the placeholder as text: the rows fail unmarked, with one line a run.
TEST_F(AgentJob, APlaceholderNoFieldFillsFailsTheRowsOnEveryPath) {
  struct Case {
    bool sourceOnAgent;
    const char* destTamsel;
    const char* destination;
    const char* line;
  };
  const Case cases[] = {
      {true, "", "INSERT INTO dst (id, name) VALUES (#ID#, '#W#')",
       "No. 3 Job Destination Placeholder #W# is filled by no column of the row: the rows are not sent"},
      {true, "Y", "INSERT INTO dst (id, name) VALUES (#ID#, '#W#')",
       "No. 3 Job Destination Placeholder #W# is filled by no column of the row: the rows are not sent"},
      {false, "Y", "INSERT INTO dst (id, name) VALUES (#id#, '#nmae#')",
       "No. 3 Job Destination Placeholder #nmae# is filled by no column of the row: the rows are not sent"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.destination);
    job.sourceTamsel.clear();
    job.destTamsel.clear();
    job.destQueries.clear();
    if (c.sourceOnAgent) {
      SourceOnAgent();
    } else {
      SourceOnDatabase();
    }
    job.destTamsel = c.destTamsel;
    job.destConnection = *c.destTamsel ? AgentConnection() : local.ConnectionString();
    job.destQueries.push_back({QString::fromUtf8(c.destination), {}});
    LogRecorder caseLog;
    ASSERT_EQ(RunJob(job, caseLog), 1) << caseLog.Dump().toStdString();
    EXPECT_EQ(caseLog.Count(QString::fromUtf8(c.line)), 1) << caseLog.Dump().toStdString();
    EXPECT_EQ(caseLog.Count("No. 3 Job Run Summary: rows read = 3, delivered = 0, failed = 3"), 1);
    EXPECT_EQ(local.Run("SELECT count(*) FROM dst"), "0\n");
    EXPECT_EQ(remote.Run("SELECT count(*) FROM dst"), "0\n");
    EXPECT_EQ(local.Run("SELECT count(*) FROM src WHERE moved = 1"), "0\n");
    EXPECT_EQ(remote.Run("SELECT count(*) FROM src WHERE moved = 1"), "0\n");
  }
}

class WebHostJob : public AgentJob {
 protected:
  // Runs the job, which must succeed, while another writer adds a row to the file's table `other`
  // every 100 ms, waiting at most 0.9 s (less than the interval, more than a row's commit on a
  // busy machine); what that writer was told when the file was locked.
  std::vector<std::string> WritesRefusedWhileTheJobRuns(TestDatabase& file) {
    std::atomic<bool> running{true};
    std::vector<std::string> refusals;
    std::thread writer([&] {
      while (running) {
        const std::string said = file.Run("PRAGMA busy_timeout = 900; INSERT INTO other VALUES (1);");
        if (said.find("locked") != std::string::npos) refusals.push_back(said);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    });
    const int result = RunJob(job, log);
    running = false;
    writer.join();
    EXPECT_EQ(result, 1) << log.Dump().toStdString();
    return refusals;
  }
  void PostOnly(const QString& url) {
    SourceOnDatabase();
    job.webHostUrl = url;
    job.webHostSendData = "id=#id#&name=#name#";
    job.useWebHost = true;
  }
};

TEST_F(WebHostJob, PostsEachRowAsAFormAndMarksOnlyTheRowsTheHostTook) {
  LoopbackHttpServer host({200, 500, 200});
  PostOnly(host.Url("/hook/in%20box?token=a%2Fb"));
  ASSERT_EQ(RunJob(job, log), 1) << log.Dump().toStdString();
  const std::vector<LoopbackHttpServer::Request> requests = host.Requests();
  ASSERT_EQ(requests.size(), 3u);
  const QByteArray bodies[] = {"id=1&name=O%27Brien%20%26%20%3CCo%3E", "id=2&name=50%25", "id=3&name=plain"};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(requests[i].requestLine, "POST /hook/in%20box?token=a%2Fb HTTP/1.0");
    EXPECT_EQ(requests[i].headers.at("user-agent"), "Broker_Morvel");
    EXPECT_EQ(requests[i].headers.at("content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(requests[i].body, bodies[i]);
  }
  EXPECT_EQ(local.Run("SELECT id, moved FROM src ORDER BY id"), "1|1\n2|0\n3|1\n");
  EXPECT_EQ(log.Count("No. 3 Job Destination Send Request Success Read File = ok 1"), 1);
  EXPECT_EQ(log.Count("No. 3 Job HttpStatus Error"), 1) << log.Dump().toStdString();
  EXPECT_EQ(log.Count("No. 3 Job error code = 500, message = the host answered HTTP 500"), 1);
  EXPECT_EQ(log.CountContaining("Destination Send Data URL = " + host.Url("/hook/in%20box?token=a%2Fb") + "?id=2&name=50%25"),
            1);
}

// Only a 2xx status is a delivery; a redirect is neither followed nor taken for one.
TEST_F(WebHostJob, OnlyA2xxStatusMarksTheRow) {
  LoopbackHttpServer host({302, 201, 303});
  PostOnly(host.Url("/hook"));
  ASSERT_EQ(RunJob(job, log), 1) << log.Dump().toStdString();
  EXPECT_EQ(host.Requests().size(), 3u) << "no redirect followed";
  EXPECT_EQ(local.Run("SELECT id, moved FROM src ORDER BY id"), "1|0\n2|1\n3|0\n");
  EXPECT_EQ(log.Count("No. 3 Job HttpStatus Error"), 2) << log.Dump().toStdString();
  EXPECT_EQ(log.Count("No. 3 Job error code = 302, message = the host answered HTTP 302"), 1);
  EXPECT_EQ(log.Count("No. 3 Job error code = 303, message = the host answered HTTP 303"), 1);
  EXPECT_EQ(log.Count("No. 3 Job Run Summary: rows read = 3, delivered = 1, failed = 2"), 1);
}

TEST_F(WebHostJob, AHostThatCannotBeReachedOrNamedFailsEveryRow) {
  struct Case {
    QString url;
    const char* failure;
    const char* code;
  };
  const Case cases[] = {
      {LoopbackHttpServer::RefusingUrl(), "HttpSendRequest Error", "No. 3 Job error code = 7, message = "},
      {"http://[not a host/hook", "Url Crack error", "No. 3 Job error code = "},
      {"file:///etc/passwd", "HttpSendRequest Error", "No. 3 Job error code = 1, message = "},
  };
  for (const Case& c : cases) {
    LogRecorder caseLog;
    PostOnly(c.url);
    EXPECT_EQ(RunJob(job, caseLog), 1) << caseLog.Dump().toStdString();
    EXPECT_EQ(caseLog.Count(QStringLiteral("No. 3 Job ") + c.failure), 3) << c.url.toStdString();
    EXPECT_EQ(caseLog.CountContaining(c.code), 3) << caseLog.Dump().toStdString();
    EXPECT_EQ(local.Run("SELECT count(*) FROM src WHERE moved = 1"), "0\n");
  }
}

TEST_F(WebHostJob, EveryPostWaitsTheHostsInterval) {
  LoopbackHttpServer host({200});
  PostOnly(host.Url("/hook"));
  job.webHostInterval = 1;
  QElapsedTimer elapsed;
  elapsed.start();
  ASSERT_EQ(RunJob(job, log), 1) << log.Dump().toStdString();
  EXPECT_GE(elapsed.elapsed(), 3000) << "three rows, one second before each post";
  EXPECT_EQ(host.Requests().size(), 3u);
}

// The interval before each post passes outside the row's transactions: another writer of the
// destination file is never kept out.
TEST_F(WebHostJob, TheIntervalHoldsNoLockOnTheDestination) {
  LoopbackHttpServer host({200});
  PostOnly(host.Url("/hook"));
  TestDatabase archive{Engine::Sqlite, "archive"};
  ASSERT_EQ(archive.Run("CREATE TABLE dst (id INTEGER PRIMARY KEY); CREATE TABLE other (x INTEGER);"), "");
  // Destination queries and a post, as a job list with both gives them.
  job.useWebHost = false;
  job.destConnection = archive.ConnectionString();
  job.destQueries.push_back({"INSERT INTO dst (id) VALUES (#id#)", {}});
  job.webHostInterval = 1;
  const std::vector<std::string> refusals = WritesRefusedWhileTheJobRuns(archive);
  EXPECT_EQ(archive.Run("SELECT id FROM dst ORDER BY id"), "1\n2\n3\n");
  EXPECT_TRUE(refusals.empty()) << refusals.size() << " writes refused, the first: " << refusals.front();
}

// The same for the source that the rows are read from and marked in, before the first row too.
TEST_F(WebHostJob, TheIntervalHoldsNoLockOnTheSource) {
  LoopbackHttpServer host({200});
  PostOnly(host.Url("/hook"));
  ASSERT_EQ(local.Run("CREATE TABLE other (x INTEGER);"), "");
  job.webHostInterval = 2;
  const std::vector<std::string> refusals = WritesRefusedWhileTheJobRuns(local);
  EXPECT_EQ(local.Run("SELECT id, moved FROM src ORDER BY id"), "1|1\n2|1\n3|1\n");
  EXPECT_TRUE(refusals.empty()) << refusals.size() << " writes refused, the first: " << refusals.front();
}

TEST_F(WebHostJob, SendDataWithAPlaceholderNoColumnFillsPostsNothing) {
  LoopbackHttpServer host({200});
  PostOnly(host.Url("/hook"));
  job.webHostSendData = "id=#id#&w=#w#";
  ASSERT_EQ(RunJob(job, log), 1) << log.Dump().toStdString();
  EXPECT_TRUE(host.Requests().empty());
  EXPECT_EQ(local.Run("SELECT count(*) FROM src WHERE moved = 1"), "0\n");
  EXPECT_EQ(log.Count("No. 3 Job Destination Placeholder #w# is filled by no column of the row: the rows are not sent"), 1)
      << log.Dump().toStdString();
}

// An https host whose certificate no trusted authority signed, on a server that prints a line
// for every request it gets.
constexpr const char* kTlsHost = R"(
import http.server, ssl, sys
class Hook(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        print("POST", flush=True)
        self.send_response(200)
        self.end_headers()
    def log_message(self, *args):
        pass
server = http.server.HTTPServer(("127.0.0.1", 0), Hook)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(sys.argv[1], sys.argv[2])
server.socket = context.wrap_socket(server.socket, server_side=True)
print(f"PORT {server.server_address[1]}", flush=True)
server.serve_forever()
)";

TEST_F(WebHostJob, AnHttpsHostWithoutATrustedCertificateGetsNothing) {
  const QString folder = QString::fromStdString(testenv::newTempPath("_tls"));
  ASSERT_TRUE(QDir().mkpath(folder));
  const std::string cert = (folder + "/cert.pem").toStdString();
  const std::string key = (folder + "/key.pem").toStdString();
  RunProgram({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days", "1",
              "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
  QProcess host;
  host.start("python3", {"-c", kTlsHost, QString::fromStdString(cert), QString::fromStdString(key)});
  // The port line comes once the server listens, however long a busy machine takes to start
  // it; only the helper's end stops the wait.
  while (!host.canReadLine() && host.waitForReadyRead(-1)) {
  }
  const QByteArray portLine = host.readLine().trimmed();
  ASSERT_TRUE(portLine.startsWith("PORT ")) << portLine.toStdString() << host.readAllStandardError().toStdString();
  PostOnly(QStringLiteral("https://127.0.0.1:%1/hook").arg(QString::fromLatin1(portLine.mid(5))));
  EXPECT_EQ(RunJob(job, log), 1) << log.Dump().toStdString();
  EXPECT_EQ(log.Count("No. 3 Job HttpSendRequest Error"), 3);
  EXPECT_EQ(log.CountContaining("No. 3 Job error code = 60, message = "), 3) << log.Dump().toStdString();
  EXPECT_EQ(local.Run("SELECT count(*) FROM src WHERE moved = 1"), "0\n");
  host.kill();
  host.waitForFinished();
  EXPECT_FALSE(host.readAllStandardOutput().contains("POST"));
}

TEST_F(WebHostJob, AgentRowsArePostedAndMarkedOnTheAgent) {
  LoopbackHttpServer host({200});
  SourceOnAgent();
  job.webHostUrl = host.Url("/hook");
  job.webHostSendData = "id=#id#&name=#NAME#";
  job.useWebHost = true;
  ASSERT_EQ(RunJob(job, log), 1) << log.Dump().toStdString();
  const std::vector<LoopbackHttpServer::Request> requests = host.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].body, "id=1&name=O%27Brien%20%26%20%3CCo%3E");
  EXPECT_EQ(remote.Run("SELECT count(*) FROM src WHERE moved = 1"), "3\n");
}

// User-info in agent endpoints and web-host URLs, well-formed or not, in every spelling libcurl
// reads (any slashes after the scheme, no scheme) and cut by the agent's ";", reaches no log line
// at any level: the log shows such a URL with "****" where the user-info was.
TEST_F(WebHostJob, UserInfoOfAgentAndWebHostUrlsNeverReachesTheLog) {
  LoopbackHttpServer host({200});
  const QString agentPlace = QStringLiteral("127.0.0.1:%1").arg(agent.Port());
  const QString hostPlace = host.Url("").mid(7);
  const QString database = ";Database=" + QString::fromStdString(remote.name());
  struct Case {
    QString sourceConnection;
    QString webHost;
    QStringList secrets;  // besides "Pa55word" and the user names
  };
  const QString agentConnection = "Endpoint=http://agentuser:AgentPa55word@" + agentPlace + "/morvel-webdb" + database;
  const QString hookUrl = "http://hookuser:HookPa55word@" + hostPlace + "/hook";
  const Case cases[] = {
      {agentConnection, hookUrl, {}},
      {"Endpoint=http://agentuser:AgentPa55word@" + agentPlace + database,
       "http://hookuser:HookPa55word@" + hostPlace + "?q=1", {}},
      {"Endpoint=http://agentuser:AgentPa55word@@" + agentPlace + "/soap" + database, hookUrl, {}},
      {"Endpoint=http://agentuser:AgentPa55word@127.0.0.1:99999/soap" + database, hookUrl, {}},
      {"Endpoint=http://agentuser:Agent@Pa55word@[::1/soap" + database, hookUrl, {}},
      {agentConnection, "http://hookuser:HookPa55word@@" + hostPlace + "/hook", {}},
      {agentConnection, "http://hookuser:HookPa55word@127.0.0.1:99999/hook", {}},
      {agentConnection, "http://hookuser:Hook Pa55word@[::1:x/hook", {}},
      {"Endpoint=http://agentuser:Xa1/Pa55word@" + agentPlace + "/soap" + database,
       "http://hookuser:Xh1/Pa55word@" + hostPlace + "/hook", {"Xa1", "Xh1"}},
      {"Endpoint=http://agentuser:Xa2;Pa55word@" + agentPlace + "/soap" + database,
       "http://hookuser:Xh2;Pa55word@" + hostPlace + "/hook", {"Xa2", "Xh2"}},
      {"Endpoint=agentuser:Pa55word@" + agentPlace + database, "hookuser:Pa55word@" + hostPlace + "/hook", {}},
      {"Endpoint=http:\\\\agentuser:Pa55word@" + agentPlace + database, "http:\\\\hookuser:Pa55word@" + hostPlace, {}},
      {"Endpoint=http:/agentuser:Pa55word@" + agentPlace + "/b" + database,
       "http:/hookuser:Pa55word@" + hostPlace + "/b", {}},
      {"Endpoint=http:///agentuser:Pa55word@" + agentPlace + "/e" + database,
       "http:///hookuser:Pa55word@" + hostPlace + "/e", {}},
      {"Endpoint=HTTP:/agentuser:Pa55word@" + agentPlace + "/f" + database,
       "HTTP:/hookuser:Pa55word@" + hostPlace + "/f", {}},
      {"Endpoint=http:/\\agentuser:Pa55word@" + agentPlace + "/g" + database,
       "http:/\\hookuser:Pa55word@" + hostPlace + "/g", {}},
      {"x='//a@b;Endpoint=http://agentuser:Pa55word@" + agentPlace + "/soap;y='" + database, hookUrl, {}},
  };
  job.sourceTamsel = "Y";
  job.sourceQuery = "SELECT id, name FROM src WHERE moved = 0 ORDER BY id";
  job.markQuery = "UPDATE src SET moved = 1 WHERE id = #ID#";
  job.webHostSendData = "id=#ID#";
  job.useWebHost = true;
  int maskedUrls = 0;
  for (const Case& c : cases) {
    job.sourceConnection = c.sourceConnection;
    job.webHostUrl = c.webHost;
    for (int level = Broker_Nolog; level <= Broker_Developer; ++level) {
      SCOPED_TRACE(c.sourceConnection.toStdString() + " / " + c.webHost.toStdString() + " at level " +
                   std::to_string(level));
      remote.Run("UPDATE src SET moved = 0");
      LogRecorder caseLog;
      CJobExecutor executor(&job, caseLog.Sink(), level);
      executor.Run();
      executor.CloseDatabases();
      for (const QString& secret : c.secrets + QStringList{"Pa55word", "agentuser", "hookuser"}) {
        EXPECT_EQ(caseLog.CountContaining(secret), 0) << secret.toStdString() << "\n" << caseLog.Dump().toStdString();
      }
      maskedUrls += caseLog.CountContaining("****@");
    }
  }
  EXPECT_GT(maskedUrls, 0);  // the URLs were logged, masked
  EXPECT_FALSE(host.Requests().empty());  // a well-formed URL got its posts
}

// Rows of the volume runs below; SABREL_BROKER_VOLUME_ROWS sets another count (100000 for a
// full-size run by hand).
int VolumeRows() {
  const int rows = qEnvironmentVariableIntValue("SABREL_BROKER_VOLUME_ROWS");
  return rows > 0 ? rows : 1000;
}

std::string SourceRows(int rows) {
  return "INSERT INTO src (id, name) WITH RECURSIVE n(i) AS (SELECT 101 UNION ALL SELECT i + 1 FROM n WHERE i < " +
         std::to_string(100 + rows) + ") SELECT i, 'row ' || i FROM n;";
}

// Every row of a long agent reply arrives once and is marked once; a second run finds none.
TEST_F(AgentJob, EveryRowOfALongAgentSourceArrivesOnce) {
  const int rows = VolumeRows();
  ASSERT_EQ(remote.Run("DELETE FROM src;" + SourceRows(rows)), "");
  SourceOnAgent();
  job.destConnection = local.ConnectionString();
  job.destQueries.push_back({"INSERT INTO dst (id, name) VALUES (#ID#, '#NAME#')", {}});
  ASSERT_EQ(RunJob(job, log), 1) << log.Dump().right(3000).toStdString();
  const std::string all = std::to_string(rows);
  EXPECT_EQ(local.Run("SELECT count(*), count(DISTINCT id), min(id), max(id) FROM dst"),
            all + "|" + all + "|101|" + std::to_string(100 + rows) + "\n");
  EXPECT_EQ(remote.Run("SELECT count(*) FROM src WHERE moved = 1"), all + "\n");
  EXPECT_EQ(log.Count(QStringLiteral("No. 3 Job Run Summary: rows read = %1, delivered = %1, failed = 0").arg(rows)), 1);
  LogRecorder second;
  ASSERT_EQ(RunJob(job, second), 1);
  EXPECT_EQ(second.Count("No. 3 Job Tamsel Source No Data"), 1);
}

// A host that fails every 1000th post: those rows stay unmarked and go with the next run; every
// row is taken by the host exactly once.
TEST_F(WebHostJob, RowsAHostFailedGoWithTheNextRunAndEveryRowIsTakenOnce) {
  const int rows = VolumeRows();
  ASSERT_EQ(local.Run("DELETE FROM src;" + SourceRows(rows)), "");
  std::vector<int> statuses;
  for (int request = 1; request <= rows; ++request) statuses.push_back(request % 1000 == 0 ? 500 : 200);
  statuses.push_back(200);
  LoopbackHttpServer host(statuses);
  PostOnly(host.Url("/hook"));
  ASSERT_EQ(RunJob(job, log), 1) << log.Dump().right(3000).toStdString();
  const int failed = rows / 1000;
  EXPECT_EQ(log.Count(QStringLiteral("No. 3 Job Run Summary: rows read = %1, delivered = %2, failed = %3")
                          .arg(rows)
                          .arg(rows - failed)
                          .arg(failed)),
            1);
  EXPECT_EQ(local.Run("SELECT count(*) FROM src WHERE moved = 0"), std::to_string(failed) + "\n");
  LogRecorder second;
  ASSERT_EQ(RunJob(job, second), 1);
  EXPECT_EQ(second.Count(QStringLiteral("No. 3 Job Run Summary: rows read = %1, delivered = %1, failed = 0").arg(failed)),
            1);
  EXPECT_EQ(local.Run("SELECT count(*) FROM src WHERE moved = 0"), "0\n");

  const std::vector<LoopbackHttpServer::Request> requests = host.Requests();
  ASSERT_EQ(requests.size(), static_cast<std::size_t>(rows + failed));
  std::map<QByteArray, int> taken;
  for (std::size_t i = 0; i < requests.size(); ++i) {
    if (i >= statuses.size() - 1 || statuses[i] == 200) ++taken[requests[i].body.split('&').value(0)];
  }
  EXPECT_EQ(taken.size(), static_cast<std::size_t>(rows));
  EXPECT_TRUE(std::all_of(taken.begin(), taken.end(), [](const auto& entry) { return entry.second == 1; }));
}

}  // namespace
}  // namespace executortest
