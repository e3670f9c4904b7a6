// The agent client against the real test agent: a SOAP exchange over HTTP, run on SQLite.
#include "AgentTestServer.h"
#include "CMorvelMarkup.h"
#include "CMorvelWebDBExecutor.h"
#include "OdbcTestEnv.h"
#include "PeakMemory.h"
#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

class WebDBExecutorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(agent.Running()) << "the test agent did not start";
    database = QString::fromStdString(testenv::newTempPath(".db"));
    QFile file(database);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));  // an empty file is an empty SQLite database
  }

  // A connected executor; the test fails when it cannot connect.
  void Connect(CMorvelWebDBExecutor& executor, const QString& extra = QString()) {
    ASSERT_EQ(executor.Connect(agent.ConnectionText(database, extra)), IResultConnected)
        << executor.GetLastErrorText().toStdString();
  }

  QString MustExecute(CMorvelWebDBExecutor& executor, const QString& request) {
    QString error;
    QString reply = executor.SoapExecute(request, error);
    EXPECT_FALSE(reply.isEmpty()) << request.toStdString() << ": " << error.toStdString();
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    return reply;
  }

  AgentTestServer agent;
  QString database;
};

TEST_F(WebDBExecutorTest, RowsTravelAsXmlAndSurviveMarkupCharacters) {
  CMorvelWebDBExecutor executor;
  EXPECT_NE(executor.connected, 1);
  Connect(executor);
  EXPECT_EQ(executor.connected, 1);
  MustExecute(executor, "CREATE TABLE t(id INTEGER, name TEXT)");
  MustExecute(executor, QStringLiteral("INSERT INTO t VALUES (1, 'A & B <c> \"q\"'), (2, 'Zoë 100%')"));
  QString reply = MustExecute(executor, "SELECT id AS ID, name AS NAME FROM t ORDER BY id");

  CMorvelMarkup markup;
  ASSERT_TRUE(markup.SetDoc(reply));
  ASSERT_TRUE(markup.FindElem());
  EXPECT_EQ(markup.GetTagName(), "Response");
  ASSERT_TRUE(markup.IntoElem());
  QStringList names;
  while (markup.FindElem("ROW")) {
    ASSERT_TRUE(markup.IntoElem());
    ASSERT_TRUE(markup.FindElem("NAME"));
    names << markup.GetData();
    markup.OutOfElem();
  }
  EXPECT_EQ(names, QStringList({"A & B <c> \"q\"", QStringLiteral("Zoë 100%")}));
}

TEST_F(WebDBExecutorTest, StatementWithoutRowsGivesAnEmptyResponse) {
  CMorvelWebDBExecutor executor;
  Connect(executor);
  QString reply = MustExecute(executor, "CREATE TABLE empty_one(x)");
  EXPECT_EQ(reply, R"(<?xml version="1.0" encoding="utf-8"?><Response></Response>)");
}

TEST_F(WebDBExecutorTest, FailedConnectLeavesItUnconnectedAndCanBeRetried) {
  AgentTestServer closedAgent;
  int closedPort = closedAgent.Port();
  closedAgent.Stop();
  struct Case {
    QString connectionText;
    std::uint32_t code;
  };
  const Case cases[] = {
      {QStringLiteral("Database=%1").arg(database), IResultBadConnectionText * 1000},
      {QStringLiteral("Endpoint=ftp://127.0.0.1/x;Database=%1").arg(database), IResultBadConnectionText * 1000},
      {QStringLiteral("Endpoint=http://127.0.0.1:%1/morvel-webdb;Database=%2").arg(closedPort).arg(database),
       IResultTransportError * 1000 + 7},  // libcurl: could not connect
      {agent.ConnectionText("/no/such/folder/x.db"), IResultSoapFault * 1000},
      {QStringLiteral("Endpoint=%1").arg(agent.Endpoint()), IResultSoapFault * 1000},
      // A limit too large to keep would overflow into one every reply exceeds.
      {agent.ConnectionText(database, "MaxReplyMB=8796093022208"), IResultBadConnectionText * 1000},
      {agent.ConnectionText(database, "MaxReplyMB=99999999999999999999999"), IResultBadConnectionText * 1000},
  };
  CMorvelWebDBExecutor executor;
  for (const Case& c : cases) {
    EXPECT_EQ(executor.Connect(c.connectionText), static_cast<IResult>(c.code / 1000)) << c.connectionText.toStdString();
    EXPECT_EQ(executor.GetLastError(), c.code) << c.connectionText.toStdString();
    EXPECT_FALSE(executor.GetLastErrorText().isEmpty());
    EXPECT_EQ(executor.connected, 0);
  }
  Connect(executor);
  EXPECT_EQ(executor.connected, 1);
  CMorvelWebDBExecutor largest;
  Connect(largest, "MaxReplyMB=8796093022207");
  QString errorText;
  EXPECT_FALSE(largest.SoapExecute("SELECT 1 AS one", errorText).isEmpty()) << errorText.toStdString();
}

TEST_F(WebDBExecutorTest, FailedRequestsGiveAnEmptyReplyAndAReason) {
  CMorvelWebDBExecutor unconnected;
  QString error;
  EXPECT_TRUE(unconnected.SoapExecute("SELECT 1", error).isEmpty());
  EXPECT_EQ(unconnected.GetLastError(), IResultNotConnected * 1000u);
  EXPECT_FALSE(error.isEmpty());

  struct Case {
    const char* request;
    std::uint32_t code;
    const char* errorContains;
  };
  const Case cases[] = {
      {"SELECT * FROM missing_table", IResultSoapFault * 1000, "no such table"},
      {"!http500", IResultHttpError * 1000 + 500, "HTTP 500"},
      {"!garbage", IResultBadReply * 1000, "HTTP 200"},
      {"!noresult", IResultBadReply * 1000, "no Result"},
  };
  CMorvelWebDBExecutor executor;
  Connect(executor);
  for (const Case& c : cases) {
    error.clear();
    EXPECT_TRUE(executor.SoapExecute(c.request, error).isEmpty()) << c.request;
    EXPECT_EQ(executor.GetLastError(), c.code) << c.request;
    EXPECT_TRUE(error.contains(c.errorContains)) << c.request << ": " << error.toStdString();
  }
  // The session survives failed requests.
  EXPECT_FALSE(MustExecute(executor, "SELECT 1 AS ONE").isEmpty());
}

TEST_F(WebDBExecutorTest, WarningComesWithTheReply) {
  CMorvelWebDBExecutor executor;
  Connect(executor);
  QString error;
  QString reply = executor.SoapExecute("!warn SELECT 7 AS N", error);
  EXPECT_TRUE(reply.contains("<N>7</N>")) << reply.toStdString();
  EXPECT_EQ(error, "test warning");
}

TEST_F(WebDBExecutorTest, AgentThatGoesAwayFailsTheRequest) {
  CMorvelWebDBExecutor executor;
  Connect(executor);
  agent.Stop();
  QString error;
  EXPECT_TRUE(executor.SoapExecute("SELECT 1", error).isEmpty());
  EXPECT_EQ(executor.GetLastError() / 1000, static_cast<std::uint32_t>(IResultTransportError));
  EXPECT_FALSE(error.isEmpty());
}

TEST_F(WebDBExecutorTest, RequestLongerThanTheTimeoutIsCutOff) {
  CMorvelWebDBExecutor executor;
  Connect(executor, "Timeout=1");
  QString error;
  EXPECT_TRUE(executor.SoapExecute("!sleep 3", error).isEmpty());
  EXPECT_EQ(executor.GetLastError(), IResultTransportError * 1000u + 28);  // libcurl: timed out
}

// An agent that answers without end, quickly or slowly, in Connect or in Execute: the request
// fails at the reply limit or at its timeout, the memory kept stays near the limit, and a
// connected session goes on with its next request.
TEST_F(WebDBExecutorTest, AReplyWithoutEndFailsAtTheLimitOrTheTimeout) {
  constexpr std::uint32_t kTooLarge = IResultTransportError * 1000 + 23;  // libcurl: write error
  constexpr std::uint32_t kTimedOut = IResultTransportError * 1000 + 28;
  struct Case {
    const char* connectItems;
    const char* request;  // null: the Connect answers without end
    std::uint32_t code;
    const char* errorContains;
    long memoryMiB;  // the most the peak may rise
  };
  const Case cases[] = {
      {"MaxReplyMB=2;Timeout=20", "!endless", kTooLarge, "larger than the limit of 2 MB (MaxReplyMB)", 40},
      {"Timeout=60", "!endless", kTooLarge, "larger than the limit of 64 MB (MaxReplyMB)", 3 * 64 + 40},
      {"MaxReplyMB=1;Timeout=2", "!trickle", kTimedOut, "", 40},
      {"MaxReplyMB=2;Timeout=20;!endless", nullptr, kTooLarge, "larger than the limit of 2 MB", 40},
      {"Timeout=2;!trickle", nullptr, kTimedOut, "", 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.connectItems) + " " + (c.request ? c.request : "Connect"));
    testenv::ResetPeakMemory();
    const long before = testenv::PeakMemoryMiB();
    CMorvelWebDBExecutor executor;
    QString error;
    if (c.request) {
      Connect(executor, c.connectItems);
      EXPECT_TRUE(executor.SoapExecute(c.request, error).isEmpty());
    } else {
      EXPECT_EQ(executor.Connect(agent.ConnectionText(database, c.connectItems)), IResultTransportError);
      EXPECT_EQ(executor.connected, 0);
      error = executor.GetLastErrorText();
    }
    EXPECT_EQ(executor.GetLastError(), c.code) << error.toStdString();
    EXPECT_TRUE(error.contains(c.errorContains)) << error.toStdString();
    EXPECT_LT(testenv::PeakMemoryMiB() - before, c.memoryMiB);
    if (c.request) {
      EXPECT_FALSE(MustExecute(executor, "SELECT 1 AS ONE").isEmpty());
    }
  }
}

}  // namespace
