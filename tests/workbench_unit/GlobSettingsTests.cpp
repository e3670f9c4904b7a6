// The settings store, the settings globals and the developer log.
#include "Glob.h"
#include "OdbcTestEnv.h"
#include "ScriptedHost.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>

#include <fstream>
#include <sstream>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A settings store in a file of its own for each test.
class SettingsTest : public ::testing::Test {
 protected:
  // Each test gets a store on a new file, so values never carry over between tests.
  void SetUp() override {
    path = testenv::newTempPath(".conf");
    OpenSettingsKey(std::make_unique<QSettings>(QString::fromStdString(path), QSettings::IniFormat));
  }
  void TearDown() override { CloseSettingsKey(); }
  std::string path;
};

// An empty stored value counts as missing and yields the default. A trailing blank in a non-empty
// value is kept.
TEST_F(SettingsTest, ReadGivesTheDefaultForMissingAndEmptyValues) {
  EXPECT_EQ(ReadSetting("Missing", "dflt"), "dflt");
  WriteSetting("Empty", "");
  EXPECT_EQ(ReadSetting("Empty", "dflt"), "dflt");
  WriteSetting("Name", "value with blanks ");
  EXPECT_EQ(ReadSetting("Name", "dflt"), "value with blanks ");
  WriteSetting("Unicode", "Größe");
  EXPECT_EQ(ReadSetting("Unicode", ""), "Größe");
  // Commas, quotes, equals signs, semicolons, backslashes and QSettings' @Variant prefix must all
  // read back as written.
  for (std::string value : {"a, b", "\"quoted\"", "x=y;z", "back\\slash", "@Variant(0)"}) {
    WriteSetting("Tricky", value);
    EXPECT_EQ(ReadSetting("Tricky", ""), value);
  }
}

TEST_F(SettingsTest, ValuesSurviveReopeningTheStore) {
  WriteSetting("DSN", "SabrelDemo");
  WriteDataSourceSetting("SabrelDemo", "AutoCommit", "0");
  // Closing and reopening the store shows the values reached the file, not only memory.
  CloseSettingsKey();
  OpenSettingsKey(std::make_unique<QSettings>(QString::fromStdString(path), QSettings::IniFormat));
  EXPECT_EQ(ReadSetting("DSN", ""), "SabrelDemo");
  EXPECT_EQ(ReadDataSourceSetting("SabrelDemo", "AutoCommit", "1"), "0");
}

TEST_F(SettingsTest, DataSourceNamesWithSlashesStayOneGroup) {
  // "General" is the section QSettings' INI format uses for keys outside any group. It must still
  // work as a data source name.
  for (std::string name : {"a/b", "a\\b", "a%2Fb", "/lead", "General"}) {
    WriteDataSourceSetting(name, "AutoCommit", "0");
    EXPECT_TRUE(DataSourceSettingsExist(name)) << name;
    EXPECT_EQ(ReadDataSourceSetting(name, "AutoCommit", "1"), "0") << name;
  }
  // No partial group such as "a" or "lead" may appear from splitting a name on a slash.
  EXPECT_FALSE(DataSourceSettingsExist("a"));
  EXPECT_FALSE(DataSourceSettingsExist("lead"));
  // "a/b" and "a%2Fb" must not share a group.
  WriteDataSourceSetting("a/b", "ServerSideCursor", "1");
  EXPECT_EQ(ReadDataSourceSetting("a%2Fb", "ServerSideCursor", "none"), "none");
  // Every top-level group has no children, so no name was nested on its slashes.
  for (const QString& group : SettingsKey().childGroups()) {
    SettingsKey().beginGroup(group);
    EXPECT_TRUE(SettingsKey().childGroups().isEmpty()) << group.toStdString();
    SettingsKey().endGroup();
  }
}

TEST_F(SettingsTest, GlobalsUseTheirDefaultsOnAnEmptyStore) {
  LoadSettingsGlobals();
  EXPECT_EQ(QueryTerminator, ";");
  EXPECT_FALSE(ParseComments);
  EXPECT_EQ(BrowseCount, 100);
  EXPECT_FALSE(selectRowInGrid);
  EXPECT_TRUE(ShowWarnings);
  EXPECT_FALSE(RightAlignNums);
  EXPECT_FALSE(TermOnNewLine);
  EXPECT_TRUE(TermIsCaseSensitive);
  EXPECT_FALSE(ResultInGrid);
}

// ParseComments is true only for exact "Yes". ShowWarnings is true for exact "Yes" or empty.
// BrowseCount falls back to 100 unless the value is a whole number. selectRowInGrid is false only
// for "0" or empty. The 1/0 flags are true only for "1".
TEST_F(SettingsTest, GlobalsFollowTheirReadRules) {
  struct Case {
    const char* parseComments;
    const char* browseCount;
    const char* selectRow;
    const char* showWarnings;
    const char* oneZero;  // RightAlignNums, TermOnNewLine, TermIsCaseSensitive, ResultInGrid
    bool comments;
    int count;
    bool row;
    bool warnings;
    bool flags;
  };
  const Case cases[] = {
      {"Yes", "250", "1", "Yes", "1", true, 250, true, true, true},
      {"yes", "abc", "0", "yes", "Yes", false, 100, false, false, false},
      {"No", "12x", "anything", "No", "0", false, 100, true, false, false},
      {"YES", "", "", "", "", false, 100, false, true, false},
  };
  for (const Case& c : cases) {
    WriteSetting("ParseComments", c.parseComments);
    WriteSetting("BrowseCount", c.browseCount);
    WriteSetting("selectRowInGrid", c.selectRow);
    WriteSetting("ShowWarnings", c.showWarnings);
    for (const char* name : {"RightAlignNums", "TermOnNewLine", "TermIsCaseSensitive", "ResultInGrid"})
      WriteSetting(name, c.oneZero);
    LoadSettingsGlobals();
    // The cases share one store and one set of globals, so the trace names the case that failed.
    SCOPED_TRACE(std::string(c.parseComments) + "/" + c.browseCount + "/" + c.oneZero);
    EXPECT_EQ(ParseComments, c.comments);
    EXPECT_EQ(BrowseCount, c.count);
    EXPECT_EQ(selectRowInGrid, c.row);
    EXPECT_EQ(ShowWarnings, c.warnings);
    EXPECT_EQ(RightAlignNums, c.flags);
    EXPECT_EQ(TermOnNewLine, c.flags);
    // An empty value reads as the default "1".
    EXPECT_EQ(TermIsCaseSensitive, c.flags || std::string(c.oneZero).empty());
    EXPECT_EQ(ResultInGrid, c.flags);
  }
}

// The terminator keeps its trailing blank. Booleans are written back as Yes/No or as 1/0, each in
// the form its reader expects.
TEST_F(SettingsTest, TerminatorIsKeptAsTypedAndGlobalsWriteBackInTheirForms) {
  WriteSetting("QueryTerminator", "go ");
  LoadSettingsGlobals();
  EXPECT_EQ(QueryTerminator, "go ");
  ParseComments = true;
  ShowWarnings = false;
  ResultInGrid = true;
  selectRowInGrid = true;
  BrowseCount = 7;
  SaveSettingsGlobals();
  EXPECT_EQ(ReadSetting("ParseComments", ""), "Yes");
  EXPECT_EQ(ReadSetting("ShowWarnings", ""), "No");
  EXPECT_EQ(ReadSetting("ResultInGrid", ""), "1");
  EXPECT_EQ(ReadSetting("selectRowInGrid", ""), "1");
  // RightAlignNums was never set here, yet saving writes it as "0": every global is saved, with
  // the false it got from loading.
  EXPECT_EQ(ReadSetting("RightAlignNums", ""), "0");
  EXPECT_EQ(ReadSetting("BrowseCount", ""), "7");
  EXPECT_EQ(ReadSetting("QueryTerminator", ""), "go ");
  // Restored because the globals are process-wide and would otherwise reach later tests.
  QueryTerminator = ";";
}

// Runs in a temporary current directory, as "debug.log" is written there.
class DebugLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char buffer[4096];
    // Falls back to "/" if getcwd fails, so TearDown can always change back.
    previous = getcwd(buffer, sizeof buffer) ? buffer : "/";
    folder = testenv::newTempPath("-log");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(chdir(folder.c_str()), 0);
  }
  void TearDown() override {
    // The log and DebugMode are process-wide, so they are reset before leaving the folder.
    CloseDebugLog();
    DebugMode = false;
    ASSERT_EQ(chdir(previous.c_str()), 0);
  }
  std::string logText() {
    std::ifstream in(folder + "/debug.log", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::string previous;
  std::string folder;
};

TEST_F(DebugLogTest, WritesOnlyInDebugModeAndAppends) {
  // Outside debug mode the text is returned unchanged and no file is created.
  EXPECT_EQ(WriteDebugLog("not written"), "not written");
  EXPECT_FALSE(QFile::exists(QString::fromStdString(folder + "/debug.log")));

  DebugMode = true;
  { std::ofstream existing(folder + "/debug.log"); existing << "old line\r\n"; }
  ASSERT_TRUE(OpenDebugLog());
  EXPECT_EQ(WriteDebugLog("first"), "first");
  EXPECT_EQ(WriteDebugLog("second"), "second");
  std::string text = logText();
  // rfind with position 0 checks that the file still begins with the old line.
  EXPECT_EQ(text.rfind("old line\r\n", 0), 0u);
  EXPECT_NE(text.find("; first\r\n"), std::string::npos);
  EXPECT_LT(text.find("; first\r\n"), text.find("; second\r\n"));
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");

  // Once DebugMode is off, nothing more is written, even though the log is still open.
  DebugMode = false;
  WriteDebugLog("after debug mode");
  EXPECT_EQ(logText().find("after debug mode"), std::string::npos);
}

TEST_F(DebugLogTest, AFailedWriteIsReportedAndTheTextStillReturned) {
  ScriptedHost host;
  DebugMode = true;
  // The log descriptor is set directly to /dev/full, so the write fails. The failure is shown as
  // one information box, and the text is still returned.
  DebugLogFile = ::open("/dev/full", O_WRONLY);
  ASSERT_GT(DebugLogFile, 0);
  EXPECT_EQ(WriteDebugLog("lost"), "lost");
  ASSERT_EQ(host.Boxes().size(), 1u);
  EXPECT_EQ(host.Boxes()[0].text, "Error writing to debug.log");
  EXPECT_EQ(host.Boxes()[0].kind, MessageKind::Information);
}

TEST(MessageRoutines, GoThroughTheHost) {
  ScriptedHost host;
  // Only the first question gets a queued true; the second finds nothing queued and reads as no.
  host.QueueYesNo(true);
  ShowErrorMsg("bad");
  ShowInfoMsg("note");
  EXPECT_TRUE(ConfirmYesNo("sure?"));
  EXPECT_FALSE(ConfirmYesNo("again?"));
  SetBusyCursor(true);
  // The busy cursor is counted by depth, so each true must be matched by a false.
  EXPECT_EQ(host.BusyDepth(), 1);
  SetBusyCursor(false);
  EXPECT_EQ(host.BusyDepth(), 0);
  ASSERT_EQ(host.Boxes().size(), 2u);
  EXPECT_EQ(host.Boxes()[0].kind, MessageKind::Error);
  EXPECT_EQ(host.Boxes()[0].text, "bad");
  EXPECT_EQ(host.Boxes()[1].kind, MessageKind::Information);
  EXPECT_EQ(host.Questions(), (std::vector<std::string>{"sure?", "again?"}));
  host.fileAnswer = "/tmp/x.sql";
  // A blank filter is replaced by "All Files(*.*)|*.*", while a real filter is passed on as given.
  EXPECT_EQ(SelectOpenFile("  "), "/tmp/x.sql");
  EXPECT_EQ(SelectOpenFile("SQL Files|*.sql"), "/tmp/x.sql");
  EXPECT_EQ(host.fileFilters, (std::vector<std::string>{"All Files(*.*)|*.*", "SQL Files|*.sql"}));
}

}  // namespace
