#pragma once
// A host for tests: records every call, answers questions from a script, and delivers window
// messages at once on the calling thread, or through `deliverer` (GUI tests pass the real Qt host
// so a worker's hand-overs reach widgets on the GUI thread). Installs itself for its lifetime.
#include "Host.h"

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class ScriptedHost final : public Host {
 public:
  struct Box {
    MessageKind kind;
    std::string caption;
    std::string text;
    MessageReceiver* owner;
  };
  struct SentMessage {
    MessageReceiver* receiver;
    int message;
  };

  explicit ScriptedHost(Host* deliverer = nullptr);
  ~ScriptedHost() override;

  // Answers for the next AskYesNo calls, in order; No once they run out.
  void QueueYesNo(bool answer);
  // Answers for the next AskYesNoCancel calls, in order; No once they run out.
  void QueueYesNoCancel(Answer answer);
  // The next Login call answers with `answer` (OK); without one queued the login is cancelled.
  void QueueLogin(const LoginRequest& answer);

  std::vector<Box> Boxes() const;
  std::vector<std::string> BoxTexts() const;
  std::vector<std::string> Questions() const;
  std::vector<LoginRequest> LoginRequests() const;
  // Login prompts over the host's whole life (Clear does not reset it).
  int LoginCount() const;
  std::vector<SentMessage> Messages() const;
  int BusyDepth() const;
  void Clear();

  void ShowMessage(MessageKind kind, const std::string& caption, const std::string& text,
                   MessageReceiver* owner) override;
  bool AskYesNo(const std::string& text) override;
  Answer AskYesNoCancel(const std::string& text) override;
  bool Login(LoginRequest& request) override;
  void ShowProgress(const std::string& text, int position, int total) override;
  void ProcessPendingMessages() override;
  void SetBusyCursor(bool busy) override;
  // Through the delivering host when there is one, else run at once.
  void PostWork(std::function<void()> work) override;
  std::intptr_t SendMessage(MessageReceiver& receiver, int message, std::intptr_t wParam,
                            std::intptr_t lParam) override;
  std::string BrowseForFolder(const std::string& title) override;
  std::string SelectOpenFile(const std::string& filter) override;
  std::string SelectSaveFile(const std::string& filter, const std::string& extension) override;

  std::vector<std::string> progress;   // "text position/total"
  std::string folderAnswer;            // what BrowseForFolder returns
  std::string fileAnswer;              // what SelectOpenFile returns
  std::vector<std::string> fileFilters;  // filters SelectOpenFile and SelectSaveFile were given
  std::string saveAnswer;              // what SelectSaveFile returns

 private:
  Host* deliverer_ = nullptr;
  mutable std::mutex mutex_;
  std::vector<Box> boxes_;
  std::vector<std::string> questions_;
  std::deque<bool> yesNo_;
  std::deque<Answer> yesNoCancel_;
  std::deque<LoginRequest> logins_;
  std::vector<LoginRequest> loginRequests_;
  std::vector<SentMessage> messages_;
  int busyDepth_ = 0;
  int loginCount_ = 0;
};
