// The Sabrel program. An auto-close run without the usage box is unattended: it runs the batch
// tasks without a window (so it also works where no display is available) and its exit code says
// whether every task succeeded. Otherwise the frame window starts and runs them from its timer;
// the windows live in a module loaded only then, so an unattended run never loads the GUI
// libraries (they double its start-up time and memory).
#include "BatchRun.h"
#include "CmdLineOpt.h"
#include "ExportTemplateRun.h"
#include "Glob.h"
#include "HTMLTemplateRun.h"
#include "ProgramStart.h"
#include "SabrelWindows.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

int RunUnattended(int argc, char* argv[], const std::vector<std::string>& parameters,
                  const TCmdLineOpt& options) {
  SetExportTemplateRunner(RunExportTemplate);
  SetHTMLTemplateRunner(RunHTMLTemplate);
  QCoreApplication app(argc, argv);
  NameSabrelApplication();
  OpenSettingsKey();
  LoadSettingsGlobals();
  DebugMode = ScanStartupParameters(parameters).DebugMode;
  if (DebugMode) OpenDebugLog();
  const bool ok = RunBatchTasks(options);
  CloseDebugLog();
  CloseSettingsKey();
  return ok ? 0 : 1;
}

// The windows module beside the program file.
int RunWindows(int argc, char* argv[]) {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::string module = (program.parent_path() / kSabrelWindowsModule).string();
  void* handle = error ? nullptr : dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  using Entry = int (*)(int, char*[]);
  auto entry = handle ? reinterpret_cast<Entry>(dlsym(handle, kSabrelRunWindowsSymbol)) : nullptr;
  if (!entry) {
    std::fprintf(stderr, "The windows of Sabrel could not be loaded from %s: %s\n", module.c_str(),
                 error ? error.message().c_str() : dlerror());
    return 1;
  }
  // The module stays loaded: Qt's own exit handlers may still reach into it.
  return entry(argc, argv);
}

}  // namespace

int main(int argc, char* argv[]) {
  // A file-size limit makes a write fail (EFBIG), reported like a full disk, instead of ending
  // the program.
  std::signal(SIGXFSZ, SIG_IGN);
  // The program path is never read as an option.
  const std::vector<std::string> parameters(argv + (argc > 0 ? 1 : 0), argv + argc);
  const TCmdLineOpt options = ParseCommandLine(parameters);
  const bool help = AsksForHelp(argc, argv);
  if (options.AutoClose && !options.ShowUsage && !help)
    return RunUnattended(argc, argv, parameters, options);
  // The usage box cannot be shown without a display: its text goes where the reason goes.
  if (options.ShowUsage && !help && !MissingDisplay(argc, argv).empty())
    std::fprintf(stderr, "%s\n", UsageText().c_str());
  if (const auto answer = AnswerBeforeWindows(argc, argv, "Sabrel", UsageText(), kSabrelWithoutDisplay))
    return *answer;
  return RunWindows(argc, argv);
}
