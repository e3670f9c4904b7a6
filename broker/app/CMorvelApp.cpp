#include "CMorvelApp.h"

#include <QCoreApplication>
#include <QMessageBox>

#include <utility>

namespace {
constexpr int kFailedStart = -1;
}

CMorvelApp::CMorvelApp(QString programFolder, CJobScheduler::Clock clock)
    : programFolder(std::move(programFolder)), clock(std::move(clock)), settings(ReadBrokerSettings(this->programFolder)) {}

std::optional<int> CMorvelApp::InitInstance() {
  instance = std::make_unique<BrokerSingleInstance>(settings.mutexName, [this] {
    if (dialog) dialog->OnActivateInstance();
  });
  if (!instance->Claim()) return 0;
  dialog = std::make_unique<CMorvelDlg>(programFolder, settings, clock);
  dialog->onDestroyed = [] { QCoreApplication::exit(0); };
  switch (dialog->OnInitDialog()) {
    case CMorvelDlg::StartResult::Started:
      return std::nullopt;
    case CMorvelDlg::StartResult::MissingList:
      QMessageBox::warning(nullptr, QString(), kMissingListText, QMessageBox::Ok);
      return kFailedStart;
    case CMorvelDlg::StartResult::LoadFailed:
      return kFailedStart;
  }
  return kFailedStart;
}

void CMorvelApp::ExitInstance() {
  dialog.reset();
  instance.reset();
}
