#pragma once
// TfrmCmdHistory: the command history window of a query window. It shows the texts run from the
// editor, newest first, copies one to the clipboard, and asks its query window to run one again
// (WM_RUN_HISTORY with the entry's index). Closing only hides it.
#include <QDialog>

#include <deque>
#include <memory>

namespace Ui {
class TfrmCmdHistory;
}
struct TCmdHistory;
class MessageReceiver;
class TSqlEditor;

class TfrmCmdHistory : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmCmdHistory(QWidget* parent = nullptr);
  ~TfrmCmdHistory() override;

  // Lists `history` (kept, not owned) with the newest entry shown, and shows the window.
  void Execute(const std::deque<TCmdHistory>& history);
  // Lists the history anew (it changed), showing the newest entry.
  void Refresh();
  TSqlEditor& Editor() const;

  MessageReceiver* workWindow = nullptr;  // the query window that runs an entry again

  Ui::TfrmCmdHistory* Form() const { return ui.get(); }

 public slots:
  void cmbCmdNumberClick(int index);
  void btnRunAgainClick();
  void btnCopy2ClipboardClick();

 private:
  std::unique_ptr<Ui::TfrmCmdHistory> ui;
  const std::deque<TCmdHistory>* history = nullptr;
};
