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

// One parse case: a trace name, the parameters without the program path, and the options expected.
struct OptionCase {
  const char* name;
  Parameters parameters;
  TCmdLineOpt expected;
};

// Only these six fields are set. Templates and usage keep their defaults, and autoClose defaults
// to false.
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

// Compares field by field, so a failure names the option that differs.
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
  // The cases pin the rules. A value must be glued to its letter: "-d Demo" leaves the DSN empty.
  // '-' and '/' both start an option, in either case. A later occurrence replaces an earlier one,
  // so a bare "-d" clears it. Unknown options and plain words are skipped.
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

// An auto-close run refuses, before anything runs, a command line that cannot do what it asks;
// the first fault it finds is the one it names.
TEST(UnattendedRunProblem, NamesWhatTheCommandLineLacks) {
  // Suffix of every unknown-option message; the test appends it after "Unknown option <word>".
  const std::string unknown =
      ": the options are -d, -u, -p, -q, -o, -x, -h, -a, -g and -? (Sabrel --help says what each does).";
  const std::string noSource = "The script file q.sql was not run: name the data source to run it on with -dDSN.";
  const std::string nothing =
      "Nothing was asked: an auto-close run (-a) runs a script file (-dDSN -qFILE), an export template (-xFILE) or "
      "an HTML template (-hFILE).";
  // The message for a plain word, which repeats the usage text's rule about blanks.
  const auto stray = [](const std::string& word) {
    return "The parameter \"" + word + "\" is no option, and an auto-close run (-a) takes options only. " +
           "There should not be any <space> between the option and its value and if a value contains a space, it "
           "must be enclosed in quotes.";
  };
  // An empty problem means the run may start. The cases set a precedence among faults: a missing
  // value beats an earlier unknown option, an unknown option beats an earlier stray word, a stray
  // word beats a missing data source, and "nothing asked" comes last. Empty -u and -p, -g, and -?
  // with -a raise nothing.
  const struct {
    const char* name;
    Parameters parameters;
    std::string problem;
  } cases[] = {
      {"script run", {"-dDemo", "-uadmin", "-pword", "-qq.sql", "-oout.txt", "-a"}, ""},
      {"empty user and password are a login", {"-dDemo", "-u", "-p", "-qq.sql", "-a"}, ""},
      {"no user at all", {"-dDemo", "-qq.sql", "-a"}, ""},
      {"export template", {"-xexp.sxt", "-a"}, ""},
      {"HTML template", {"/Hpage.het", "/A"}, ""},
      {"usage box", {"-?", "-a"}, ""},
      {"debug switch is no problem", {"-g", "/G", "-xexp.sxt", "-a"}, ""},
      {"value lost to a blank", {"-dDemo", "-q", "q.sql", "-a"}, MissingValueText("-q")},
      {"missing value before unknown option", {"-z", "-x", "-a"}, MissingValueText("-x")},
      {"typo for -q", {"-dDemo", "-udemo", "-sone.sql", "-a"}, "Unknown option -sone.sql" + unknown},
      {"debug switch with more letters", {"-Gx", "-xexp.sxt", "-a"}, "Unknown option -Gx" + unknown},
      {"long option", {"--verbose", "-xexp.sxt", "-a"}, "Unknown option --verbose" + unknown},
      {"lone dash", {"-", "-xexp.sxt", "-a"}, "Unknown option -" + unknown},
      {"first unknown named", {"-z", "-y", "-a"}, "Unknown option -z" + unknown},
      {"unknown option before missing data source", {"-qq.sql", "-z", "-a"}, "Unknown option -z" + unknown},
      {"user lost to a blank", {"-dDemo", "-u", "sabrel", "-qq.sql", "-a"}, stray("sabrel")},
      {"file to open", {"-xexp.sxt", "a.sql", "-a"}, stray("a.sql")},
      {"empty parameter", {"-dDemo", "-qq.sql", "", "-a"}, stray("")},
      {"first word named", {"-dDemo", "-qq.sql", "one", "two", "-a"}, stray("one")},
      {"unknown option before a word", {"word", "-z", "-a"}, "Unknown option -z" + unknown},
      {"word before missing data source", {"-qq.sql", "-a", "x"}, stray("x")},
      {"script without data source", {"-uadmin", "-qq.sql", "-a"}, noSource},
      {"script without data source beside a template", {"-qq.sql", "-xexp.sxt", "-a"}, noSource},
      {"no task", {"-dDemo", "-udemo", "-oout.txt", "-a"}, nothing},
      {"only -a", {"-a"}, nothing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UnattendedRunProblem(ParseCommandLine(c.parameters)), c.problem);
  }
}

// On Linux '/' starts both options and absolute paths, so a path that exists is taken as a file.
TEST(ParseCommandLine, SlashStartsAnOptionOnlyWhenNoSuchPathExists) {
  const std::string folder = testenv::newTempPath("-dir");
  std::filesystem::create_directories(folder);
  const std::string file = folder + "/query.sql";
  std::ofstream(file) << "select 1";
  // The test only means something if the temp folder is absolute and so begins with '/'.
  ASSERT_EQ(folder.front(), '/');

  // A dash always starts an option, even when its value is a path. "/dDemo" is an option because
  // no such path exists. An existing file or folder, a relative name, and the empty string are not
  // options.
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
  // An existing absolute path is queued as the start-up file. A missing one is read as an option,
  // so nothing is queued.
  EXPECT_EQ(ScanStartupParameters({file}).StartupFile, file);
  EXPECT_EQ(ScanStartupParameters({folder + "/missing.sql"}).StartupFile, "");
}

// One start-up scan case: a trace name, the parameters, and the debug flag and queued file
// expected.
struct StartupCase {
  const char* name;
  Parameters parameters;
  bool debugMode;
  const char* startupFile;
};

TEST(ScanStartupParameters, DebugSwitchAndQueuedFile) {
  // Only exactly g or G after '-' or '/' is the debug switch. Any option after a file drops the
  // queued file, while the debug switch does not. A file after an option stays, and so does a
  // separate option value. Of several files, the last one is kept.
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
  // Compared exactly: tabs, the blank after "Options:", and no line feed at the end.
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
