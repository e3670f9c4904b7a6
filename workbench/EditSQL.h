#pragma once
// TfrmSQL: the program's one edit-SQL dialog, used by the wizards to let the user change a
// statement.
#include <QDialog>

#include <memory>
#include <string>

namespace Ui {
class TfrmSQL;
}

class TfrmSQL : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmSQL(QWidget* parent = nullptr);
  ~TfrmSQL() override;

  // The edited text after OK (each line ended by CR LF); `sql` unchanged after Cancel.
  std::string Execute(const std::string& sql);

  Ui::TfrmSQL* Form() const { return ui.get(); }

 private:
  std::unique_ptr<Ui::TfrmSQL> ui;
};

// The program's edit-SQL dialog (made at start-up); null while none exists.
extern TfrmSQL* frmSQL;

// `sql` edited in the program's edit-SQL dialog, or in one of its own where none exists.
std::string EditSqlText(QWidget* parent, const std::string& sql);
