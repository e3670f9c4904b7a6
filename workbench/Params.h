#pragma once
// TfrmParam: asks for the values of a query's `::name` parameters before a run and puts them into
// the text as literals of the chosen data type family. One dialog per query window keeps the
// parameters, their values and families between runs.
#include "SqlParams.h"

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

namespace Ui {
class TfrmParam;
}

class TfrmParam : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmParam(QWidget* parent = nullptr);
  ~TfrmParam() override;

  // False only when the user cancels; true at once, text unchanged, when it holds no marker.
  // `backslashEscapes`: the server reads a backslash in a literal as an escape.
  bool Execute(std::string& sql, const std::vector<TDBTypeInfo>& typeList, const std::string& marker,
               bool backslashEscapes);

  Ui::TfrmParam* Form() const { return ui.get(); }
  const std::vector<TSQLParam>& Params() const { return params; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private slots:
  void lstMainClick();
  void btnOkClick();

 private:
  TSQLParam* Selected();
  void ShowSelected();
  void StoreValues();
  // Enter in the value field: Ok once every listed parameter has a value, else the next name.
  void NextParam();
  int FirstWithoutValue() const;
  void GuessFamily(const QString& typed);
  bool Substitute();
  // The literal of one used parameter, after the questions; false when the user stops.
  bool Literal(TSQLParam& param, std::string& literal);

  std::unique_ptr<Ui::TfrmParam> ui;
  std::vector<TSQLParam> params;
  std::vector<TTypeFamily> families;
  std::vector<std::size_t> listed;  // the parameter of each row of lstMain
  std::string marker;
  std::string sqlText;
  bool backslashEscapes = false;
  int shownRow = -1;
};
