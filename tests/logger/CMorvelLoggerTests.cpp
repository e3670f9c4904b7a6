// Daily files, level comparison inside the logger, and calls from several threads.
#include "CMorvelLogger.h"
#include "OdbcTestEnv.h"
#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <atomic>
#include <csignal>
#include <thread>
#include <vector>

#include <sys/resource.h>

namespace {

// Drives CMorvelLogger through a fixture that gives it a fresh temporary folder and a clock the
// test sets by hand, starting just before midnight so a day change can be forced. Tests call Init
// with a level, then Add, whose result is read as 1 for written, 0 for not written (above the
// level or before Init) and -1 for lost. Lines reads a day's file back without its head line,
// which holds the details given to Init. Write failures are made real by putting a file where the
// folder goes or by lowering RLIMIT_FSIZE, and a listener records each change of writability in
// order.
class LoggerTest : public ::testing::Test {
 protected:
  // The temporary path is new for each fixture, and Log under it does not exist yet, so the logger
  // has to make it; one test checks it is not made before Init.
  QString folder = QString::fromStdString(testenv::newTempPath("")) + "/Log";
  QDateTime now{QDate(2026, 3, 9), QTime(23, 59, 58, 250)};
  // The lambda reads now at every call, so changing now between Adds moves the time the logger
  // sees.
  CMorvelLogger logger{folder, [this] { return now; }};

  QStringList Lines(const QString& fileName) {
    QFile file(folder + "/" + fileName);
    if (!file.open(QIODevice::ReadOnly)) return {};
    // SkipEmptyParts drops the empty piece after the final newline.
    QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    if (!lines.isEmpty()) lines.removeFirst();  // the file's head line
    return lines;
  }
};

TEST_F(LoggerTest, WritesTimeStampedLinesIntoADailyFileNamedByDate) {
  logger.Init(3, "Broker_Simple", "Broker", "1.0.0.0", "2026/03/01");
  EXPECT_EQ(logger.Add(2, "first"), 1);
  EXPECT_EQ(logger.Add(3, QStringLiteral("zweite Zeile äöü")), 1);
  // 23:59:58.250 plus 3 s is 00:00:01.250 on the next day, so this line opens 20260310_Broker.log,
  // which gets its own head line.
  now = now.addSecs(3);  // past midnight
  EXPECT_EQ(logger.Add(2, "next day"), 1);

  EXPECT_EQ(Lines("20260309_Broker.log"),
            QStringList({"2026-03-09 23:59:58.250 [2] first", QStringLiteral("2026-03-09 23:59:58.250 [3] zweite Zeile äöü")}));
  EXPECT_EQ(Lines("20260310_Broker.log"), QStringList({"2026-03-10 00:00:01.250 [2] next day"}));
  QFile head(folder + "/20260310_Broker.log");
  ASSERT_TRUE(head.open(QIODevice::ReadOnly));
  EXPECT_TRUE(head.readLine().contains("Broker 1.0.0.0 (2026/03/01), log level 3 Broker_Simple"));
}

// A server's DETAIL part or a query file's lines would split one entry over several lines.
TEST_F(LoggerTest, AnEntryWithLineEndsStaysOneLine) {
  logger.Init(3, "Broker_Simple", "Broker", "1.0.0.0", "2026/03/01");
  // Each \n, \r\n and lone \r is written as the two characters \n, so the entry stays on one line;
  // for example, CONTEXT: x\ry becomes x\ny.
  EXPECT_EQ(logger.Add(2, "ERROR: duplicate key\nDETAIL: Key (id)=(1) exists.\r\nCONTEXT: x\ry\n"), 1);
  EXPECT_EQ(logger.Add(3, "Source Query = <!-- c -->\r\nSELECT 1"), 1);
  EXPECT_EQ(Lines("20260309_Broker.log"),
            QStringList({"2026-03-09 23:59:58.250 [2] ERROR: duplicate key\\nDETAIL: Key (id)=(1) exists.\\nCONTEXT: x\\ny\\n",
                         "2026-03-09 23:59:58.250 [3] Source Query = <!-- c -->\\nSELECT 1"}));
}

// A row value in a query line may hold any character: none may move the terminal that shows the
// file, hide text or show it reversed.
TEST_F(LoggerTest, ControlAndDirectionCharactersAreWrittenAsEscapes) {
  struct Case {
    const char* what;
    QString text;
    QString written;
  };
  const Case cases[] = {
      {"escape sequence", QStringLiteral("a\x1B[2Jb"), QStringLiteral("a\\x1B[2Jb")},
      {"backspace over text", QStringLiteral("paid\b\b\b\bfree"), QStringLiteral("paid\\x08\\x08\\x08\\x08free")},
      {"vertical tab, form feed, NUL", QStringLiteral("a\vb\fc") + QChar(0) + u'd', QStringLiteral("a\\x0Bb\\x0Cc\\x00d")},
      {"tab", QStringLiteral("a\tb"), QStringLiteral("a\\tb")},
      {"DEL and the C1 NEL", QStringLiteral("a\x7F b\u0085c\u009Bd"), QStringLiteral("a\\x7F b\\x85c\\x9Bd")},
      {"line and paragraph separators", QStringLiteral("a\u2028b\u2029c"), QStringLiteral("a\\u2028b\\u2029c")},
      {"right-to-left override", QStringLiteral("user\u202Egnp.exe"), QStringLiteral("user\\u202Egnp.exe")},
      {"marks, embeddings and isolates",
       QStringLiteral("\u200E\u200F\u061C\u202A\u202B\u202C\u202D\u2066\u2067\u2068\u2069"),
       QStringLiteral("\\u200E\\u200F\\u061C\\u202A\\u202B\\u202C\\u202D\\u2066\\u2067\\u2068\\u2069")},
      {"line ends mixed with others", QStringLiteral("a\r\n\x1B\r"), QStringLiteral("a\\n\\x1B\\n")},
      {"printable text, a backslash and joiners stay",
       QStringLiteral("O'Brien \\x41 Grüße 東京 👨\u200D👩 \u00A0"), QStringLiteral("O'Brien \\x41 Grüße 東京 👨\u200D👩 \u00A0")},
  };
  // Level 4 is configured so that lines added at level 4 are written.
  logger.Init(4, "Broker_Detail", "Broker", "1.0.0.0", "2026/03/01");
  QStringList expected;
  for (const Case& c : cases) {
    EXPECT_EQ(logger.Add(4, c.text), 1) << c.what;
    expected << "2026-03-09 23:59:58.250 [4] " + c.written;
  }
  EXPECT_EQ(Lines("20260309_Broker.log"), expected);
}

// What the write-state listener heard, in order.
struct HeardStates {
  std::vector<CMorvelLogger::WriteState> states;
  CMorvelLogger::WriteStateListener Listener() {
    // The listener captures this, so the HeardStates object must stay alive while the logger may
    // still call it.
    return [this](const CMorvelLogger::WriteState& state) { states.push_back(state); };
  }
};

// The log folder is a file for a while: the loss is heard once, the next line written says how
// many were lost, and that is heard once.
TEST_F(LoggerTest, AFolderThatIsAFileIsHeardOnceAndSoIsTheFolderComingBack) {
  HeardStates heard;
  logger.SetWriteStateListener(heard.Listener());
  logger.Init(3, "Broker_Simple", "Broker", "1.0.0.0", "2026/03/01");
  // The parent is made so the blocker file can take the folder's own path.
  ASSERT_TRUE(QDir().mkpath(QFileInfo(folder).path()));
  QFile blocker(folder);
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  // Both lost lines give -1, yet the listener hears the change only once.
  EXPECT_EQ(logger.Add(2, "lost one"), -1);
  EXPECT_EQ(logger.Add(3, "lost two"), -1);
  // A line above the configured level 3 is never written, so it does not count as lost: the result
  // is 0, not -1.
  EXPECT_EQ(logger.Add(4, "above the level: not lost"), 0);
  ASSERT_EQ(heard.states.size(), 1u);
  EXPECT_FALSE(heard.states[0].writable);
  EXPECT_EQ(heard.states[0].file, folder + "/20260309_Broker.log");
  EXPECT_EQ(heard.states[0].reason, "Not a directory");

  ASSERT_TRUE(QFile::remove(folder));
  // With the blocker gone, this Add makes the folder again and writes.
  EXPECT_EQ(logger.Add(2, "written"), 1);
  EXPECT_EQ(logger.Add(2, "written too"), 1);
  ASSERT_EQ(heard.states.size(), 2u);
  EXPECT_TRUE(heard.states[1].writable);
  EXPECT_EQ(heard.states[1].lostLines, 2);
  // A note comes first, counting both lost lines and repeating the first reason; the listener
  // hears writable only once even though two lines follow.
  EXPECT_EQ(Lines("20260309_Broker.log"),
            QStringList({"2026-03-09 23:59:58.250 ---- 2 lines could not be written before this one (Not a directory)",
                         "2026-03-09 23:59:58.250 [2] written", "2026-03-09 23:59:58.250 [2] written too"}));
}

// The largest file the process may write (RLIMIT_FSIZE) stands for a disk that fills mid-run: the
// kernel writes part of a line and refuses the rest, as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    // SIGXFSZ is ignored first because by default crossing the limit ends the process. With it
    // ignored, the write fails with EFBIG, which reads as File too large.
    std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limited = saved;
    limited.rlim_cur = bytes;
    // Only the soft limit is lowered, so the destructor can set the saved value back.
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved); }

 private:
  rlimit saved{};
};

TEST_F(LoggerTest, ALineTheDiskTakesOnlyPartOfIsTakenBackWhole) {
  HeardStates heard;
  logger.SetWriteStateListener(heard.Listener());
  logger.Init(3, "Broker_Simple", "Broker", "1.0.0.0", "2026/03/01");
  ASSERT_EQ(logger.Add(2, "before"), 1);
  const QString path = folder + "/20260309_Broker.log";
  const qint64 size = QFileInfo(path).size();
  {
    // size + 20 leaves room for just the first 20 bytes of the next line, and the file must still
    // end where it did.
    FileSizeLimit full(static_cast<rlim_t>(size) + 20);  // room for part of the next line
    EXPECT_EQ(logger.Add(2, "a line longer than the room that is left"), -1);
    EXPECT_EQ(QFileInfo(path).size(), size) << "a cut line stays behind";
    // The file is still full, so the second line is lost too and the file stays at size.
    EXPECT_EQ(logger.Add(2, "another"), -1);
    EXPECT_EQ(QFileInfo(path).size(), size);
  }
  // The limit is restored when full leaves scope, so this Add writes the note for both lost lines
  // and then the line.
  EXPECT_EQ(logger.Add(2, "after"), 1);
  ASSERT_EQ(heard.states.size(), 2u);
  EXPECT_FALSE(heard.states[0].writable);
  EXPECT_EQ(heard.states[0].reason, "File too large");
  EXPECT_TRUE(heard.states[1].writable);
  EXPECT_EQ(heard.states[1].lostLines, 2);
  EXPECT_EQ(Lines("20260309_Broker.log"),
            QStringList({"2026-03-09 23:59:58.250 [2] before",
                         "2026-03-09 23:59:58.250 ---- 2 lines could not be written before this one (File too large)",
                         "2026-03-09 23:59:58.250 [2] after"}));
}

TEST_F(LoggerTest, ComparesTheLevelItself) {
  struct Case {
    int configured;
    std::vector<int> written;  // of the line levels 0 to 6
  };
  // When the configured level is 0 or 1, nothing is written. From 2 up, a line is written when its
  // level is at most the configured one, so 9 writes all seven levels.
  const Case cases[] = {
      {1, {}},
      {0, {}},
      {2, {0, 1, 2}},
      {5, {0, 1, 2, 3, 4, 5}},
      {9, {0, 1, 2, 3, 4, 5, 6}},  // kept as given, not clamped
  };
  for (const Case& c : cases) {
    // Each case gets its own folder, so each configured level starts with an empty file.
    CMorvelLogger caseLogger(folder + QString::number(c.configured), [this] { return now; });
    caseLogger.Init(c.configured, "name", "Broker", "1.0.0.0", "2026/03/01");
    std::vector<int> written;
    for (int level = 0; level <= 6; ++level) {
      if (caseLogger.Add(level, "line") == 1) written.push_back(level);
    }
    EXPECT_EQ(written, c.written) << "configured level " << c.configured;
  }
}

TEST_F(LoggerTest, NothingIsWrittenBeforeInit) {
  // Before Init, every Add returns 0 and no folder is made.
  EXPECT_EQ(logger.Add(0, "too early"), 0);
  EXPECT_FALSE(QDir(folder).exists());
}

TEST_F(LoggerTest, AcceptsLinesFromSeveralThreadsWithoutMixingThem) {
  logger.Init(5, "Broker_Developer", "Broker", "1.0.0.0", "2026/03/01");
  constexpr int kThreads = 8;
  constexpr int kLines = 400;
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value so each thread keeps its own number; everything else is shared by
    // reference.
    threads.emplace_back([&, t] {
      for (int i = 0; i < kLines; ++i) {
        if (logger.Add(3, QStringLiteral("thread %1 line %2 ").arg(t).arg(i) + QString(40, 'x')) != 1) ++failures;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures, 0);
  QStringList lines = Lines("20260309_Broker.log");
  ASSERT_EQ(lines.size(), kThreads * kLines);
  // The 40 x's at the end let the pattern tell a whole line from a cut or mixed one.
  QRegularExpression whole(R"(^\S+ \S+ \[3\] thread \d line \d+ x{40}$)");
  std::vector<int> next(kThreads, 0);
  for (const QString& line : lines) {
    ASSERT_TRUE(whole.match(line).hasMatch()) << line.toStdString();
    // Fields split on spaces are: 0 date, 1 time, 2 [3], 3 thread, 4 the thread's number, 5 line,
    // 6 the line's number.
    int thread = line.section(' ', 4, 4).toInt();
    EXPECT_EQ(line.section(' ', 6, 6).toInt(), next[thread]++) << "lines of one thread stay in order";
  }
}

TEST_F(LoggerTest, UnwritableFolderIsReportedNotThrown) {
  QDir().mkpath(QFileInfo(folder).path());
  QFile blocker(folder);  // a file where the folder should be
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  // Nothing is thrown from Init or Add; the loss shows only as -1.
  logger.Init(2, "Broker_Error_Only", "Broker", "1.0.0.0", "2026/03/01");
  EXPECT_EQ(logger.Add(2, "lost"), -1);
}

TEST(CMorvelLogger, DefaultFolderIsLogUnderTheProgramFolder) {
  // The default folder is MORVEL_BROKER_HOME plus /Log. The variable is unset again so it does not
  // reach later tests.
  qputenv("MORVEL_BROKER_HOME", "/some/where");
  EXPECT_EQ(CMorvelLogger().LogFolder(), "/some/where/Log");
  qunsetenv("MORVEL_BROKER_HOME");
}

}  // namespace
