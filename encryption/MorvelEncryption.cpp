// MorvelEncryption: shows the encryption dialog and ends when it is closed.
#include "DisplayOpeningGuard.h"
#include "MorvelEncryptionDlg.h"
#include "ProgramStart.h"

#include <QApplication>
#include <QMessageBox>

class CMorvelEncryptionApp : public QApplication {
 public:
  // commandLine: the arguments as the user typed them. Qt takes its own options out of argv,
  // and a password that looks like one must still reach the password field.
  CMorvelEncryptionApp(int& argc, char** argv, QStringList commandLine)
      : QApplication(argc, argv), commandLine(std::move(commandLine)) {}

  int InitInstance() {
    setApplicationName(QStringLiteral("MorvelEncryption"));
    try {
      CMorvelEncryptionDlg dialog(CAES(), commandLine);
      dialog.exec();
      return 0;
    } catch (const CAESError& error) {
      QMessageBox::critical(nullptr, QStringLiteral("Error"), QString::fromUtf8(error.what()));
      return 1;
    }
  }

 private:
  QStringList commandLine;
};

namespace {

const char* const kUsage =
    "Usage: MorvelEncryption [PASSWORD]\n"
    "Turns a database password into the cipher text that MorvelBroker's database list keeps. A\n"
    "PASSWORD given fills the password field (not yet encoded); typing it keeps it out of the\n"
    "process list. Tool and broker must see the same MORVEL_CIPHER_KEY.";
const char* const kWithoutDisplay = "Run it where a display is open (an X or Wayland session).";

}  // namespace

int main(int argc, char** argv) {
  if (const auto answer = AnswerBeforeWindows(argc, argv, "MorvelEncryption", kUsage, kWithoutDisplay))
    return *answer;
  QStringList commandLine;
  for (int i = 0; i < argc; ++i) commandLine << QString::fromLocal8Bit(argv[i]);
  DisplayOpeningGuard displayGuard("MorvelEncryption", kWithoutDisplay);
  CMorvelEncryptionApp app(argc, argv, commandLine);
  displayGuard.Opened();
  return app.InitInstance();
}
