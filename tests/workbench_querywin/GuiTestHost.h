#pragma once
// A host for GUI tests: window messages, pending-message processing and the busy cursor go to the
// real Qt host (so a worker's hand-overs reach widgets on the GUI thread), while message boxes are
// recorded and questions and the login prompt are answered from a script. Installs itself.
#include "Host.h"
#include "QtHost.h"

#include <deque>
#include <mutex>
#include <string>
#include <vector>

class GuiTestHost final : public Host {
 public:
  GuiTestHost();
  ~GuiTestHost() override;

  void QueueYesNo(bool answer);
  void QueueLogin(const LoginRequest& answer);
  std::vector<std::string> BoxTexts() const;
  std::vector<std::string> Questions() const;
  int LoginCount() const;
  void Clear();

  void ShowMessage(MessageKind kind, const std::string& caption, const std::string& text,
                   MessageReceiver* owner) override;
  bool AskYesNo(const std::string& text) override;
  bool Login(LoginRequest& request) override;
  void ShowProgress(const std::string&, int, int) override {}
  void ProcessPendingMessages() override { qt_.ProcessPendingMessages(); }
  void SetBusyCursor(bool busy) override { qt_.SetBusyCursor(busy); }
  std::intptr_t SendMessage(MessageReceiver& receiver, int message, std::intptr_t wParam,
                            std::intptr_t lParam) override {
    return qt_.SendMessage(receiver, message, wParam, lParam);
  }
  std::string BrowseForFolder(const std::string&) override { return {}; }
  std::string SelectOpenFile(const std::string&) override { return {}; }

 private:
  QtHost qt_;
  mutable std::mutex mutex_;
  std::vector<std::string> boxes_;
  std::vector<std::string> questions_;
  std::deque<bool> yesNo_;
  std::deque<LoginRequest> logins_;
  int loginCount_ = 0;
};
