#pragma once
// TfrmAskYesNo: a yes/no question with a box that stops it from being asked again.
#include <QDialog>

#include <memory>
#include <string>

namespace Ui {
class TfrmAskYesNo;
}

class TfrmAskYesNo : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmAskYesNo(QWidget* parent = nullptr);
  ~TfrmAskYesNo() override;

  // 0 No, 1 No with "Don't ask this question again" ticked, 2 Yes, 3 Yes with the box ticked;
  // a window closed otherwise gives the last answer (0 for a new dialog).
  int Execute(const std::string& message, const std::string& caption, bool defaultNo);

  int answer = 0;

  Ui::TfrmAskYesNo* Form() const { return ui.get(); }

 private:
  void Answer(bool yes);

  std::unique_ptr<Ui::TfrmAskYesNo> ui;
};
