#pragma once
// TfrmConfig: the options dialog. Shows the settings that govern script splitting, results and the
// history; OK writes them to the settings store and the shared globals in a fixed order, Cancel
// writes nothing.
#include <QDialog>

#include <memory>

namespace Ui {
class TfrmConfig;
}

class TfrmConfig : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmConfig(QWidget* parent = nullptr);
  ~TfrmConfig() override;

  Ui::TfrmConfig* Form() const { return ui.get(); }

 public slots:
  void btnOkClick();
  void btnCancelClick();
  void chkShowMessageClick();

 private:
  void FormCreate();

  std::unique_ptr<Ui::TfrmConfig> ui;
};
