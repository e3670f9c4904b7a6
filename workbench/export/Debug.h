#pragma once
// TfrmDebug, "Debug Window": a developer's view of what an export template file holds. Passwords
// are never shown, only a fixed mask that tells nothing of their length.
#include <QDialog>

#include <memory>

namespace Ui {
class TfrmDebug;
}

class TfrmDebug : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmDebug(QWidget* parent = nullptr);
  ~TfrmDebug() override;

  static constexpr const char* kPasswordMask = "********";

  Ui::TfrmDebug* Form() const { return ui.get(); }

 public slots:
  void Button3Click();  // "&Show"
  void Button1Click();  // "&Run Test": does nothing
  void Button2Click();  // "&Close"

 private:
  std::unique_ptr<Ui::TfrmDebug> ui;
};
