// The windows of an attended run: the frame, its dialogs and the Qt GUI host. Built as a module
// the program loads only for such a run, so that an unattended batch run starts without the GUI
// libraries. The module carries its own copy of the engine: everything it needs is set up here.
#include "About.h"
#include "BatchRun.h"
#include "CmdLineOpt.h"
#include "DisplayOpeningGuard.h"
#include "EditSQL.h"
#include "ExportTemplateRun.h"
#include "Find_Rep.h"
#include "Glob.h"
#include "GridSrch.h"
#include "HTMLTemplateRun.h"
#include "InstallWorkTools.h"
#include "Main.h"
#include "ProgramIcon.h"
#include "QtHost.h"
#include "SabrelWindows.h"
#include "Work.h"

#include <QApplication>

#include <string>
#include <vector>

extern "C" int SabrelRunWindows(int argc, char* argv[]) {
  const std::vector<std::string> parameters(argv + (argc > 0 ? 1 : 0), argv + argc);
  SetExportTemplateRunner(RunExportTemplate);
  SetHTMLTemplateRunner(RunHTMLTemplate);
  // The usage box cannot be shown without a display: its text goes where the reason goes.
  DisplayOpeningGuard displayGuard("Sabrel", kSabrelWithoutDisplay,
                                   ParseCommandLine(parameters).ShowUsage ? UsageText() + "\n" : "");
  QApplication app(argc, argv);
  displayGuard.Opened();
  NameSabrelApplication();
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
