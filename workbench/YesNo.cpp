/*
 * Shows a yes/no question and reports the answer together with the state of its don't-ask box.
 */
#include "YesNo.h"

#include "ui_YesNo.h"

TfrmAskYesNo::TfrmAskYesNo(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmAskYesNo>()) {
  ui->setupUi(this);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  connect(ui->btnYes, &QPushButton::clicked, this, [this] { Answer(true); });
  connect(ui->btnNo, &QPushButton::clicked, this, [this] { Answer(false); });
}

TfrmAskYesNo::~TfrmAskYesNo() = default;

int TfrmAskYesNo::Execute(const std::string& message, const std::string& caption, bool defaultNo) {
  setWindowTitle(QString::fromStdString(caption));
  ui->lblMessage->setText(QString::fromStdString(message));
  (defaultNo ? ui->btnNo : ui->btnYes)->setDefault(true);
  (defaultNo ? ui->btnNo : ui->btnYes)->setFocus();
  exec();
  return answer;
}

void TfrmAskYesNo::Answer(bool yes) {
  // Yes adds 2 and the ticked box adds 1: Yes with the box ticked gives 3, No without it gives 0.
  answer = (yes ? 2 : 0) + (ui->rdbDontAsk->isChecked() ? 1 : 0);
  accept();
}
