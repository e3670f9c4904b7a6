#include "BatchRun.h"

#include "Glob.h"
#include "ScriptFile.h"
#include "Todbc.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

TTemplateRunner exportTemplateRunner;
TTemplateRunner htmlTemplateRunner;

// No output file can take the reason: standard error is the only place left to say it.
bool OutputFailure(const std::string& reason) {
  WriteDebugLog(reason);
  std::fprintf(stderr, "%s\n", reason.c_str());
  return false;
}

// A batch failure that no connection reported: the debug log and the output file get the line,
// standard error when there is no output file.
bool BatchFailure(const TCmdLineOpt& options, const std::string& line) {
  if (TrimText(options.OutputFile).empty()) return OutputFailure(line);
  WriteDebugLog(line);
  const std::string failure = AppendOutputLine(options.OutputFile, line);
  if (!failure.empty()) OutputFailure(failure);
  return false;
}

// The command line's own fault: standard error always says it, since the run did nothing else,
// and the output file too, where its results would have been.
bool CommandLineFailure(const TCmdLineOpt& options, const std::string& line) {
  if (!TrimText(options.OutputFile).empty()) std::fprintf(stderr, "%s\n", line.c_str());
  return BatchFailure(options, line);
}

// What a failed batch connection wrote into the output file: the lines of its last report.
std::string FailureReport(const TDereviDB& connection) {
  if (connection.ErrorList.empty()) return "Database connection not established";
  std::vector<std::string> lines;
  for (const TDBError& error : connection.ErrorList) lines.push_back(TDereviDB::ErrorLine(error));
  return TDereviDB::SplitIntoPages(lines).back();
}

bool RunTemplateTask(const TCmdLineOpt& options, const std::string& templateFile,
                     const TTemplateRunner& runner, const std::string& missingLine,
                     const std::string& unavailableLine) {
  if (templateFile.empty()) return true;
  std::error_code error;
  if (!std::filesystem::exists(templateFile, error)) return BatchFailure(options, missingLine);
  if (!runner) return BatchFailure(options, unavailableLine);
  const std::string failure = runner(templateFile);
  return failure.empty() || BatchFailure(options, failure);
}

}  // namespace

void SetExportTemplateRunner(TTemplateRunner runner) { exportTemplateRunner = std::move(runner); }
void SetHTMLTemplateRunner(TTemplateRunner runner) { htmlTemplateRunner = std::move(runner); }

bool RunScriptTask(const TCmdLineOpt& options) {
  if (options.DSN.empty() || options.QueryFile.empty()) return true;
  try {
    // The file goes to the driver as it is, line ends and comments included.
    const TScriptFile script = ReadScriptFile(options.QueryFile);
    if (!script.Read)
      return BatchFailure(options, "Query file \"" + options.QueryFile + "\": " + script.Failure + ".");
    if (script.ReadAsLatin1) WriteDebugLog(Latin1Notice(options.QueryFile));
    // An empty user name is the login: nobody is there to answer a login dialog.
    TDereviDB connection(options.UID, options.PWD, options.DSN, options.OutputFile, TDereviDB::EmptyUser::IsLogin);
    // A failed connect has already written its report into the output file.
    const bool ran = connection.Connected && connection.ExecuteScriptToFile(script.Text);
    if (!connection.OutputFailure().empty()) return OutputFailure(connection.OutputFailure());
    if (!ran && TrimText(options.OutputFile).empty()) OutputFailure(FailureReport(connection));
    return ran;
  } catch (const std::exception&) {
    return BatchFailure(options, "Query file was not found.");
  }
}

bool RunBatchTasks(const TCmdLineOpt& options) {
  if (options.AutoClose) {
    const std::string problem = UnattendedRunProblem(options);
    if (!problem.empty()) return CommandLineFailure(options, problem);
  }
  bool ok = RunScriptTask(options);
  ok = RunTemplateTask(options, options.ExportTemplate, exportTemplateRunner,
                       "Sabrel export template file not found",
                       "Sabrel export templates cannot be run by this build") && ok;
  ok = RunTemplateTask(options, options.HTMLTemplate, htmlTemplateRunner,
                       "HTML export template file not found",
                       "HTML export templates cannot be run by this build") && ok;
  return ok;
}
