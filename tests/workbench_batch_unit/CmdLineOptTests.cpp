// The command line: options, the debug switch, the queued start-up file and the usage text.
#include "CmdLineOpt.h"
#include "OdbcTestEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Parameters = std::vector<std::string>;

struct OptionCase {
  const char* name;
  Parameters parameters;
  TCmdLineOpt expected;
};

TCmdLineOpt Options(std::string dsn, std::string uid, std::string pwd, std::string query,
                    std::string output, bool autoClose = false) {
  TCmdLineOpt o;
  o.DSN = std::move(dsn);
  o.UID = std::move(uid);
  o.PWD = std::move(pwd);
  o.QueryFile = std::move(query);
  o.OutputFile = std::move(output);
  o.AutoClose = autoClose;
  return o;
}

void ExpectSame(const TCmdLineOpt& actual, const TCmdLineOpt& expected) {
  EXPECT_EQ(actual.DSN, expected.DSN);
  EXPECT_EQ(actual.UID, expected.UID);
  EXPECT_EQ(actual.PWD, expected.PWD);
  EXPECT_EQ(actual.QueryFile, expected.QueryFile);
  EXPECT_EQ(actual.OutputFile, expected.OutputFile);
  EXPECT_EQ(actual.ExportTemplate, expected.ExportTemplate);
  EXPECT_EQ(actual.HTMLTemplate, expected.HTMLTemplate);
  EXPECT_EQ(actual.AutoClose, expected.AutoClose);
  EXPECT_EQ(actual.ShowUsage, expected.ShowUsage);
}

TEST(ParseCommandLine, FollowsTheOptionRules) {
  TCmdLineOpt templates;
  templates.ExportTemplate = "exp.sxt";
  templates.HTMLTemplate = "page.het";
  TCmdLineOpt usage;
  usage.ShowUsage = true;
  const std::vector<OptionCase> cases = {
      {"batch run", {"-dDemo", "-uadmin", "-q/no/such/q.sql", "-o/no/such/out.txt", "-a"},
       Options("Demo", "admin", "", "/no/such/q.sql", "/no/such/out.txt", true)},
      {"value with blanks stays glued", {"-dMy DSN Name", "-uAdmin", "-ppass word"},
       Options("My DSN Name", "Admin", "pass word", "", "")},
      {"separate value is not the option's", {"-d", "Demo"}, Options("", "", "", "", "")},
      {"slash and dash, either case", {"/QA.sql", "-Ob.txt", "/DSrc", "-UMe", "/Psecret", "/A"},
       Options("Src", "Me", "secret", "A.sql", "b.txt", true)},
      {"later occurrence overwrites", {"-dFirst", "-dSecond", "-d"}, Options("", "", "", "", "")},
      {"templates", {"-xexp.sxt", "/hpage.het"}, templates},
      {"usage", {"-?"}, usage},
      {"usage with slash", {"/?"}, usage},
      {"unknown options and debug switch ignored", {"-s", "-g", "-zzz", "file.sql"},
       Options("", "", "", "", "")},
      {"single dash", {"-"}, Options("", "", "", "", "")},
  };
  for (const OptionCase& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectSame(ParseCommandLine(c.parameters), c.expected);
  }
}

TEST(ParseCommandLine, SlashStartsAnOptionOnlyWhenNoSuchPathExists) {
  const std::string folder = testenv::newTempPath("-dir");
  std::filesystem::create_directories(folder);
  const std::string file = folder + "/query.sql";
  std::ofstream(file) << "select 1";
  ASSERT_EQ(folder.front(), '/');

  EXPECT_TRUE(IsOptionParameter("-d" + folder));
  EXPECT_TRUE(IsOptionParameter("/dDemo"));
  EXPECT_FALSE(IsOptionParameter(file));
  EXPECT_FALSE(IsOptionParameter(folder));
  EXPECT_FALSE(IsOptionParameter("relative.sql"));
  EXPECT_FALSE(IsOptionParameter(""));

  // An existing absolute path is a file to open, never "-t" or "-u" with the rest as value.
  TCmdLineOpt options = ParseCommandLine({file, "-uAdmin"});
  EXPECT_EQ(options.UID, "Admin");
  EXPECT_EQ(options.DSN, "");
  EXPECT_EQ(ScanStartupParameters({file}).StartupFile, file);
  EXPECT_EQ(ScanStartupParameters({folder + "/missing.sql"}).StartupFile, "");
}

struct StartupCase {
  const char* name;
  Parameters parameters;
  bool debugMode;
  const char* startupFile;
};

TEST(ScanStartupParameters, DebugSwitchAndQueuedFile) {
  const std::vector<StartupCase> cases = {
      {"nothing", {}, false, ""},
      {"a file", {"a.sql"}, false, "a.sql"},
      {"-G", {"-G"}, true, ""},
      {"-g", {"-g"}, true, ""},
      {"/g", {"/g"}, true, ""},
      {"/G", {"/G"}, true, ""},
      {"-Gx is no debug switch", {"-Gx"}, false, ""},
      {"an option after the file drops it", {"a.sql", "-o"}, false, ""},
      {"a file after an option stays", {"-o", "a.sql"}, false, "a.sql"},
      {"the debug switch does not drop the file", {"a.sql", "-g"}, true, "a.sql"},
      {"the last file wins", {"a.sql", "b.sql"}, false, "b.sql"},
      {"separate option value is a file", {"-d", "Demo"}, false, "Demo"},
  };
  for (const StartupCase& c : cases) {
    SCOPED_TRACE(c.name);
    TStartupParameters scanned = ScanStartupParameters(c.parameters);
    EXPECT_EQ(scanned.DebugMode, c.debugMode);
    EXPECT_EQ(scanned.StartupFile, c.startupFile);
  }
}

TEST(UsageText, IsTheUsageBoxText) {
  const std::string expected =
      "Usage: Sabrel <fileName> | <Option:Value>\n"
      "Options: \n"
      "\t[-g debug mode]\n"
      "\t[-d ODBC DSN Name]\n"
      "\t[-u User name]\n"
      "\t[-p User password]\n"
      "\t[-q File name that hold SQL query script]\n"
      "\t[-a Auto close after task completion]\n"
      "\t[-o Output file name]\n"
      "\t[-x Export template file (Must exist)]\n"
      "\n"
      "Example:\n"
      "Sabrel \"-dMy DSN Name\" -uAdmin -ppassword -qMyQuery.sql -s\n"
      "\n"
      "Important:\n"
      "There should not be any <space> between the option and its value and if a value contains "
      "a space, it must be enclosed in quotes.";
  EXPECT_EQ(UsageText(), expected);
}

}  // namespace
