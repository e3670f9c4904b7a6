#pragma once
// The host of the running program: every call is carried out on the GUI thread. A worker thread's
// call blocks until the GUI thread has run it (Qt::BlockingQueuedConnection), so the GUI thread
// must never wait on a worker that may be calling in.
#include "Host.h"
#include "ModalAbove.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QProgressDialog;

class QtHost final : public QObject, public Host {
  Q_OBJECT

 public:
  explicit QtHost(QObject* parent = nullptr);
  ~QtHost() override;

  void ShowMessage(MessageKind kind, const std::string& caption, const std::string& text,
                   MessageReceiver* owner) override;
  bool AskYesNo(const std::string& text) override;
  Answer AskYesNoCancel(const std::string& text) override;
  bool Login(LoginRequest& request) override;
  void ShowProgress(const std::string& text, int position, int total) override;
  void ProcessPendingMessages() override;
  void SetBusyCursor(bool busy) override;
  std::intptr_t SendMessage(MessageReceiver& receiver, int message, std::intptr_t wParam,
                            std::intptr_t lParam) override;
  void PostWork(std::function<void()> work) override;
  std::string BrowseForFolder(const std::string& title) override;
  std::string SelectOpenFile(const std::string& filter) override;
  std::string SelectSaveFile(const std::string& filter, const std::string& extension) override;

  // "Name|pattern;pattern|Name|pattern" as Qt's "Name (pattern pattern);;Name (pattern)".
  static QString QtFileFilters(const std::string& filter);

 private:
  bool OnGuiThread() const;
  // The window a box or dialog of `owner` belongs to; without an owner, the one the user works in.
  QWidget* ParentFor(MessageReceiver* owner) const;
  template <typename Call>
  auto RunOnGuiThread(Call call) -> decltype(call());

  // Keeps the boxes and dialogs above the stay-on-top windows; none without an application.
  std::unique_ptr<TModalAbove> modalAbove_;
  QPointer<QProgressDialog> progress_;
  int busyDepth_ = 0;
};
