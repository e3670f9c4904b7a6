#pragma once
// TfrmPickFields: the modal chooser of one column of a table. It fills its list once, so a caller
// that wants another table's columns makes a new chooser.
#include <QDialog>

#include <memory>
#include <string>

namespace Ui {
class TfrmPickFields;
}
class TDereviDB;

class TfrmPickFields : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmPickFields(QWidget* parent = nullptr);
  ~TfrmPickFields() override;

  // Shows the columns of `table` ("owner.name" or a bare name) modally; returns the selected
  // column when the chooser closes, or "" when none is selected.
  std::string Execute(TDereviDB* connection, const std::string& table);
  void FillFields();

  Ui::TfrmPickFields* Form() const { return ui.get(); }

 private:
  std::unique_ptr<Ui::TfrmPickFields> ui;
  TDereviDB* dereviDB = nullptr;  // not owned
  std::string tableName;
};
