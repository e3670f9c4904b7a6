#pragma once
// The workbench's command line: the batch options, the debug switch and the file queued for the
// first query window. Parameters are those after the program path (the path itself is never read
// as an option: on Linux it starts with "/").
#include <optional>
#include <string>
#include <vector>

struct TCmdLineOpt {
  std::string DSN;             // -d
  std::string PWD;             // -p
  std::string UID;             // -u
  std::string QueryFile;       // -q
  std::string OutputFile;      // -o
  std::string ExportTemplate;  // -x
  std::string HTMLTemplate;    // -h
  bool AutoClose = false;      // -a
  bool ShowUsage = false;      // -?
  // The first option, as written, that needs a value but was left without one ("-x" of
  // "-x /path/t.sxt"); a later occurrence with a value makes up for it. -u and -p need none: an
  // empty user name or password is a login.
  std::string OptionWithoutValue;
  // The first parameter, as written, that starts an option the program does not know ("-s").
  std::string UnknownOption;
  // The first parameter that is no option ("sabrel" of "-u sabrel"): a window opens it as a file,
  // an auto-close run has no use for it.
  std::optional<std::string> StrayWord;
};

// "-" always starts an option; "/" starts one only when the parameter names no existing file or
// folder, since every absolute path starts with it too.
bool IsOptionParameter(const std::string& parameter);

// The debug switch and the start-up file: the last parameter that is not the debug switch decides
// the file, which stays queued only when no option follows it.
struct TStartupParameters {
  bool DebugMode = false;
  std::string StartupFile;
};
TStartupParameters ScanStartupParameters(const std::vector<std::string>& parameters);

// Each option is its first two characters (letter in either case, "-" or "/"), its value the
// rest of the parameter; a later occurrence overwrites an earlier one; other parameters are only
// noted (UnknownOption, StrayWord).
TCmdLineOpt ParseCommandLine(const std::vector<std::string>& parameters);

// Why an auto-close run cannot do what its command line asks, before anything runs: an option
// without its value, an unknown option, a parameter that is no option, a script file without its
// data source, or no task at all (no script file, template or usage box). Empty when it can run.
std::string UnattendedRunProblem(const TCmdLineOpt& options);

// The text of the usage box (lines separated by LF).
std::string UsageText();

// What to say about `option`, written without its value: which it is and how to write a value.
std::string MissingValueText(const std::string& option);
