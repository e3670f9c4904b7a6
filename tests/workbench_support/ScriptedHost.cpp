/*
 * Keeps every recorded call in containers guarded by one mutex, so a worker thread and the test
 * can use the host together, and getters return copies taken under the lock. Queued answers are
 * taken front first and fall back to a refusal once they run out. Calls that reach windows or the
 * event loop go to the delivering host when one was given, and otherwise run directly on the
 * caller's thread.
 */
#include "ScriptedHost.h"

// The constructor installs this host and the destructor installs none, so code under test reaches
// this object only while it lives.
ScriptedHost::ScriptedHost(Host* deliverer) : deliverer_(deliverer) { SetHost(this); }

ScriptedHost::~ScriptedHost() { SetHost(nullptr); }

void ScriptedHost::QueueYesNo(bool answer) {
  std::lock_guard lock(mutex_);
  yesNo_.push_back(answer);
}

void ScriptedHost::QueueYesNoCancel(Answer answer) {
  std::lock_guard lock(mutex_);
  yesNoCancel_.push_back(answer);
}

void ScriptedHost::QueueLogin(const LoginRequest& answer) {
  std::lock_guard lock(mutex_);
  logins_.push_back(answer);
}

std::vector<ScriptedHost::Box> ScriptedHost::Boxes() const {
  std::lock_guard lock(mutex_);
  return boxes_;
}

std::vector<std::string> ScriptedHost::BoxTexts() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> texts;
  for (const Box& box : boxes_) texts.push_back(box.text);
  return texts;
}

std::vector<std::string> ScriptedHost::Questions() const {
  std::lock_guard lock(mutex_);
  return questions_;
}

std::vector<LoginRequest> ScriptedHost::LoginRequests() const {
  std::lock_guard lock(mutex_);
  return loginRequests_;
}

std::vector<ScriptedHost::SentMessage> ScriptedHost::Messages() const {
  std::lock_guard lock(mutex_);
  return messages_;
}

int ScriptedHost::LoginCount() const {
  std::lock_guard lock(mutex_);
  return loginCount_;
}

int ScriptedHost::BusyDepth() const {
  std::lock_guard lock(mutex_);
  return busyDepth_;
}

// Queued answers, loginCount_, busyDepth_ and fileFilters survive Clear, while progress is emptied
// with the records.
void ScriptedHost::Clear() {
  std::lock_guard lock(mutex_);
  boxes_.clear();
  questions_.clear();
  loginRequests_.clear();
  messages_.clear();
  progress.clear();
}

void ScriptedHost::ShowMessage(MessageKind kind, const std::string& caption,
                               const std::string& text, MessageReceiver* owner) {
  std::lock_guard lock(mutex_);
  boxes_.push_back({kind, caption, text, owner});
}

bool ScriptedHost::AskYesNo(const std::string& text) {
  std::lock_guard lock(mutex_);
  questions_.push_back(text);
  if (yesNo_.empty()) return false;
  bool answer = yesNo_.front();
  yesNo_.pop_front();
  return answer;
}

Answer ScriptedHost::AskYesNoCancel(const std::string& text) {
  std::lock_guard lock(mutex_);
  questions_.push_back(text);
  if (yesNoCancel_.empty()) return Answer::No;
  const Answer answer = yesNoCancel_.front();
  yesNoCancel_.pop_front();
  return answer;
}

bool ScriptedHost::Login(LoginRequest& request) {
  std::lock_guard lock(mutex_);
  // The request is recorded as the caller sent it, before the scripted answer overwrites it.
  loginRequests_.push_back(request);
  ++loginCount_;
  if (logins_.empty()) return false;
  LoginRequest answer = logins_.front();
  logins_.pop_front();
  // The scripted answer replaces every field of the caller's request except dataSources, which
  // stays the caller's.
  answer.dataSources = request.dataSources;
  request = answer;
  return true;
}

void ScriptedHost::ShowProgress(const std::string& text, int position, int total) {
  std::lock_guard lock(mutex_);
  progress.push_back(text + " " + std::to_string(position) + "/" + std::to_string(total));
}

void ScriptedHost::ProcessPendingMessages() {
  // Without a deliverer there is no event loop, so this does nothing.
  if (deliverer_) deliverer_->ProcessPendingMessages();
}

void ScriptedHost::SetBusyCursor(bool busy) {
  std::lock_guard lock(mutex_);
  // The depth counts nested busy calls and never drops below zero: on, on, off, off, off leaves 0.
  busyDepth_ += busy ? 1 : (busyDepth_ > 0 ? -1 : 0);
  if (deliverer_) deliverer_->SetBusyCursor(busy);
}

void ScriptedHost::PostWork(std::function<void()> work) {
  if (deliverer_) return deliverer_->PostWork(std::move(work));
  // Without a deliverer the work runs synchronously, before PostWork returns.
  work();
}

std::intptr_t ScriptedHost::SendMessage(MessageReceiver& receiver, int message,
                                        std::intptr_t wParam, std::intptr_t lParam) {
  {
    std::lock_guard lock(mutex_);
    messages_.push_back({&receiver, message});
  }
  if (deliverer_) return deliverer_->SendMessage(receiver, message, wParam, lParam);
  return receiver.HandleMessage(message, wParam, lParam);
}

// Returns folderAnswer without recording the title or taking the lock.
std::string ScriptedHost::BrowseForFolder(const std::string&) { return folderAnswer; }

std::string ScriptedHost::SelectOpenFile(const std::string& filter) {
  std::lock_guard lock(mutex_);
  fileFilters.push_back(filter);
  return fileAnswer;
}

std::string ScriptedHost::SelectSaveFile(const std::string& filter, const std::string&) {
  std::lock_guard lock(mutex_);
  fileFilters.push_back(filter);
  return saveAnswer;
}
