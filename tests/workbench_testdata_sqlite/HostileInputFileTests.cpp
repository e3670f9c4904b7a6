// Templates naming input files that are no regular files, or whose lines are longer than any
// buffer: the run ends and says why, or reads each line whole.
#include "DataHolder.h"
#include "GenerationTargets.h"
#include "OdbcTestEnv.h"
#include "ScriptedHost.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <future>

#include <gtest/gtest.h>

namespace {

using namespace testdatatest;

// A run of `rows` rows over a table (id, v) whose v reads `file`, set up as a template is saved
// by the wizard and loaded again, as a user's existing template is.
bool RunTemplateReading(const Target& t, const std::string& table, const std::string& file, int rows) {
  t.Shell("CREATE TABLE " + table + " (id INTEGER PRIMARY KEY, v VARCHAR(20))");
  const std::string path = testenv::newTempPath(".tdt");
  {
    Generation saved(t, table, rows);
    saved.Column("id").kind = kKindFormatted;
    saved.Column("id").isPrimaryKey = true;
    TTDFieldInfo& v = saved.Column("v");
    v.kind = kKindTextFile;
    v.fileName = file;
    v.tokenNumber = "1";
    if (saved.gen->writeToFile(path) <= 0) return false;
  }
  Generation loaded(t, table, 0);
  if (loaded.gen->readFromFile(path, true) <= 0) return false;
  return loaded.Run();
}

// The run fails before its first row: a column without its source would get NULLs only.
TEST(HostileInputFiles, DevicesPipesAndFoldersAreRefusedWithTheReason) {
  const Target t = SqliteTarget();
  const std::string fifo = testenv::newTempPath(".fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string folder = testenv::newTempPath(".dir");
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  const std::string missing = testenv::newTempPath(".sdf");
  const std::string notRegular = ": it is not a regular file. Only regular files are read as input files.";
  const struct {
    std::string file;
    std::string reason;
  } cases[] = {{"/dev/zero", notRegular}, {fifo, notRegular}, {folder, notRegular}, {missing, ""}};
  int n = 0;
  for (const auto& [file, reason] : cases) {
    ScriptedHost host;
    const std::string table = "hostile" + std::to_string(++n);
    auto run = std::async(std::launch::async, [&] { return RunTemplateReading(t, table, file, 5); });
    if (run.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
      // Free a run that waits for a writer, so that the test can fail instead of hanging.
      const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      run.wait();
      if (writer >= 0) ::close(writer);
      FAIL() << "the run did not end with " << file;
    }
    EXPECT_FALSE(run.get()) << file;
    EXPECT_EQ(host.BoxTexts(), std::vector<std::string>{"Could not open file " + file + reason});
    EXPECT_EQ(t.Shell("SELECT count(*) FROM " + table), "0\n") << file;
  }
}

TEST(HostileInputFiles, ALineOfAnyLengthIsReadWhole) {
  const Target t = SqliteTarget();
  ScriptedHost host;
  // 64 MB without a line feed, then one short line.
  const std::string file = testenv::newTempPath(".sdf");
  constexpr long kLongLine = 64L << 20;
  {
    std::ofstream out(file, std::ios::binary);
    const std::string block(1 << 20, 'z');
    for (long i = 0; i < kLongLine / long(block.size()); ++i) out << block;
    out << "\nshort\n";
  }
  // SQLite keeps a text longer than its column declares: each row holds one line whole.
  ASSERT_TRUE(RunTemplateReading(t, "long_lines", file, 2)) << testing::PrintToString(host.BoxTexts());
  EXPECT_EQ(host.BoxTexts(), std::vector<std::string>{});
  EXPECT_EQ(t.Shell("SELECT count(*) FROM long_lines WHERE v = 'short' OR (length(v) = " + std::to_string(kLongLine) +
                    " AND ltrim(v, 'z') = '')"),
            "2\n");
}

TEST(HostileInputFiles, LinesEndAtLineFeedsWhole) {
  const std::string file = testenv::newTempPath(".sdf");
  const std::string longLine(100000, 'y');
  std::ofstream(file, std::ios::binary) << "ab|c\n\xC3\xA4\xC3\xA4\xC3\xA4\n\n" << longLine << "\r\nno line feed";
  std::unique_ptr<std::FILE, TFileCloser> in(std::fopen(file.c_str(), "rb"));
  ASSERT_TRUE(in);
  std::vector<std::string> lines;
  std::string line;
  while (ReadFileLine(in.get(), line)) lines.push_back(line);
  // The carriage return stays the line's until the line is trimmed.
  EXPECT_EQ(lines, (std::vector<std::string>{"ab|c", "\xC3\xA4\xC3\xA4\xC3\xA4", "", longLine + "\r"}));

  const TSourceLine fields = SplitFileLine("a||b\xC2\xA4|");
  EXPECT_EQ(fields, (TSourceLine{{"a"}, {""}, {"b\xC2\xA4"}, {""}}));
}

}  // namespace
