/*
 * Runs the parameter dialog for one query window. Execute finds the markers with FindParams, lists
 * only the used parameters and shows the dialog modally; `listed` maps each list row to its index
 * in `params`. The value field and the family combo show one parameter at a time, and StoreValues
 * writes them back to the row last shown before any switch. On OK, Substitute builds each listed
 * parameter's literal and replaces the markers; the caller's text changes only then.
 */
#include "Params.h"

#include "Glob.h"
#include "ui_Params.h"

#include <QKeyEvent>

#include <map>

namespace {

QString qs(const std::string& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// The quote a value gets when the user chose no family.
const TTypeFamily kDefaultQuote{"Character", "'", "'"};

}  // namespace

TfrmParam::TfrmParam(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmParam>()) {
  ui->setupUi(this);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  ui->pnlTop->setBackgroundRole(QPalette::Base);
  ui->txtPValue->installEventFilter(this);
  connect(ui->lstMain, &QListWidget::currentRowChanged, this, &TfrmParam::lstMainClick);
  connect(ui->btnOk, &QPushButton::clicked, this, &TfrmParam::btnOkClick);
  connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmParam::~TfrmParam() = default;

bool TfrmParam::Execute(std::string& sql, const std::vector<TDBTypeInfo>& typeList,
                        const std::string& givenMarker, bool escapes) {
  marker = givenMarker;
  sqlText = sql;
  backslashEscapes = escapes;
  if (FindParams(sql, marker, params) == 0) return true;
  families = TypeFamilies(typeList);
  ui->cmbDataType->clear();
  for (const TTypeFamily& family : families) ui->cmbDataType->addItem(qs(family.Family));
  listed.clear();
  // With no row shown, the first row change stores nothing, so the field's text from the last run
  // lands in no parameter.
  shownRow = -1;
  // Rebuilding the list fires no lstMainClick; setCurrentRow(0) after unblocking fires it once,
  // which shows the first parameter.
  ui->lstMain->blockSignals(true);
  ui->lstMain->clear();
  for (std::size_t i = 0; i < params.size(); ++i) {
    if (!params[i].Used) continue;
    listed.push_back(i);
    ui->lstMain->addItem(qs(params[i].Name));
  }
  ui->lstMain->blockSignals(false);
  ui->lstMain->setCurrentRow(0);
  if (exec() != QDialog::Accepted) return false;
  // Only an accepted dialog has a substituted sqlText, so a cancel leaves `sql` as it was.
  sql = sqlText;
  return true;
}

void TfrmParam::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  ui->txtPValue->setFocus();
}

TSQLParam* TfrmParam::Selected() {
  const int row = ui->lstMain->currentRow();
  return row >= 0 && row < int(listed.size()) ? &params[listed[std::size_t(row)]] : nullptr;
}

void TfrmParam::lstMainClick() {
  StoreValues();
  ShowSelected();
}

void TfrmParam::ShowSelected() {
  shownRow = ui->lstMain->currentRow();
  const TSQLParam* param = Selected();
  if (!param) return;
  ui->txtPValue->setText(qs(param->Value));
  // A family chosen on another connection may not exist in this one's list.
  ui->cmbDataType->setCurrentIndex(param->TypeIndex < ui->cmbDataType->count() ? param->TypeIndex : -1);
}

void TfrmParam::StoreValues() {
  if (shownRow < 0 || shownRow >= int(listed.size())) return;
  TSQLParam& param = params[listed[std::size_t(shownRow)]];
  param.Value = ui->txtPValue->text().toStdString();
  param.TypeIndex = ui->cmbDataType->currentIndex();
}

void TfrmParam::NextParam() {
  StoreValues();
  // The check runs after StoreValues, so the value just typed counts as given.
  const int missing = FirstWithoutValue();
  if (missing < 0) {
    btnOkClick();
    return;
  }
  // The next name, or from the last name the first one still without a value.
  const int row = ui->lstMain->currentRow();
  // For example, with 3 rows and row 2 current, row + 1 is 3, which is not below the count, so the
  // first row still without a value is chosen.
  ui->lstMain->setCurrentRow(row + 1 < ui->lstMain->count() ? row + 1 : missing);
  ui->txtPValue->setFocus();
}

int TfrmParam::FirstWithoutValue() const {
  for (std::size_t row = 0; row < listed.size(); ++row)
    if (TrimText(params[listed[row]].Value).empty()) return int(row);
  return -1;
}

void TfrmParam::GuessFamily(const QString& typed) {
  const TSQLParam* param = Selected();
  // TypeIndex changes only in StoreValues, so guesses follow the typing until the parameter is
  // stored. A family stored from an earlier visit is left as it is.
  if (!param || param->TypeIndex != -1) return;
  const int guess = GuessTypeFamily(typed.toStdString(), families, QLocale::system());
  if (guess >= 0) ui->cmbDataType->setCurrentIndex(guess);
}

bool TfrmParam::eventFilter(QObject* watched, QEvent* event) {
  if (watched != ui->txtPValue || event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
    NextParam();
    // Enter is consumed here, so the field does not handle it as well.
    return true;
  }
  const QString typed = key->text();
  if (!typed.isEmpty() && typed.front().isPrint()) {
    // The key is seen before the field applies it, so the text it would produce is built here: the
    // typed text replaces the selection, or is inserted at the cursor when there is none. For
    // example, "12" with the cursor at 2 and "." typed gives "12.". Returning false then lets the
    // field take the key as usual.
    QString after = ui->txtPValue->text();
    after.replace(ui->txtPValue->selectionStart() < 0 ? ui->txtPValue->cursorPosition()
                                                      : ui->txtPValue->selectionStart(),
                  ui->txtPValue->selectedText().size(), typed);
    GuessFamily(after);
  }
  return false;
}

void TfrmParam::btnOkClick() {
  // Stores what is on screen first, so the edits to the shown parameter are part of the
  // substitution.
  StoreValues();
  if (Substitute()) accept();
}

bool TfrmParam::Literal(TSQLParam& param, std::string& literal) {
  if (TrimText(param.Value).empty() &&
      !ConfirmYesNo("You did not specify a value for parameter: '" + param.Name +
                    "'. Do you wish to continue?"))
    return false;
  // A stored index can be -1, or past the end of this connection's family list. Either way the
  // user is asked, and the value is then quoted as Character.
  const bool chosen = param.TypeIndex >= 0 && param.TypeIndex < int(families.size());
  if (!chosen && !ConfirmYesNo("You did not specify the data type for parameter: '" + param.Name +
                               "'. Do you wish to continue?"))
    return false;
  const TTypeFamily& family = chosen ? families[std::size_t(param.TypeIndex)] : kDefaultQuote;
  const TParamLiteral made = ParamLiteral(param.Value, family.Prefix, family.Suffix, backslashEscapes);
  if (!made.Valid) {
    ShowErrorMsg("The value of parameter '" + param.Name + "' cannot be used as " + family.Family +
                 ": " + made.Error + ".");
    return false;
  }
  literal = made.Text;
  return true;
}

bool TfrmParam::Substitute() {
  std::map<std::string, std::string> literals;
  for (std::size_t row = 0; row < listed.size(); ++row) {
    TSQLParam& param = params[listed[row]];
    // The first parameter that gets no literal is selected so the user sees it, and sqlText is
    // left unsubstituted.
    if (!Literal(param, literals[param.Name])) {
      ui->lstMain->setCurrentRow(int(row));
      return false;
    }
  }
  sqlText = SubstituteParams(sqlText, marker, literals);
  return true;
}
