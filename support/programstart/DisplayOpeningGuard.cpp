#include "DisplayOpeningGuard.h"

#include "ProgramStart.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

namespace {

struct HeldMessage {
  QtMsgType type;
  std::string category;
  QString text;
};

struct Guarding {
  std::mutex mutex;  // Qt may speak from a thread of its platform plugin
  bool active = false;
  std::string program;
  std::string withoutDisplay;
  std::string unshown;
  QtMessageHandler previous = nullptr;
  std::vector<HeldMessage> held;
};

// Never freed: a thread of Qt's may still be in HoldMessage as the guard ends.
Guarding& guarding = *new Guarding;

// The first thing Qt's platform code said is why the display failed (the X display it could not
// connect to, the plugin it could not find); Qt's closing advice to reinstall is not.
QString FailureReason(const QString& fatalText) {
  for (const HeldMessage& message : guarding.held)
    if (message.category.rfind("qt.qpa", 0) == 0) return message.text.trimmed();
  QString reason = fatalText.section(QLatin1Char('\n'), 0, 0).section(QStringLiteral(". "), 0, 0).trimmed();
  if (reason.endsWith(QLatin1Char('.'))) reason.chop(1);
  return reason;
}

[[noreturn]] void EndWithoutDisplay(const QString& fatalText) {
  std::fputs(guarding.unshown.c_str(), stderr);
  const std::string reason = FailureReason(fatalText).toStdString();
  std::fputs(NoDisplayText(guarding.program, reason, guarding.withoutDisplay).c_str(), stderr);
  std::fflush(nullptr);
  // Half-built, the application object cannot be taken down by exit handlers.
  std::_Exit(kNoDisplayExitCode);
}

void HoldMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  std::unique_lock lock(guarding.mutex);
  if (!guarding.active) {
    lock.unlock();
    guarding.previous(type, context, text);
    return;
  }
  if (type == QtFatalMsg) EndWithoutDisplay(text);
  guarding.held.push_back({type, context.category ? context.category : "", text});
}

}  // namespace

DisplayOpeningGuard::DisplayOpeningGuard(std::string program, std::string withoutDisplay, std::string unshown) {
  std::lock_guard lock(guarding.mutex);
  guarding.program = std::move(program);
  guarding.withoutDisplay = std::move(withoutDisplay);
  guarding.unshown = std::move(unshown);
  guarding.active = true;
  guarding.previous = qInstallMessageHandler(HoldMessage);
}

DisplayOpeningGuard::~DisplayOpeningGuard() { Opened(); }

void DisplayOpeningGuard::Opened() {
  std::vector<HeldMessage> held;
  {
    std::lock_guard lock(guarding.mutex);
    if (!guarding.active) return;
    guarding.active = false;
    qInstallMessageHandler(guarding.previous);
    held.swap(guarding.held);
  }
  for (const HeldMessage& message : held) {
    const QMessageLogContext context(nullptr, 0, nullptr, message.category.c_str());
    guarding.previous(message.type, context, message.text);
  }
}
