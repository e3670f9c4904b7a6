// Loading the broker's configuration from real files: what every record holds, which lines are
// logged, and how bad input fails the load.
#include "BrokerTestFolder.h"
#include "CJobData.h"

#include "PasswordCipherText.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// The ";" and "}" force the password to be braced in the full connection string, with "}" doubled.
// The logging test also looks for both fragments.
const QString kPgPassword = QStringLiteral("Xy;9}secret");
// No password item here: the database list supplies it encrypted, and binding appends it.
const QString kPgConnection = QStringLiteral("Driver=PostgreSQL;Servername=db.example.test;Port=5432;Database=warehouse;UID=broker");

// Turns a prepared list into its placeholder texts so it can be compared with one vector.
std::vector<QString> placeholders(const std::vector<ST_Prepared>& prepared) {
  std::vector<QString> texts;
  for (const ST_Prepared& element : prepared) texts.push_back(element.placeholder);
  return texts;
}

// Each test gets a fresh folder holding the "full" fixture: three databases and three jobs. A load
// failure in SetUp stops the test before the checks run.
class FullConfigurationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.CopyFixture("full", {{"@SQLITE_FILE@", "/data/local.db"},
                                {"@PG_CONNECTION@", kPgConnection},
                                {"@PG_CIPHER@", EncryptedPassword(kPgPassword)}});
    data = folder.NewJobData();
    ASSERT_TRUE(data->LoadConfiguration());
  }

  BrokerTestFolder folder;
  std::unique_ptr<CJobData> data;
};

// Databases keep file order, numbered from "1". A database without a password uses its string
// unchanged. A database with one gets ";Password={…};" appended, and GetConnectionValue turns that
// back into the plain password.
TEST_F(FullConfigurationTest, DatabaseListWithDecryptedPasswords) {
  EXPECT_EQ(data->DatabaseCount(), 3);
  ASSERT_EQ(data->Databases().size(), 3u);
  const ST_Database& sqlite = *data->Databases()[0];
  EXPECT_EQ(sqlite.number, "1");
  EXPECT_EQ(sqlite.databaseType, "SQLITE");
  EXPECT_EQ(sqlite.databaseName, "LocalStore");
  EXPECT_EQ(sqlite.connectionString, "Driver=SQLite3;Database=/data/local.db");
  EXPECT_EQ(sqlite.fullConnectionString, sqlite.connectionString) << "no password: the string alone";

  const ST_Database& pg = *data->Databases()[1];
  EXPECT_EQ(pg.number, "2");
  EXPECT_EQ(pg.characterSet, "UTF8");
  EXPECT_EQ(pg.listener, "main");
  EXPECT_FALSE(pg.password.isEmpty());
  EXPECT_EQ(pg.fullConnectionString, kPgConnection + ";Password={Xy;9}}secret};");
  EXPECT_EQ(CJobData::GetConnectionValue(pg.fullConnectionString, ConnectionValueKey::Password), kPgPassword);

  const ST_Database& agent = *data->Databases()[2];
  // An element present but empty is read as an empty, non-null text, so isNull() still separates
  // it from a missing value.
  EXPECT_EQ(agent.characterSet, "");
  EXPECT_FALSE(agent.characterSet.isNull());
}

// Job 1 uses every element form: a pre step with two filters, a source with prepared elements and
// filters, two destination queries, a web host, a mark and a premark.
TEST_F(FullConfigurationTest, JobWithEveryElementForm) {
  EXPECT_EQ(data->JobCount(), 3);
  ASSERT_EQ(data->Jobs().size(), 3u);
  const ST_Job& job = *data->Job(1);
  EXPECT_EQ(job.number, 1);
  EXPECT_EQ(job.jobName, "Orders to warehouse");
  EXPECT_EQ(job.interval, 60);
  EXPECT_FALSE(job.hourMode);
  EXPECT_EQ(job.hour, 0) << "hour is read only in hour mode";
  EXPECT_EQ(job.autostart, "y");
  EXPECT_TRUE(job.enabled);

  EXPECT_EQ(job.preDatabaseName, "warehouse");
  EXPECT_EQ(job.preQuery, "SELECT BATCH_ID, CODE FROM batches WHERE state = 'READY'");
  ASSERT_EQ(job.preFilters.size(), 2u);
  EXPECT_EQ(job.preFilters[0].column, "#BATCH_KEY#");
  EXPECT_EQ(job.preFilters[0].function, "BASE64_ENCODING");
  EXPECT_EQ(job.preFilters[0].argument, "#BATCH_ID#");
  EXPECT_EQ(job.preFilters[0].chain, "LEFT(1,xy)^RIGHT(0,zz)");
  EXPECT_EQ(job.preFilters[0].braced, 1);
  EXPECT_EQ(job.preFilters[1].function, "BASE64_DECODING");
  EXPECT_EQ(job.preFilters[1].chain, "");

  // The file's inner line breaks and blanks, such as "#BATCH_ID# \n", are kept; only the two ends
  // are trimmed.
  EXPECT_EQ(job.sourceQuery, "SELECT ORDER_ID, NAME, PAYLOAD\n  FROM orders\n WHERE batch_id = #BATCH_ID# \n   AND status = 'NEW'");
  ASSERT_EQ(job.sourcePrepared.size(), 2u);
  EXPECT_EQ(job.sourcePrepared[1].placeholder, "#SINCE#");
  EXPECT_EQ(job.sourcePrepared[1].out, "") << "a source query's prepared elements are placeholders only";
  EXPECT_EQ(job.sourcePrepared[1].success, "");
  ASSERT_EQ(job.sourceFilters.size(), 2u);
  EXPECT_EQ(job.sourceFilters[0].chain, "RIGHT(2,ab)");
  EXPECT_EQ(job.sourceFilters[0].braced, 0);
  EXPECT_EQ(job.sourceFilters[1].column, "#NAME#");
  EXPECT_EQ(job.sourceFilters[1].argument, "#NAME#");

  ASSERT_EQ(job.destQueries.size(), 2u);
  EXPECT_EQ(job.destQueries[0].query, "INSERT INTO orders_in (order_id, payload) VALUES (?, ?)");
  EXPECT_EQ(placeholders(job.destQueries[0].prepared), std::vector<QString>({"#ORDER_ID#", "#PAYLOAD#"}));
  EXPECT_EQ(job.destQueries[0].prepared[0].out, "N");
  EXPECT_EQ(job.destQueries[1].query, "{call audit_order(#ORDER_ID#, ?)}");
  ASSERT_EQ(job.destQueries[1].prepared.size(), 1u);
  // The second destination query's one element is an out parameter, with the texts that mean
  // success ("1") and failure ("0").
  const ST_Prepared& result = job.destQueries[1].prepared[0];
  EXPECT_EQ(result.out, "Y");
  EXPECT_EQ(result.success, "1");
  EXPECT_EQ(result.failure, "0");
  EXPECT_EQ(result.reserved, "");
  // The web host is still read when destination queries exist, but the queries are the ones used.
  EXPECT_EQ(job.webHostUrl, "http://127.0.0.1:9/hook?src=broker");
  EXPECT_EQ(job.webHostSendData, "id=#ORDER_ID#&name=#NAME#");
  EXPECT_EQ(job.webHostInterval, 5);
  EXPECT_FALSE(job.useWebHost) << "destination queries take precedence";

  EXPECT_EQ(job.markQuery, "UPDATE orders SET status = 'SENT' WHERE order_id = #ORDER_ID#");
  EXPECT_EQ(placeholders(job.markPrepared), std::vector<QString>({"#ORDER_ID#"}));
  EXPECT_EQ(job.premarkQuery, "UPDATE batches SET state = 'DONE' WHERE batch_id = #BATCH_ID#");
  ASSERT_EQ(job.premarkPrepared.size(), 1u);
  EXPECT_EQ(job.premarkPrepared[0].success, "done");
  EXPECT_EQ(job.premarkPrepared[0].failure, "again");
}

// Each step takes the connection string, user, password, character set and listener of the
// database it names.
TEST_F(FullConfigurationTest, StepsAreBoundToTheirDatabases) {
  const ST_Database& pg = *data->Databases()[1];
  const ST_Job& orders = *data->Job(1);
  EXPECT_EQ(orders.preConnection, pg.fullConnectionString) << "names compare without regard to case";
  EXPECT_EQ(orders.preUser, "broker");
  EXPECT_EQ(orders.prePassword, kPgPassword);
  EXPECT_EQ(orders.preCharacterSet, "UTF8");
  EXPECT_EQ(orders.preListener, "main");
  EXPECT_EQ(orders.sourceConnection, "Driver=SQLite3;Database=/data/local.db");
  EXPECT_EQ(orders.sourceUser, "");
  EXPECT_EQ(orders.destConnection, pg.fullConnectionString);
  EXPECT_EQ(orders.destPassword, kPgPassword);

  // Job 2 runs in hour mode, is disabled, and delivers to a web host instead of destination
  // queries.
  const ST_Job& web = *data->Job(2);
  EXPECT_TRUE(web.hourMode);
  EXPECT_EQ(web.interval, 0);
  EXPECT_EQ(web.hour, 1) << "an hour of 24 or more becomes 1";
  EXPECT_FALSE(web.enabled);
  EXPECT_TRUE(web.sourcePrepared.empty()) << "no pre query: the source's prepared elements are ignored";
  // A step on the agent database takes its plain connection string, as that database has no
  // password.
  EXPECT_EQ(web.sourceConnection, data->Databases()[2]->connectionString) << "agent step: the plain string";
  EXPECT_EQ(web.sourceQuery, "<request><sql>SELECT id, value FROM feed</sql></request>");
  EXPECT_TRUE(web.destQueries.empty());
  EXPECT_TRUE(web.useWebHost);
  EXPECT_EQ(web.webHostInterval, 0);
  EXPECT_EQ(web.destConnection, "");

  // Job 3 delivers to the agent database, and its mark file is missing.
  const ST_Job& agents = *data->Job(3);
  EXPECT_EQ(agents.interval, 30);
  EXPECT_EQ(agents.destConnection, data->Databases()[2]->connectionString);
  ASSERT_EQ(agents.destQueries.size(), 1u);
  EXPECT_EQ(agents.destQueries[0].query, "<request><sql>INSERT INTO copy VALUES (#ID#)</sql></request>");
  EXPECT_EQ(agents.markQuery, "") << "a missing query file loads as an empty query";
  // Jobs are numbered 1 to 3 here; 0 and 4 find nothing.
  EXPECT_EQ(data->Job(4), nullptr);
  EXPECT_EQ(data->Job(0), nullptr);
}

// Levels are checked line by line: counts and path lines at 4, the masked connection string at 5.
// Level 2 holds only the two lines about the missing mark file, so the good steps log no errors.
TEST_F(FullConfigurationTest, LogsEveryStepAtItsLevelAndNeverThePassword) {
  const std::vector<LogLine>& log = folder.Log();
  auto has = [&](int level, const QString& text) {
    return std::find(log.begin(), log.end(), LogLine{level, text}) != log.end();
  };
  EXPECT_TRUE(has(4, "3 database list registration success"));
  EXPECT_TRUE(has(4, "No. 1 Password empty!"));
  EXPECT_TRUE(has(4, "No. 3 Password empty!"));
  // The password is masked as "****" in the logged connection string.
  EXPECT_TRUE(has(5, "No. 2 Database ConnectString = " + kPgConnection + ";Password=****;"));
  EXPECT_TRUE(has(4, "Source Query File Path = " + folder.Path() + "/queries/source_orders.sql"));
  EXPECT_TRUE(has(4, "Pre Query File Path = " + folder.Path() + "/queries/pre_batches.sql")) << "\\ read as /";
  EXPECT_TRUE(has(4, "PreMark Query = UPDATE batches SET state = 'DONE' WHERE batch_id = #BATCH_ID#"))
      << "the file's closing line end is not logged";
  EXPECT_EQ(folder.LogAtLevel(2), std::vector<LogLine>({{2, "Mark Query File failed to find."},
                                                        {2, "Mark Query File Path = " + folder.Path() + "/queries/missing_mark.sql"}}));
  // Neither part of kPgPassword may appear in any line, masked connection strings included.
  for (const LogLine& line : log) {
    EXPECT_FALSE(line.text.contains("secret") || line.text.contains("Xy;9")) << line.text.toStdString();
  }
}

// A folder with a working database list and the given job list.
class JobListTest : public ::testing::Test {
 protected:
  // The database list has one database "db" with an empty password element, beside a one-line
  // query file and a one-line filter file for the jobs to name.
  void SetUp() override {
    folder.Write("Morvel Database.xml",
                 "<morvel_database><item database_name=\"db\"><connection_string>DSN=store"
                 "</connection_string><password/></item></morvel_database>");
    folder.Write("q.sql", "SELECT 1");
    folder.Write("f.flt", "#A#=BASE64_ENCODING(#B#)");
  }

  // Each load writes the job list and builds a new CJobData, so nothing carries over between loads
  // but the files and the folder's log. The log keeps growing, which is why some tests count only
  // the lines added after a given point.
  bool Load(const QByteArray& jobList) {
    folder.Write("Morvel Joblist.xml", jobList);
    data = folder.NewJobData();
    return data->LoadConfiguration();
  }

  BrokerTestFolder folder;
  std::unique_ptr<CJobData> data;
};

// One job_item with the given content; the default interval of 10 keeps it out of hour mode.
QByteArray jobList(const QByteArray& jobItemContent, const QByteArray& attributes = "interval=\"10\"") {
  return "<morvel_joblist><job_item " + attributes + ">" + jobItemContent + "</job_item></morvel_joblist>";
}

// The smallest valid source and destination, both on database "db" and reading q.sql.
const QByteArray kSource = "<source database_name=\"db\"><source_query filename=\"q.sql\"/></source>";
const QByteArray kDestination = "<destination database_name=\"db\"><destination_query filename=\"q.sql\"/></destination>";

// Every case must fail the load and log its reason at level 2. A pre element is accepted only
// before the source, and a database name must be one in the list.
TEST_F(JobListTest, BadInputFailsTheLoadWithItsLine) {
  struct Case {
    const char* name;
    QByteArray jobList;
    QString line;
  };
  const Case cases[] = {
      {"malformed XML", "<morvel_joblist><job_item></morvel_joblist>", "Morvel Joblist.xml Load Fail"},
      {"wrong root", "<joblist><job_item/></joblist>", "Morvel Joblist.xml holds no job_item element"},
      {"no job", "<morvel_joblist/>", "Morvel Joblist.xml holds no job_item element"},
      {"pre after source", jobList(kSource + "<pre database_name=\"db\"><pre_query filename=\"q.sql\"/></pre>" + kDestination),
       "source xml structure Fail"},
      {"no source", jobList(kDestination), "source xml structure Fail"},
      {"no source query", jobList("<source database_name=\"db\"/>" + kDestination), "source_query into xml structure Fail"},
      {"no pre query", jobList("<pre database_name=\"db\"/>" + kSource + kDestination), "pre_query into xml structure Fail"},
      {"no destination", jobList(kSource), "destination xml structure Fail"},
      {"no mark query", jobList(kSource + kDestination + "<mark/>"), "mark into xml structure Fail"},
      {"no premark query", jobList(kSource + kDestination + "<premark/>"), "pre mark into xml structure Fail"},
      {"unknown source database",
       jobList("<source database_name=\"nope\"><source_query filename=\"q.sql\"/></source>" + kDestination),
       "No. 1 Job Source database_name [nope] is not in the database list"},
      {"unknown destination database",
       jobList(kSource + "<destination database_name=\"gone\"><destination_query filename=\"q.sql\"/></destination>"),
       "No. 1 Job Destination database_name [gone] is not in the database list"},
      {"unknown pre database",
       jobList("<pre database_name=\"typo\"><pre_query filename=\"q.sql\"/></pre>" + kSource + kDestination),
       "No. 1 Job Pre database_name [typo] is not in the database list"},
      // A name that leads to a folder: the file exists but cannot be read.
      {"pre query unreadable",
       jobList("<pre database_name=\"db\"><pre_query filename=\"\"/></pre>" + kSource + kDestination),
       "Failed to read pre_query file."},
      {"source query unreadable",
       jobList("<source database_name=\"db\"><source_query filename=\"\"/></source>" + kDestination),
       "Failed to read source_query file."},
      {"destination query unreadable",
       jobList(kSource + "<destination database_name=\"db\"><destination_query filename=\".\"/></destination>"),
       "Failed to read destination_query file."},
      {"mark query unreadable", jobList(kSource + kDestination + "<mark><mark_query filename=\"\"/></mark>"),
       "Failed to mark_query file."},
      {"premark query unreadable", jobList(kSource + kDestination + "<premark><premark_query filename=\"\"/></premark>"),
       "Failed to premark_query file."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(Load(c.jobList));
    // Every failure must log at least one line at level 2.
    EXPECT_TRUE(folder.LogAtLevel(2).size() >= 1);
    EXPECT_TRUE(std::find(folder.Log().begin(), folder.Log().end(), LogLine{2, c.line}) != folder.Log().end())
        << "missing line: " << c.line.toStdString();
  }
}

// A placeholder where the server, not the broker, would decide what a value means.
TEST_F(JobListTest, APlaceholderInACommentOrDollarBodyKeepsTheJobListFromLoading) {
  // Each case puts a placeholder where substitution would land inside a comment, a dollar-quoted
  // body or an escape-string literal. The log line names the step, the file, the placeholder and
  // what it stands in. The source case needs a pre query, since only then are the source's
  // placeholders filled, from the pre rows.
  const struct {
    const char* name;
    const char* query;
    const char* kind;
    QByteArray job;
    const char* where;
  } cases[] = {
      {"destination comment", "INSERT INTO t VALUES ('#A#') -- was #B#", "Destination", jobList(kSource + kDestination),
       "#B# stands in a comment"},
      {"mark dollar body", "DO $$ BEGIN UPDATE t SET a = '#A#'; END $$", "Mark",
       jobList(kSource + kDestination + "<mark><mark_query filename=\"hostile.sql\"/></mark>"),
       "#A# stands in a dollar-quoted body"},
      {"source filled by pre rows", "SELECT * FROM t WHERE a = E'#A#'", "Source",
       jobList("<pre database_name=\"db\"><pre_query filename=\"q.sql\"/></pre>"
               "<source database_name=\"db\"><source_query filename=\"hostile.sql\"/></source>" + kDestination),
       "#A# stands in an escape-string literal"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh folder and SetUp for each case remove the previous case's files and log.
    folder = BrokerTestFolder();
    SetUp();
    folder.Write("hostile.sql", c.query);
    QByteArray job = c.job;
    // kDestination names q.sql, so the destination case points it at hostile.sql here.
    if (QByteArray(c.kind) == "Destination") job.replace("destination_query filename=\"q.sql\"", "destination_query filename=\"hostile.sql\"");
    EXPECT_FALSE(Load(job));
    const QString expected = QStringLiteral("No. 1 Job %1 query file hostile.sql: the placeholder %2")
                                 .arg(QString::fromUtf8(c.kind), QString::fromUtf8(c.where));
    EXPECT_TRUE(folder.LogContains(expected)) << "missing line: " << expected.toStdString();
  }
  // Without a pre query the source query is never filled, so its comments may say anything.
  folder = BrokerTestFolder();
  SetUp();
  folder.Write("commented.sql", "SELECT a FROM t -- #A# is filled elsewhere");
  // The same kind of placeholder in a comment is accepted when nothing fills it.
  EXPECT_TRUE(Load(jobList("<source database_name=\"db\"><source_query filename=\"commented.sql\"/></source>" +
                           kDestination)));
}

// A filter line that does not parse fails the whole load, and the message quotes the line with its
// blanks removed.
TEST_F(JobListTest, MalformedFilterLineFailsTheLoadButAnUnreadableFilterFileDoesNot) {
  folder.Write("bad.flt", "#A#=BASE64_ENCODING(#B#)\n#C# = nothing here\n");
  EXPECT_FALSE(Load(jobList("<source database_name=\"db\"><source_query filename=\"q.sql\"/><filter filename=\"bad.flt\"/>"
                            "</source>" +
                            kDestination)));
  EXPECT_TRUE(folder.LogContains("Source Filter line is not column=function(argument)chain: #C#=nothinghere"));

  // An empty filter file name points at the folder itself, which cannot be read. The job still
  // loads, just without source filters.
  ASSERT_TRUE(Load(jobList("<source database_name=\"db\"><source_query filename=\"q.sql\"/><filter filename=\"\"/>"
                           "</source>" +
                           kDestination)));
  EXPECT_TRUE(data->Job(1)->sourceFilters.empty());
  EXPECT_TRUE(folder.LogContains("Source Query File failed to read"));
}

// An interval of 0, or no interval with an hour, gives hour mode. An hour of 24 becomes 1, and
// hour mode without an hour keeps hour 0. "+90" is an interval of 90 seconds.
TEST_F(JobListTest, IntervalAndHourRules) {
  struct Case {
    QByteArray attributes;
    bool hourMode;
    int interval;
    int hour;
  };
  const Case cases[] = {
      {"interval=\"0\" hour=\"5\"", true, 0, 5},
      {"hour=\"7\"", true, 0, 7},
      {"interval=\"0\" hour=\"24\"", true, 0, 1},
      {"interval=\"0\"", true, 0, 0},
      {"interval=\"+90\"", false, 90, 0},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Load(jobList(kSource + kDestination, c.attributes))) << c.attributes.toStdString();
    const ST_Job& job = *data->Job(1);
    EXPECT_EQ(job.hourMode, c.hourMode) << c.attributes.toStdString();
    EXPECT_EQ(job.interval, c.interval) << c.attributes.toStdString();
    EXPECT_EQ(job.hour, c.hour) << c.attributes.toStdString();
  }
  // A job that would quietly run once a day at 00:00 instead is not loaded.
  for (const char* interval : {"soon", "-5", "+", "- 5", "abc"}) {
    // Only the lines this load adds are counted, because the log holds every earlier load's lines
    // too.
    const std::size_t linesBefore = folder.Log().size();
    EXPECT_FALSE(Load(jobList(kSource + kDestination, QByteArray("interval=\"") + interval + "\" hour=\"3\""))) << interval;
    const std::vector<LogLine> lines(folder.Log().begin() + linesBefore, folder.Log().end());
    const LogLine line{2, QStringLiteral("No. 1 Job interval [%1] is not a whole number of seconds (0 = once a day at "
                                         "hour); the job list is not loaded")
                              .arg(QString::fromUtf8(interval))};
    // Each bad interval logs its refusal exactly once, quoting the text as written.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 1) << interval;
  }
}

// A file whose text is "FAIL" is trimmed like any query and loaded, not taken as a read failure.
TEST_F(JobListTest, QueryFileReadingFailIsAQueryNotAFailure) {
  folder.Write("fail.sql", "  FAIL\r\n");
  ASSERT_TRUE(Load(jobList("<source database_name=\"db\"><source_query filename=\"fail.sql\"/></source>" + kDestination)));
  EXPECT_EQ(data->Job(1)->sourceQuery, "FAIL");
}

// With premark before mark, the mark query is read and the premark query stays empty.
TEST_F(JobListTest, MarkAfterPremarkIsReadAndThePremarkIsPassedOver) {
  folder.Write("mark.sql", "UPDATE t SET sent = 1");
  folder.Write("premark.sql", "UPDATE b SET done = 1");
  ASSERT_TRUE(Load(jobList(kSource + kDestination + "<premark><premark_query filename=\"premark.sql\"/></premark>" +
                           "<mark><mark_query filename=\"mark.sql\"/></mark>")));
  EXPECT_EQ(data->Job(1)->markQuery, "UPDATE t SET sent = 1");
  EXPECT_EQ(data->Job(1)->premarkQuery, "");
}

// The url is required: without it, send_data and interval are ignored. Children are searched in
// order url, send_data, interval, each after the one before. An interval ahead of send_data is
// therefore missed and stays 0, and "2x" reads as 2 from its leading digits.
TEST_F(JobListTest, WebHostNeedsItsUrlAndReadsItsChildrenInOrder) {
  struct Case {
    QByteArray webHost;
    QString url;
    QString sendData;
    int interval;
  };
  const Case cases[] = {
      {"<send_data>a=1</send_data><interval>3</interval>", "", "", 0},
      {"<url>http://h/p</url><interval>3</interval>", "http://h/p", "", 3},
      // send_data after interval is found, and interval, searched after it, is not
      {"<url>http://h/p</url><interval>3</interval><send_data>a=1</send_data>", "http://h/p", "a=1", 0},
      {"<url>http://h/p</url><send_data>a=#X#</send_data><interval>2x</interval>", "http://h/p", "a=#X#", 2},
  };
  for (const Case& c : cases) {
    // A destination given as a web host needs no database_name.
    ASSERT_TRUE(Load(jobList(kSource + "<destination><destination_webhost>" + c.webHost + "</destination_webhost></destination>")));
    const ST_Job& job = *data->Job(1);
    EXPECT_EQ(job.webHostUrl, c.url) << c.webHost.toStdString();
    EXPECT_EQ(job.webHostSendData, c.sendData) << c.webHost.toStdString();
    EXPECT_EQ(job.webHostInterval, c.interval) << c.webHost.toStdString();
    EXPECT_EQ(job.useWebHost, !c.url.isEmpty());
  }
}

// "db" and "DB" are the same name, and the later item replaces the earlier one, listener included.
TEST_F(JobListTest, LaterDatabaseOfTheSameNameWins) {
  folder.Write("Morvel Database.xml",
               "<morvel_database>"
               "<item database_name=\"db\"><connection_string>DSN=first</connection_string><password/></item>"
               "<item database_name=\"DB\" listener=\"l2\"><connection_string>DSN=second</connection_string><password/></item>"
               "</morvel_database>");
  ASSERT_TRUE(Load(jobList(kSource + kDestination)));
  EXPECT_EQ(data->Job(1)->sourceConnection, "DSN=second");
  EXPECT_EQ(data->Job(1)->destListener, "l2");
}

// A missing command_timeout gives -1, while an explicit 0 is kept as 0, which the database list
// treats as no limit.
TEST_F(JobListTest, EachStepTakesTheCommandTimeoutOfItsDatabase) {
  folder.Write("Morvel Database.xml",
               "<morvel_database>"
               "<item database_name=\"db\"><connection_string>DSN=plain</connection_string><password/></item>"
               "<item database_name=\"slow\" command_timeout=\"600\"><connection_string>DSN=slow</connection_string>"
               "<password/></item>"
               "<item database_name=\"open\" command_timeout=\"0\"><connection_string>DSN=open</connection_string>"
               "<password/></item>"
               "</morvel_database>");
  ASSERT_TRUE(Load(jobList("<pre database_name=\"open\"><pre_query filename=\"q.sql\"/></pre>" + kSource +
                           "<destination database_name=\"slow\"><destination_query filename=\"q.sql\"/></destination>")));
  const ST_Job& job = *data->Job(1);
  EXPECT_EQ(job.preCommandTimeout, 0);
  EXPECT_EQ(job.sourceCommandTimeout, -1) << "no attribute: the library's default";
  EXPECT_EQ(job.destCommandTimeout, 600);
}

// One SQLite file as source and destination would wait for its own lock on every row.
TEST_F(JobListTest, ASourceAndDestinationInOneSqliteFileAreRefused) {
  // The same file is refused even under another spelling of the driver with an extra item, under a
  // path through "/./", or through a hard link. A second file, or the same path under another
  // driver, is accepted.
  const QString file = folder.Path() + "/shop.db";
  const struct {
    const char* name;
    QString source;
    QString destination;
    bool refused;
  } cases[] = {
      {"the same file", "Driver=SQLite3;Database=" + file, "DRIVER={SQLite3};Database=" + file + ";Timeout=5000", true},
      {"the same file by another path", "Driver=SQLite3;Database=" + file,
       "Driver=SQLite3;Database=" + folder.Path() + "/./shop.db", true},
      {"the same file by a hard link", "Driver=SQLite3;Database=" + file,
       "Driver=SQLite3;Database=" + folder.Path() + "/shop-link.db", true},
      {"two files", "Driver=SQLite3;Database=" + file, "Driver=SQLite3;Database=" + folder.Path() + "/archive.db", false},
      {"another driver", "Driver=SQLite3;Database=" + file, "Driver=PostgreSQL;Database=" + file, false},
  };
  // The file must exist for the hard link to be made and for canonicalFilePath to return a path,
  // since Qt returns an empty text for a missing file.
  QFile(file).open(QIODevice::WriteOnly);
  ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(folder.Path() + "/shop-link.db").constData()), 0);
  const QString line = QStringLiteral("No. 1 Job Source and Destination are the same SQLite file [%1]: one connection "
                                      "of the file can write at a time, so no row could be delivered; use two files")
                           .arg(QFileInfo(file).canonicalFilePath());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t linesBefore = folder.Log().size();
    // Each case rewrites the database list with "src" and "dst" holding the case's two strings.
    folder.Write("Morvel Database.xml", "<morvel_database><item database_name=\"src\"><connection_string>" +
                                            c.source.toUtf8() + "</connection_string><password/></item>"
                                            "<item database_name=\"dst\"><connection_string>" +
                                            c.destination.toUtf8() + "</connection_string><password/></item>"
                                            "</morvel_database>");
    QByteArray job = jobList(kSource + kDestination);
    // The steps are pointed at "src" and "dst" instead of "db".
    job.replace("<source database_name=\"db\"", "<source database_name=\"src\"")
        .replace("<destination database_name=\"db\"", "<destination database_name=\"dst\"");
    EXPECT_EQ(Load(job), !c.refused);
    const std::vector<LogLine> lines(folder.Log().begin() + linesBefore, folder.Log().end());
    // A refused load logs the refusal exactly once, and an accepted one never.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), LogLine{2, line}), c.refused ? 1 : 0);
  }
}

// In an empty folder each operation logs why it could not run. A missing database list gives two
// lines: the load failure and the path with "no such file".
TEST(CJobData, OperationsOnAnEmptyConfigurationSayWhatIsMissing) {
  BrokerTestFolder folder;
  auto data = folder.NewJobData();
  // With no databases there is nothing to decrypt, so the result is true, though a level-0 line is
  // still logged.
  EXPECT_TRUE(data->PasswordDecoder()) << "nothing to decrypt is no decryption error";
  EXPECT_FALSE(data->InsertDatabaseInfo());
  EXPECT_FALSE(data->LoadConfiguration());
  EXPECT_EQ(folder.Log(), std::vector<LogLine>({{0, "PasswordDecoder : POSITION Fail"},
                                                {2, "InsertDatabaseInfo : Job POSITION Fail"},
                                                {2, "Morvel Database.xml Load Fail"},
                                                {2, folder.Path() + "/Morvel Database.xml: no such file"}}));
}

// The first load only writes valid files. A new CJobData then reads the job list alone against an
// empty database list, so binding has no database to find.
TEST_F(JobListTest, JobsWithoutDatabasesCannotBeBound) {
  ASSERT_TRUE(Load(jobList(kSource + kDestination)));
  folder.Write("Morvel Database.xml", "<morvel_database/>");
  auto empty = folder.NewJobData();
  ASSERT_TRUE(empty->LoadJobList());
  EXPECT_FALSE(empty->InsertDatabaseInfo());
  EXPECT_TRUE(folder.LogContains("InsertDatabaseInfo : Database POSITION Fail"));
}

// The database list's own failures, with a valid job list beside it.
class DatabaseListTest : public JobListTest {
 protected:
  // The job list is always valid, so any failure comes from the given database list.
  bool LoadDatabases(const QByteArray& databaseList) {
    folder.Write("Morvel Database.xml", databaseList);
    return Load(jobList(kSource + kDestination));
  }
};

// One database "db" on a SQLite string, with the given text as its password element.
QByteArray item(const QByteArray& password) {
  return "<item database_name=\"db\"><connection_string>Driver=SQLite3;Database=x.db</connection_string><password>" +
         password + "</password></item>";
}

// A password must decrypt, and the plain text must hold "|=|". The cipher of a text without it is
// still refused. command_timeout must be a whole number of 0 or more.
TEST_F(DatabaseListTest, BadInputFailsTheLoadWithItsLine) {
  CAES cipher;
  QString withoutSeparator;
  cipher.EncryptPlainText("no separator in here", withoutSeparator);
  struct Case {
    const char* name;
    QByteArray databaseList;
    QString line;
  };
  const Case cases[] = {
      {"missing file", QByteArray(), "Morvel Database.xml Load Fail"},
      {"malformed XML", "<morvel_database><item></morvel_database>", "Morvel Database.xml Load Fail"},
      {"no item", "<morvel_database/>", "Morvel Database.xml holds no item element"},
      {"no connection string", "<morvel_database><item><password/></item></morvel_database>",
       "connection_string xml structure Fail"},
      {"no password", "<morvel_database><item><connection_string>x</connection_string></item></morvel_database>",
       "password xml structure Fail"},
      {"password before connection string",
       "<morvel_database><item><password/><connection_string>x</connection_string></item></morvel_database>",
       "password xml structure Fail"},
      {"command timeout not a number",
       "<morvel_database><item database_name=\"db\" command_timeout=\"soon\"><connection_string>x</connection_string>"
       "<password/></item></morvel_database>",
       "No. 1 database [db] command_timeout [soon] is not a whole number of seconds (0 = no limit)"},
      {"negative command timeout",
       "<morvel_database><item database_name=\"db\" command_timeout=\"-5\"><connection_string>x</connection_string>"
       "<password/></item></morvel_database>",
       "No. 1 database [db] command_timeout [-5] is not a whole number of seconds (0 = no limit)"},
      {"not a cipher text", "<morvel_database>" + item("plain-password") + "</morvel_database>",
       "No. 1 Password Decryption Error"},
      {"plain text without |=|", "<morvel_database>" + item(withoutSeparator.toUtf8()) + "</morvel_database>",
       "No. 1 Password Decryption Error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh folder per case, so no line from an earlier case can satisfy the search.
    folder = BrokerTestFolder();
    SetUp();
    // A null QByteArray marks the case whose file is removed instead of written.
    if (c.databaseList.isNull()) {
      QFile::remove(folder.Path() + "/Morvel Database.xml");
      EXPECT_FALSE(Load(jobList(kSource + kDestination)));
    } else {
      EXPECT_FALSE(LoadDatabases(c.databaseList));
    }
    EXPECT_TRUE(std::find(folder.Log().begin(), folder.Log().end(), LogLine{2, c.line}) != folder.Log().end())
        << "missing line: " << c.line.toStdString();
  }
}

// A list the reader refuses stops the start with the file, the line and the reason.
TEST_F(DatabaseListTest, AListThatCannotBeReadAsItIsStopsTheStart) {
  // A list the reader refuses is reported with the file's path, the line and the reason, and no
  // database from it is kept.
  const struct {
    const char* name;
    QByteArray databaseList;
    const char* reason;
  } cases[] = {
      {"undefined entity",
       "<morvel_database>\n<item database_name=\"db\"><connection_string>Driver=SQLite3;Database=&lol9;"
       "</connection_string><password/></item></morvel_database>",
       "line 2: the undefined entity &lol9;"},
      {"latin-1 in utf-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<morvel_database>\n" + item("") +
                               "<!-- Gr\xFC\xDF" "e --></morvel_database>",
       "line 3: bytes that are not valid UTF-8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    folder = BrokerTestFolder();
    SetUp();
    EXPECT_FALSE(LoadDatabases(c.databaseList));
    const QString expected = folder.Path() + "/Morvel Database.xml: " + QString::fromUtf8(c.reason);
    EXPECT_TRUE(folder.LogContains(expected)) << "missing line: " << expected.toStdString();
    EXPECT_TRUE(data->Databases().empty());
  }
}

// A windows-1252 list is read as such, not as UTF-8.
TEST_F(DatabaseListTest, AWindows1252ListKeepsItsCharacters) {
  // The listener's bytes must come out as "café€", which requires the declared encoding to be
  // honoured.
  ASSERT_TRUE(LoadDatabases("<?xml version=\"1.0\" encoding=\"windows-1252\"?><morvel_database>"
                            "<item database_name=\"db\" listener=\"caf\xE9\x80\"><connection_string>x</connection_string><password/>"
                            "</item></morvel_database>"));
  ASSERT_EQ(data->Databases().size(), 1u);
  EXPECT_EQ(data->Databases()[0]->listener, QStringLiteral("café€"));
}

// A bad password fails the load but keeps both databases. The failing one gets an empty password.
// "pw" needs no braces, unlike a value holding ";" or "}".
TEST_F(DatabaseListTest, DecryptionErrorSaysWhichDatabaseAndKeepsLoadingTheOthers) {
  QByteArray good = "<item database_name=\"ok\"><connection_string>DSN=ok</connection_string><password>" +
                    EncryptedPassword("pw").toUtf8() + "</password></item>";
  EXPECT_FALSE(LoadDatabases("<morvel_database>" + item("garbage") + good + "</morvel_database>"));
  ASSERT_EQ(data->Databases().size(), 2u);
  EXPECT_EQ(data->Databases()[0]->fullConnectionString, "Driver=SQLite3;Database=x.db;Password=;");
  EXPECT_EQ(data->Databases()[1]->fullConnectionString, "DSN=ok;Password=pw;");
  // The error line names the database by its number and database_name.
  EXPECT_TRUE(folder.LogContains("No. 1 database_name [db]: "));
}

}  // namespace
