// MorvelBroker: moves rows between databases on timers, from the tray.
#include "CMorvelApp.h"
#include "MorvelProgramFolder.h"
#include "TerminationSignals.h"

#include <QApplication>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  // The window hides into the tray; closing it is not the end of the program.
  QApplication::setQuitOnLastWindowClosed(false);
  CMorvelApp broker(MorvelProgramFolder());
  HandleTerminationSignals([&broker] { broker.Terminate(); });
  if (const std::optional<int> exitCode = broker.InitInstance()) return *exitCode;
  const int exitCode = QApplication::exec();
  broker.ExitInstance();
  return exitCode;
}
