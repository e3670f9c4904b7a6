#pragma once
// TfrmConfig: the options dialog. Shows the settings that govern script splitting, results and the
// history, and whether this program opens ".sql" files; OK writes them to the settings store and
// the shared globals in a fixed order, Cancel writes nothing.
#include <QDialog>

#include <memory>
#include <string>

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
  static std::string Program();

  std::unique_ptr<Ui::TfrmConfig> ui;
  bool sqlDefault_ = false;  // this program was the ".sql" default when the dialog opened
};
