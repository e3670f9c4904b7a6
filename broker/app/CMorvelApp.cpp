/*
 * Runs the broker's start and end. InitInstance claims the instance name, builds the main dialog,
 * and turns the dialog's start result into either the event loop or an exit code; a failed start's
 * reason goes to a box and to standard error. Terminate answers a signal. ExitInstance tears
 * everything down after the loop.
 */
#include "CMorvelApp.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {
// The exit code of a failed start, returned from InitInstance and so from main.
constexpr int kFailedStart = -1;
}

CMorvelApp::StartupBox CMorvelApp::StartupBoxForPlatform() {
  const QString platform = QGuiApplication::platformName();
  return platform == u"offscreen" || platform == u"minimal" ? StartupBox::NotShown : StartupBox::Shown;
}

CMorvelApp::CMorvelApp(QString programFolder, StartupBox startupBoxes, CJobScheduler::Clock clock)
    : programFolder(std::move(programFolder)),
      startupBoxes(startupBoxes),
      clock(std::move(clock)),
      settings(ReadBrokerSettings(this->programFolder)) {}

std::optional<int> CMorvelApp::InitInstance() {
  instance = std::make_unique<BrokerSingleInstance>(settings.mutexName, programFolder, [this] {
    if (dialog) dialog->OnActivateInstance();
  });
  // Another instance holds the name and was asked to show itself, so this one ends with 0 and
  // never builds a window.
  if (!instance->Claim()) return 0;
  dialog = std::make_unique<CMorvelDlg>(programFolder, settings, clock);
  dialog->onDestroyed = [] { QCoreApplication::exit(0); };
  switch (dialog->OnInitDialog()) {
    case CMorvelDlg::StartResult::Started:
      started = true;
      return std::nullopt;
    case CMorvelDlg::StartResult::MissingList:
      ShowStartupBox(MissingListText(dialog->MissingLists()));
      return kFailedStart;
    case CMorvelDlg::StartResult::LoadFailed:
      // The layout already showed the window before the load ran, so it is hidden while the box
      // waits.
      dialog->hide();
      ShowStartupBox(LoadFailedText(dialog->LoadErrors()));
      return kFailedStart;
  }
  return kFailedStart;
}

void CMorvelApp::ShowStartupBox(const QString& text) {
  // A broker run as a service has no one to read the box: standard error keeps the reason.
  std::fprintf(stderr, "%s\n", qUtf8Printable(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))));
  if (startupBoxes == StartupBox::NotShown) return;
  QMessageBox box(QMessageBox::Warning, QString(), text, QMessageBox::Ok);
  startupBox = &box;
  box.exec();
  startupBox = nullptr;
}

void CMorvelApp::Terminate() {
  // Before the dialog has started, and outside a failed start's box, neither branch applies and
  // the signal does nothing.
  if (startupBox) {
    startupBox->reject();
  } else if (started) {
    dialog->DestroyWindow();
  }
}

QString MissingListText(const QStringList& missing) {
  return QStringLiteral(" XML Load File \r\n%1\r\n\r\n Program Exit").arg(missing.join(QStringLiteral("\r\n")));
}

QString LoadFailedText(const QStringList& reasons) {
  return QStringLiteral(" The configuration did not load: \r\n%1\r\n\r\n Program Exit").arg(reasons.join(QStringLiteral("\r\n")));
}

void CMorvelApp::ExitInstance(int exitCode) {
  if (dialog && dialog->RunsLeft()) {
    instance.reset();
    std::fflush(nullptr);
    // Skips every destructor, so the dialog and the jobs that a leftover run still uses stay alive
    // until the process ends; the flush keeps buffered output.
    std::_Exit(exitCode);
  }
  // The dialog goes first, and its destructor stops any jobs; the instance name is released after
  // that.
  dialog.reset();
  instance.reset();
}
