#include "BatchRun.h"

#include "Glob.h"
#include "ScriptFile.h"
#include "Todbc.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

TTemplateRunner exportTemplateRunner;
TTemplateRunner htmlTemplateRunner;

// Said on standard error, for whoever started the run (cron, CI), and in the debug log.
bool SayFailure(const std::string& line) {
  WriteDebugLog(line);
  std::fprintf(stderr, "%s\n", line.c_str());
  return false;
}

// A batch failure that no connection reported: said, and written into the output file too,
// where the run's results would have been.
bool BatchFailure(const TCmdLineOpt& options, const std::string& line) {
  const std::string failure = AppendOutputLine(options.OutputFile, line);
  SayFailure(line);
  if (!failure.empty()) SayFailure(failure);
  return false;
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
    // The connection has said each of its failures, on standard error and in the output file.
    const bool ran = connection.Connected && connection.ExecuteScriptToFile(script.Text);
    if (!connection.OutputFailure().empty()) return SayFailure(connection.OutputFailure());
    return ran;
  } catch (const std::exception&) {
    return BatchFailure(options, "Query file was not found.");
  }
}

bool RunBatchTasks(const TCmdLineOpt& options) {
  if (options.AutoClose) {
    const std::string problem = UnattendedRunProblem(options);
    if (!problem.empty()) return BatchFailure(options, problem);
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
