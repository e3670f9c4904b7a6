/*
 * Records message-box texts and questions, and answers yes/no questions and login prompts from
 * FIFO queues that the test fills beforehand. One mutex guards every member, so a worker thread
 * can call in while the test reads. Construction installs this host through SetHost, and
 * destruction clears it.
 */
#include "GuiTestHost.h"

GuiTestHost::GuiTestHost() { SetHost(this); }

GuiTestHost::~GuiTestHost() { SetHost(nullptr); }

void GuiTestHost::QueueYesNo(bool answer) {
  std::lock_guard lock(mutex_);
  yesNo_.push_back(answer);
}

void GuiTestHost::QueueLogin(const LoginRequest& answer) {
  std::lock_guard lock(mutex_);
  logins_.push_back(answer);
}

std::vector<std::string> GuiTestHost::BoxTexts() const {
  std::lock_guard lock(mutex_);
  return boxes_;
}

std::vector<std::string> GuiTestHost::Questions() const {
  std::lock_guard lock(mutex_);
  return questions_;
}

int GuiTestHost::LoginCount() const {
  std::lock_guard lock(mutex_);
  return loginCount_;
}

void GuiTestHost::Clear() {
  std::lock_guard lock(mutex_);
  // Only the recorded texts are cleared; the queued answers and the login count stay.
  boxes_.clear();
  questions_.clear();
}

void GuiTestHost::ShowMessage(MessageKind, const std::string&, const std::string& text,
                              MessageReceiver*) {
  std::lock_guard lock(mutex_);
  boxes_.push_back(text);
}

bool GuiTestHost::AskYesNo(const std::string& text) {
  std::lock_guard lock(mutex_);
  questions_.push_back(text);
  // An empty queue answers no, but the question is still recorded.
  if (yesNo_.empty()) return false;
  bool answer = yesNo_.front();
  yesNo_.pop_front();
  return answer;
}

bool GuiTestHost::Login(LoginRequest& request) {
  std::lock_guard lock(mutex_);
  ++loginCount_;
  // The count rises before this check, so an unscripted prompt still counts and returns false.
  if (logins_.empty()) return false;
  LoginRequest answer = logins_.front();
  logins_.pop_front();
  // The scripted answer replaces the request but keeps the caller's data sources.
  answer.dataSources = request.dataSources;
  request = answer;
  return true;
}
