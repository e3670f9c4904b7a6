#pragma once
// TfrmLogin: the modal ODBC login dialog. Remembers the last data source and user, and keeps the
// two connection options of each data source in that data source's settings group. The password
// is held in memory only.
#include <QDialog>

#include <memory>
#include <string>
#include <vector>

namespace Ui {
class TfrmLogin;
}

struct TLoginFlags {
  bool AutoCommit = true;
  bool ServerSideCursor = false;
};

class TfrmLogin : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmLogin(QWidget* parent = nullptr);
  ~TfrmLogin() override;

  // Runs the dialog with the data source names; on OK fills the outputs (each cut to its buffer
  // size less one) and returns true. Cancel writes nothing and returns false.
  bool Execute(const std::vector<std::string>& dataSources, std::string& dsnOut,
               std::string& uidOut, std::string& pwdOut, TLoginFlags& flagsOut);

  Ui::TfrmLogin* Form() const { return ui.get(); }

 protected:
  void showEvent(QShowEvent* event) override;

 private slots:
  void cmbDSNClick();
  void btnOptionsClick();
  void chkServerSideCursorClick();

 private:
  void FormActivate();
  void LoadOptions(const std::string& dataSource);
  void ShowOptions(bool show);
  std::string SelectedDataSource() const;

  std::unique_ptr<Ui::TfrmLogin> ui;
};
