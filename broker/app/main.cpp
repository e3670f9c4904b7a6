// MorvelBroker: moves rows between databases on timers, from the tray.
#include "CMorvelApp.h"
#include "DisplayOpeningGuard.h"
#include "MorvelProgramFolder.h"
#include "ProgramStart.h"
#include "TerminationSignals.h"

#include <QApplication>

namespace {

const char* const kUsage =
    "Usage: MorvelBroker\n"
    "Runs the jobs of \"Morvel Joblist.xml\" on their timers, with the data sources of \"Morvel Database.xml\"\n"
    "and the settings of \"Morvel Broker.ini\", all read from the program's folder or from the folder\n"
    "that MORVEL_BROKER_HOME names; its log goes to the \"Log\" folder there. It takes no options.";
const char* const kWithoutDisplay = "To run it as a service without one, set QT_QPA_PLATFORM=offscreen.";

}  // namespace

int main(int argc, char** argv) {
  if (const auto answer = AnswerBeforeWindows(argc, argv, "MorvelBroker", kUsage, kWithoutDisplay)) return *answer;
  DisplayOpeningGuard displayGuard("MorvelBroker", kWithoutDisplay);
  QApplication application(argc, argv);
  displayGuard.Opened();
  // The window hides into the tray; closing it is not the end of the program.
  QApplication::setQuitOnLastWindowClosed(false);
  CMorvelApp broker(MorvelProgramFolder());
  HandleTerminationSignals([&broker] { broker.Terminate(); });
  if (const std::optional<int> exitCode = broker.InitInstance()) return *exitCode;
  const int exitCode = QApplication::exec();
  broker.ExitInstance(exitCode);
  return exitCode;
}
