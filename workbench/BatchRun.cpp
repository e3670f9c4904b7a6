#include "BatchRun.h"

#include "Glob.h"
#include "Todbc.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace {

TTemplateRunner exportTemplateRunner;
TTemplateRunner htmlTemplateRunner;

bool ReadWholeFile(const std::string& fileName, std::string& text) {
  std::ifstream file(fileName, std::ios::binary);
  if (!file) return false;
  std::ostringstream content;
  content << file.rdbuf();
  if (file.bad()) return false;
  text = content.str();
  return true;
}

// A batch failure that no connection reported: the debug log and the output file get the line.
bool BatchFailure(const TCmdLineOpt& options, const std::string& line) {
  WriteDebugLog(line);
  AppendOutputLine(options.OutputFile, line);
  return false;
}

bool RunTemplateTask(const TCmdLineOpt& options, const std::string& templateFile,
                     const TTemplateRunner& runner, const std::string& missingLine,
                     const std::string& unavailableLine) {
  if (templateFile.empty()) return true;
  std::error_code error;
  if (!std::filesystem::is_regular_file(templateFile, error))
    return BatchFailure(options, missingLine);
  if (!runner) return BatchFailure(options, unavailableLine);
  return runner(templateFile);
}

}  // namespace

void SetExportTemplateRunner(TTemplateRunner runner) { exportTemplateRunner = std::move(runner); }
void SetHTMLTemplateRunner(TTemplateRunner runner) { htmlTemplateRunner = std::move(runner); }

bool RunScriptTask(const TCmdLineOpt& options) {
  if (options.DSN.empty() || options.UID.empty() || options.QueryFile.empty()) return true;
  try {
    // The file goes to the driver as it is, line ends included.
    std::string script;
    if (!ReadWholeFile(options.QueryFile, script))
      return BatchFailure(options, "Query file was not found.");
    TDereviDB connection(options.UID, options.PWD, options.DSN, options.OutputFile);
    // A failed connect has already written its report into the output file.
    return connection.Connected && connection.ExecuteToFile(script);
  } catch (const std::exception&) {
    return BatchFailure(options, "Query file was not found.");
  }
}

bool RunBatchTasks(const TCmdLineOpt& options) {
  bool ok = RunScriptTask(options);
  ok = RunTemplateTask(options, options.ExportTemplate, exportTemplateRunner,
                       "Sabrel export template file not found",
                       "Sabrel export templates cannot be run by this build") && ok;
  ok = RunTemplateTask(options, options.HTMLTemplate, htmlTemplateRunner,
                       "HTML export template file not found",
                       "HTML export templates cannot be run by this build") && ok;
  return ok;
}
