// The Sabrel program: settings, debug mode, the Qt host, and a login to an ODBC data source.
#include "Glob.h"
#include "QtHost.h"
#include "Todbc.h"

#include <QApplication>
#include <QString>

#include <cstring>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Sabrel");
  QApplication::setOrganizationName("Pellow");
  QApplication::setApplicationDisplayName("Sabrel");
  QtHost host;
  SetHost(&host);

  OpenSettingsKey();
  LoadSettingsGlobals();
  for (int i = 0; i < argc; ++i)
    if (QString(argv[i]).toUpper() == "-G" || QString(argv[i]).toUpper() == "/G") DebugMode = true;
  if (DebugMode) OpenDebugLog();

  int status = 0;
  {
    TDereviDB db(nullptr, false);
    if (db.Connected) {
      ShowInfoMsg("Connected to " + db.DSN + " (" + db.GetDBMSName() + ")");
    } else {
      status = 1;
    }
  }
  CloseDebugLog();
  CloseSettingsKey();
  SetHost(nullptr);
  return status;
}
