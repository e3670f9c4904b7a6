/*
 * Shows a non-modal, always-on-top window over a deque of commands it does not own: Execute stores
 * a pointer to the deque and refills the number combo. Choosing an entry shows its text in the
 * read-only editor, and the run button sends the chosen index to the work window as a message. The
 * deque must stay alive while the window can use it. Refresh has to run again when the deque
 * changes, because the combo holds only numbers.
 */
#include "cmdHist.h"

#include "Host.h"
#include "SqlEditor.h"
#include "Work.h"
#include "ui_cmdHist.h"

#include <QApplication>
#include <QClipboard>

TfrmCmdHistory::TfrmCmdHistory(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), ui(std::make_unique<Ui::TfrmCmdHistory>()) {
  ui->setupUi(this);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  QFont font("Courier New");
  font.setPointSize(10);
  ui->txtMain->setFont(font);
  ui->txtMain->setReadOnly(true);
  ui->txtMain->setSelectionForegroundColor(Qt::white);
  ui->txtMain->setSelectionBackgroundColor(QColor(0, 0, 128));
  const QStyle* look = style();
  ui->btnClose->setIcon(look->standardIcon(QStyle::SP_DialogCloseButton));
  ui->btnRunAgain->setIcon(look->standardIcon(QStyle::SP_MediaPlay));
  connect(ui->btnClose, &QToolButton::clicked, this, &QDialog::hide);
  connect(ui->btnRunAgain, &QToolButton::clicked, this, &TfrmCmdHistory::btnRunAgainClick);
  connect(ui->btnCopy2Clipboard, &QToolButton::clicked, this, &TfrmCmdHistory::btnCopy2ClipboardClick);
  connect(ui->cmbCmdNumber, &QComboBox::currentIndexChanged, this, &TfrmCmdHistory::cmbCmdNumberClick);
}

TfrmCmdHistory::~TfrmCmdHistory() = default;

TSqlEditor& TfrmCmdHistory::Editor() const { return *ui->txtMain; }

void TfrmCmdHistory::Execute(const std::deque<TCmdHistory>& entries) {
  history = &entries;
  Refresh();
  show();
  raise();
}

void TfrmCmdHistory::Refresh() {
  if (!history) return;
  // Signals are blocked while the combo is rebuilt, so the index changes from clear and addItem
  // load no text.
  ui->cmbCmdNumber->blockSignals(true);
  ui->cmbCmdNumber->clear();
  for (std::size_t n = 1; n <= history->size(); ++n) ui->cmbCmdNumber->addItem(QString::number(n));
  ui->cmbCmdNumber->blockSignals(false);
  // Setting -1 first makes the switch to 0 a real change, so the first entry's text loads even
  // when index 0 was already current.
  ui->cmbCmdNumber->setCurrentIndex(-1);
  ui->cmbCmdNumber->setCurrentIndex(history->empty() ? -1 : 0);
  if (history->empty()) ui->txtMain->clear();
}

void TfrmCmdHistory::cmbCmdNumberClick(int index) {
  if (!history || index < 0 || std::size_t(index) >= history->size()) return;
  ui->txtMain->setText(QString::fromStdString((*history)[std::size_t(index)].Text));
}

void TfrmCmdHistory::btnRunAgainClick() {
  const int index = ui->cmbCmdNumber->currentIndex();
  // Nothing is sent when no work window is set or no entry is chosen; the index travels as the
  // message's first parameter.
  if (workWindow && index >= 0) CurrentHost().SendMessage(*workWindow, WM_RUN_HISTORY, index, 0);
}

void TfrmCmdHistory::btnCopy2ClipboardClick() { QApplication::clipboard()->setText(ui->txtMain->text()); }
