// The programs and tool scripts run whole, as from a terminal or a service without a display
// (neither DISPLAY nor WAYLAND_DISPLAY nor QT_QPA_PLATFORM set): what they say, where, and their
// exit codes.
#include "CmdLineOpt.h"
#include "OdbcTestEnv.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <filesystem>
#include <string>

namespace {

struct Finished {
  bool normalExit = false;  // not ended by a signal (Qt's abort without a display)
  int exitCode = -1;
  std::string out;
  std::string errors;
};

enum class Display { None, Offscreen, Unserved };

// An X display name that no server on this machine answers.
QString UnservedDisplay() {
  for (int number = 97;; ++number) {
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
    const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
    if (!std::filesystem::exists(socket) && !std::filesystem::exists(lock)) return ":" + QString::number(number);
  }
}

// Runs `program` with `arguments` in settings and home folders of its own.
Finished RunProgram(const QString& program, const QStringList& arguments, Display display = Display::None) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(variable);
  if (display == Display::Offscreen) environment.insert("QT_QPA_PLATFORM", "offscreen");
  if (display == Display::Unserved) environment.insert("DISPLAY", UnservedDisplay());
  const std::string home = testenv::newTempPath("-home");
  std::filesystem::create_directories(home);
  environment.insert("HOME", QString::fromStdString(home));
  environment.insert("XDG_CONFIG_HOME", QString::fromStdString(home + "/config"));
  QProcess process;
  process.setProcessEnvironment(environment);
  process.setStandardInputFile(QProcess::nullDevice());
  process.start(program, arguments);
  Finished finished;
  if (!process.waitForFinished(120000)) {
    process.kill();
    process.waitForFinished();
    return finished;
  }
  finished.normalExit = process.exitStatus() == QProcess::NormalExit;
  finished.exitCode = process.exitCode();
  finished.out = process.readAllStandardOutput().toStdString();
  finished.errors = process.readAllStandardError().toStdString();
  return finished;
}

std::string ReadFile(const std::string& path) {
  QFile file(QString::fromStdString(path));
  return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("(no file)");
}

const QString kSabrel = QStringLiteral(SABREL_PROGRAM);
const QString kBroker = QStringLiteral(MORVEL_BROKER_PROGRAM);
const QString kEncryption = QStringLiteral(MORVEL_ENCRYPTION_PROGRAM);

// --help answers on standard output and ends with 0 in every program, with a display or without.
TEST(ProgramHelp, PrintsTheUsageOnStandardOutputDisplayOrNot) {
  struct Case {
    QString program;
    QStringList arguments;
    std::string usageStart;
  };
  const std::string sabrelUsage = UsageText() + "\n";
  const Case cases[] = {
      {kSabrel, {"--help"}, sabrelUsage},
      {kSabrel, {"-a", "--help"}, sabrelUsage},
      {kSabrel, {"-?", "-a", "--help"}, sabrelUsage},
      {kBroker, {"--help"}, "Usage: MorvelBroker\n"},
      {kEncryption, {"--help"}, "Usage: MorvelEncryption [PASSWORD]\n"},
  };
  for (const Display display : {Display::None, Display::Offscreen}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.program.toStdString() + " " + c.arguments.join(' ').toStdString() +
                   (display == Display::None ? " without a display" : " offscreen"));
      const Finished finished = RunProgram(c.program, c.arguments, display);
      EXPECT_TRUE(finished.normalExit);
      EXPECT_EQ(finished.exitCode, 0);
      EXPECT_EQ(finished.out.substr(0, c.usageStart.size()), c.usageStart);
      EXPECT_EQ(finished.errors, "");
    }
  }
}

// Where no display can be opened, a run that needs one says why on standard error and ends with
// 2, instead of Qt's abort; the usage box's text goes there too.
TEST(ProgramWithoutDisplay, SaysWhyAndEndsWithTwo) {
  const std::string reason = " needs a display for its window, and no display can be opened: neither DISPLAY nor "
                             "WAYLAND_DISPLAY is set. ";
  const std::string sabrel = "Sabrel" + reason + "An auto-close run (-a) of a script or template needs none.\n";
  struct Case {
    QString program;
    QStringList arguments;
    std::string errors;
  };
  const Case cases[] = {
      {kSabrel, {}, sabrel},
      // Without -a the window would open: an option it does not know is ignored there.
      {kSabrel, {"-zzz", "query.sql"}, sabrel},
      {kSabrel, {"-?"}, UsageText() + "\n" + sabrel},
      {kSabrel, {"-?", "-a"}, UsageText() + "\n" + sabrel},
      {kBroker, {}, "MorvelBroker" + reason + "To run it as a service without one, set QT_QPA_PLATFORM=offscreen.\n"},
      {kEncryption, {}, "MorvelEncryption" + reason + "Run it where a display is open (an X or Wayland session).\n"},
      {kEncryption, {"secret"}, "MorvelEncryption" + reason + "Run it where a display is open (an X or Wayland session).\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program.toStdString() + " " + c.arguments.join(' ').toStdString());
    const Finished finished = RunProgram(c.program, c.arguments);
    EXPECT_TRUE(finished.normalExit);
    EXPECT_EQ(finished.exitCode, 2);
    EXPECT_EQ(finished.errors, c.errors);
    EXPECT_EQ(finished.out, "");
  }
}

// A display that is named but cannot be opened ends a run that needs one the same way, with the
// reason Qt gave, instead of Qt's abort (exit 134 and the advice to reinstall).
TEST(ProgramWithoutDisplay, ThatCannotBeOpenedSaysWhyAndEndsWithTwo) {
  const std::string reason = " needs a display for its window, and no display can be opened: could not connect to "
                             "display " + UnservedDisplay().toStdString() + ". ";
  const std::string sabrel = "Sabrel" + reason + "An auto-close run (-a) of a script or template needs none.\n";
  struct Case {
    QString program;
    QStringList arguments;
    std::string errors;
  };
  const Case cases[] = {
      {kSabrel, {}, sabrel},
      {kSabrel, {"-?", "-a"}, UsageText() + "\n" + sabrel},
      {kBroker, {}, "MorvelBroker" + reason + "To run it as a service without one, set QT_QPA_PLATFORM=offscreen.\n"},
      {kEncryption, {}, "MorvelEncryption" + reason + "Run it where a display is open (an X or Wayland session).\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program.toStdString() + " " + c.arguments.join(' ').toStdString());
    const Finished finished = RunProgram(c.program, c.arguments, Display::Unserved);
    EXPECT_TRUE(finished.normalExit);
    EXPECT_EQ(finished.exitCode, 2);
    EXPECT_EQ(finished.errors, c.errors);
    EXPECT_EQ(finished.out, "");
  }
}

// With -a nobody reads a window: a command line that cannot do what it asks runs nothing, ends
// with 1 and says why on standard error and in the output file where one is named.
TEST(UnattendedCommandLine, ThatAsksNothingRunnableFailsSayingWhy) {
  const std::string unknown =
      ": the options are -d, -u, -p, -q, -o, -x, -h, -a, -g and -? (Sabrel --help says what each does).";
  const std::string nothing =
      "Nothing was asked: an auto-close run (-a) runs a script file (-dDSN -qFILE), an export template (-xFILE) or "
      "an HTML template (-hFILE).";
  const std::string valueRule =
      "There should not be any <space> between the option and its value and if a value contains a space, it must be "
      "enclosed in quotes.";
  const std::string script = testenv::newTempPath(".sql");
  QFile file(QString::fromStdString(script));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("SELECT 1");
  file.close();
  struct Case {
    QStringList arguments;
    std::string message;
  };
  const Case cases[] = {
      {{"-dDemo", "-udemo", "-sone.sql", "-a"}, "Unknown option -sone.sql" + unknown},
      {{"-z", "-a"}, "Unknown option -z" + unknown},
      {{"-Gx", "-a"}, "Unknown option -Gx" + unknown},
      {{"-", "-a"}, "Unknown option -" + unknown},
      {{"--output=x.txt", "-a"}, "Unknown option --output=x.txt" + unknown},
      {{"-dDemo", "-u", "sabrel", "-q" + QString::fromStdString(script), "-a"},
       "The parameter \"sabrel\" is no option, and an auto-close run (-a) takes options only. " + valueRule},
      {{"-dDemo", "-udemo", "-a"}, nothing},
      {{"-a"}, nothing},
      {{"-g", "/A"}, nothing},
      {{"-udemo", "-q" + QString::fromStdString(script), "-a"},
       "The script file " + script + " was not run: name the data source to run it on with -dDSN."},
  };
  for (const Case& c : cases) {
    for (const bool withOutput : {false, true}) {
      SCOPED_TRACE(c.arguments.join(' ').toStdString() + (withOutput ? " -o" : ""));
      const std::string output = testenv::newTempPath(".txt");
      QStringList arguments = c.arguments;
      if (withOutput) arguments << QString::fromStdString("-o" + output);
      const Finished finished = RunProgram(kSabrel, arguments);
      EXPECT_TRUE(finished.normalExit);
      EXPECT_EQ(finished.exitCode, 1);
      EXPECT_EQ(finished.errors, c.message + "\n");
      if (withOutput) {
        EXPECT_EQ(ReadFile(output), c.message + "\r\n");
      }
    }
  }
}

// Runs a tool script from the source folder with the build folder where nothing can be built, so
// that a script that went on to build fails at once instead of building.
Finished RunToolScript(const char* script, const QStringList& arguments) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("SABREL_BUILD_DIR", "/proc/no-build-here");
  QProcess process;
  process.setProcessEnvironment(environment);
  process.setWorkingDirectory(QStringLiteral(SOURCE_FOLDER));
  process.start(QStringLiteral(SOURCE_FOLDER "/tools/") + script, arguments);
  Finished finished;
  if (!process.waitForFinished(120000)) return finished;
  finished.normalExit = process.exitStatus() == QProcess::NormalExit;
  finished.exitCode = process.exitCode();
  finished.out = process.readAllStandardOutput().toStdString();
  finished.errors = process.readAllStandardError().toStdString();
  return finished;
}

// The test and fuzz scripts: an option they do not know, a word that is no option, an option
// without its value, or --help shows their usage instead of starting a build and the whole suite.
TEST(ToolScripts, ShowTheirUsageForWhatTheyDoNotTake) {
  struct Case {
    const char* script;
    QStringList arguments;
    std::string out;
    std::string errors;
  };
  const std::string runTestsUsage = "Usage: tools/run-tests [--sanitize] [CTEST ARGUMENT...]\n";
  const std::string fuzzUsage =
      "Usage: tools/fuzz TARGET [SECONDS] [libFuzzer options...] | --all [SECONDS] | --list | --help\n";
  const Case cases[] = {
      {"run-tests", {"--bogus"}, "", "tools/run-tests: unknown option --bogus\n" + runTestsUsage},
      {"run-tests", {"-L", "unit", "--bogus=1"}, "", "tools/run-tests: unknown option --bogus=1\n" + runTestsUsage},
      {"run-tests", {"--sanitize", "-Runit", "-x"}, "", "tools/run-tests: unknown option -Runit\n" + runTestsUsage},
      {"run-tests", {"-R", "x", "--sanitize"}, "", "tools/run-tests: unknown option --sanitize\n" + runTestsUsage},
      {"run-tests", {"sqlite"}, "",
       "tools/run-tests: sqlite is no option (a value follows its option, as in -L sqlite)\n" + runTestsUsage},
      {"run-tests", {"-j", "3", "-L", "unit", "gui"}, "",
       "tools/run-tests: gui is no option (a value follows its option, as in -L gui)\n" + runTestsUsage},
      {"run-tests", {"-L"}, "", "tools/run-tests: -L needs a value\n" + runTestsUsage},
      {"run-tests", {"--sanitize", "-L", "unit", "--exclude-regex"}, "",
       "tools/run-tests: --exclude-regex needs a value\n" + runTestsUsage},
      {"run-tests", {"--help"}, runTestsUsage, ""},
      {"run-tests", {"-j3", "-h"}, runTestsUsage, ""},
      {"fuzz", {}, "", fuzzUsage},
      {"fuzz", {"--help"}, fuzzUsage, ""},
      {"fuzz", {"--bogus"}, "", "tools/fuzz: unknown option --bogus\n" + fuzzUsage},
      {"fuzz", {"no_such_target"}, "", "tools/fuzz: unknown fuzz target no_such_target\n" + fuzzUsage},
      {"fuzz", {"query_file", "5s"}, "", "tools/fuzz: the seconds must be a whole number, not 5s\n" + fuzzUsage},
      {"fuzz", {"--all", "5", "-runs=9"}, "", "tools/fuzz: --all takes only the seconds\n" + fuzzUsage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.script) + " " + c.arguments.join(' ').toStdString());
    const Finished finished = RunToolScript(c.script, c.arguments);
    EXPECT_EQ(finished.exitCode, 2);
    EXPECT_EQ(finished.out.substr(0, c.out.size()), c.out);
    EXPECT_EQ(finished.errors.substr(0, c.errors.size()), c.errors);
    EXPECT_EQ(finished.out.empty(), c.out.empty()) << finished.out;
    EXPECT_EQ(finished.errors.empty(), c.errors.empty()) << finished.errors;
  }
}

// What ctest takes passes the check and goes on to the build, which fails at the build folder.
TEST(ToolScripts, PassOnWhatCtestTakes) {
  const QStringList accepted[] = {
      {"-L", "sqlite"},
      {"--label-regex=unit", "-j3"},
      {"-j", "3", "-R", "x", "-E", "y", "--output-on-failure"},
      {"--sanitize", "-LE", "gui"},
      {"-I", "1,5", "-N"},
      {"-I", "-N"},
  };
  for (const QStringList& arguments : accepted) {
    SCOPED_TRACE(arguments.join(' ').toStdString());
    const Finished finished = RunToolScript("run-tests", arguments);
    EXPECT_TRUE(finished.normalExit);
    EXPECT_NE(finished.exitCode, 0);
    EXPECT_NE(finished.exitCode, 2) << finished.errors;
    EXPECT_EQ(finished.errors.find("Usage:"), std::string::npos) << finished.errors;
  }
}

}  // namespace
