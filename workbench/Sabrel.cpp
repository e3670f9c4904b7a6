// The Sabrel program. An auto-close run without the usage box is unattended: it runs the batch
// tasks without a window (so it also works where no display is available) and its exit code says
// whether every task succeeded. Otherwise the frame window starts and runs them from its timer.
#include "About.h"
#include "BatchRun.h"
#include "CmdLineOpt.h"
#include "EditSQL.h"
#include "Find_Rep.h"
#include "GridSrch.h"
#include "ExportTemplateRun.h"
#include "HTMLTemplateRun.h"
#include "Glob.h"
#include "InstallWorkTools.h"
#include "Main.h"
#include "ProgramIcon.h"
#include "QtHost.h"
#include "Work.h"

#include <QApplication>
#include <QCoreApplication>

#include <csignal>
#include <string>
#include <vector>

namespace {

void NameApplication() {
  QCoreApplication::setApplicationName("Sabrel");
  QCoreApplication::setOrganizationName("Pellow");
}

int RunUnattended(int argc, char* argv[], const std::vector<std::string>& parameters,
                  const TCmdLineOpt& options) {
  QCoreApplication app(argc, argv);
  NameApplication();
  OpenSettingsKey();
  LoadSettingsGlobals();
  DebugMode = ScanStartupParameters(parameters).DebugMode;
  if (DebugMode) OpenDebugLog();
  const bool ok = RunBatchTasks(options);
  CloseDebugLog();
  CloseSettingsKey();
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char* argv[]) {
  // A file-size limit makes a write fail (EFBIG), reported like a full disk, instead of ending
  // the program.
  std::signal(SIGXFSZ, SIG_IGN);
  // The program path is never read as an option.
  const std::vector<std::string> parameters(argv + (argc > 0 ? 1 : 0), argv + argc);
  const TCmdLineOpt options = ParseCommandLine(parameters);
  SetExportTemplateRunner(RunExportTemplate);
  SetHTMLTemplateRunner(RunHTMLTemplate);
  if (options.AutoClose && !options.ShowUsage)
    return RunUnattended(argc, argv, parameters, options);

  QApplication app(argc, argv);
  NameApplication();
  // Every window and dialog shows the program's icon. No display name is set: the frame's title
  // names the program already, and Qt would add the name to every title a second time.
  QApplication::setWindowIcon(ProgramIcon());
  QtHost host;
  SetHost(&host);
  OpenSettingsKey();
  InstallWorkTools();
  TMainForm::SetQueryWindowFactory(
      [](TMainForm& frame) -> QWidget* { return new TfrmWork(nullptr, &frame); });
  int exitCode = 0;
  {
    TMainForm frame(parameters);
    TfrmAbout about(&frame);
    TfrmSQL editSql(&frame);
    TfrmGridSearch gridSearch(&frame);
    TfrmFindRep findReplace(&frame);
    frame.UpdateMenuItems();
    if (!frame.CmdLineOpt().AutoClose) frame.show();
    app.exec();
    exitCode = frame.ExitCode();
  }
  CloseSettingsKey();
  SetHost(nullptr);
  return exitCode;
}
