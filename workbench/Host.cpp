/*
 * Keeps the process-wide host pointer, with a console fallback used whenever none is installed,
 * and gives Host's optional calls their defaults. The fallback writes messages to stderr, answers
 * every question No, cancels login and the pickers, and runs sent messages directly on the calling
 * thread. PostWork's default wraps the work in a temporary receiver and sends it, so it waits for
 * the work to finish.
 */
#include "Host.h"

#include <atomic>
#include <cstdio>

namespace {

// Used when no user interface runs (engine tools, early start-up): nothing can be asked.
class ConsoleHost final : public Host {
 public:
  void ShowMessage(MessageKind, const std::string& caption, const std::string& text,
                   MessageReceiver*) override {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  }
  bool AskYesNo(const std::string& text) override {
    std::fprintf(stderr, "%s [answered No]\n", text.c_str());
    return false;
  }
  bool Login(LoginRequest&) override { return false; }
  void ShowProgress(const std::string&, int, int) override {}
  void ProcessPendingMessages() override {}
  void SetBusyCursor(bool) override {}
  std::intptr_t SendMessage(MessageReceiver& receiver, int message, std::intptr_t wParam,
                            std::intptr_t lParam) override {
    return receiver.HandleMessage(message, wParam, lParam);
  }
  std::string BrowseForFolder(const std::string&) override { return {}; }
  std::string SelectOpenFile(const std::string&) override { return {}; }
};

ConsoleHost consoleHost;
// Atomic so that SetHost and CurrentHost may run on different threads; the host pointed to is not
// owned and must outlive its use.
std::atomic<Host*> installedHost{nullptr};

}  // namespace

Host& CurrentHost() {
  Host* host = installedHost.load();
  return host ? *host : consoleHost;
}

void SetHost(Host* host) { installedHost.store(host); }

namespace {

// A piece of work delivered as a message, for hosts that only send.
class TWorkMessage final : public MessageReceiver {
 public:
  explicit TWorkMessage(std::function<void()> work) : work_(std::move(work)) {}
  std::intptr_t HandleMessage(int, std::intptr_t, std::intptr_t) override {
    work_();
    return 0;
  }

 private:
  std::function<void()> work_;
};

}  // namespace

std::string Host::SelectSaveFile(const std::string&, const std::string&) { return {}; }

Answer Host::AskYesNoCancel(const std::string&) { return Answer::Cancel; }

void Host::PostWork(std::function<void()> work) {
  // The receiver lives on this stack frame, so this relies on SendMessage returning only after
  // HandleMessage has run.
  TWorkMessage message(std::move(work));
  SendMessage(message, 0, 0, 0);
}
