/*
 * Implements the Qt host. Each call that shows a box, dialog, progress or busy cursor, or delivers
 * a message to a receiver, goes through RunOnGuiThread: on the GUI thread it runs at once, and
 * from a worker it is queued on the host object while the worker blocks until the GUI thread
 * returns its result. PostWork queues on the same object without waiting, so posted work and
 * waiting calls keep their order. Message boxes go through ExecBox, which lets long unbroken runs
 * wrap and makes Ctrl+C copy the unaltered text. ParentFor picks the window each box belongs to.
 */
#include "QtHost.h"

#include "FilePicker.h"
#include "Login.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTextBoundaryFinder>
#include <QThread>

namespace {

// The byte count is passed along, so the text is not cut at an embedded NUL.
QString qs(const std::string& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// `segment` with a zero-width space after every `run` characters (whole graphemes).
QString BrokenEvery(const QString& segment, int run) {
  // Grapheme boundaries keep a combining mark or surrogate pair in one piece when the space goes
  // in.
  QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, segment);
  QString broken;
  qsizetype start = 0;
  int count = 0;
  for (qsizetype end = graphemes.toNextBoundary(); end > 0; end = graphemes.toNextBoundary()) {
    // No space goes after the grapheme that ends the segment. For example, with run 30, a segment
    // of 65 graphemes gets spaces after graphemes 30 and 60, while one of exactly 60 gets a space
    // only after 30. The loop ends when toNextBoundary returns -1.
    if (++count % run != 0 || end == segment.size()) continue;
    broken += segment.mid(start, end - start) + QChar(0x200B);
    start = end;
  }
  return broken + segment.mid(start);
}

// A box's text with a place to wrap in every run of characters too long for one line of it (a
// long value or path): its label wraps only between words, so such a run was cut at its edge.
QString WrappableText(const QString& text) {
  constexpr int kRun = 30;
  QTextBoundaryFinder lines(QTextBoundaryFinder::Line, text);
  QString shown;
  qsizetype start = 0;
  // Segments run between line-break opportunities, where the label may already wrap. Only those
  // longer than 30 UTF-16 units get extra spaces, and inside them the spaces are counted in
  // graphemes.
  for (qsizetype end = lines.toNextBoundary(); end > 0; end = lines.toNextBoundary()) {
    const QString segment = text.mid(start, end - start);
    shown += segment.size() > kRun ? BrokenEvery(segment, kRun) : segment;
    start = end;
  }
  return shown + text.mid(start);
}

// Copy (Ctrl+C) on a box gives its text as it was written, without the places WrappableText added.
class CopiesExactText final : public QObject {
 public:
  CopiesExactText(QString text, QObject* parent) : QObject(parent), text_(std::move(text)) {}
  bool eventFilter(QObject*, QEvent* event) override {
    // Returning true stops the Copy key press here, so the box's own copy handling, which would
    // take the text with the added spaces, does not run.
    if (event->type() != QEvent::KeyPress || !static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy))
      return false;
    QGuiApplication::clipboard()->setText(text_);
    return true;
  }

 private:
  QString text_;
};

int ExecBox(QMessageBox& box, const std::string& text) {
  box.setText(WrappableText(qs(text)));
  // The filter is a child of the box, so it is deleted along with it.
  box.installEventFilter(new CopiesExactText(qs(text), &box));
  return box.exec();
}

}  // namespace

QtHost::QtHost(QObject* parent) : QObject(parent) {
  // Without an application no TModalAbove is made, and ParentFor falls back to the active window.
  if (qApp) modalAbove_ = std::make_unique<TModalAbove>();
}

QWidget* QtHost::ParentFor(MessageReceiver* owner) const {
  // A widget owner puts the box over its top-level window.
  if (auto* widget = dynamic_cast<QWidget*>(owner)) return widget->window();
  return modalAbove_ ? modalAbove_->BoxParent() : QApplication::activeWindow();
}

// Undoes each SetBusyCursor(true) still counted in busyDepth_, so no override cursor is left
// behind.
QtHost::~QtHost() {
  while (busyDepth_ > 0) SetBusyCursor(false);
}

bool QtHost::OnGuiThread() const {
  // Without a QCoreApplication there is no event loop to queue to, so every thread counts as the
  // GUI thread and calls run directly. Otherwise the GUI thread is the one the host object lives
  // in.
  return !QCoreApplication::instance() || QThread::currentThread() == thread();
}

template <typename Call>
auto QtHost::RunOnGuiThread(Call call) -> decltype(call()) {
  using Result = decltype(call());
  // On the GUI thread the call runs directly, since a blocking queued call to its own thread could
  // not return.
  if (OnGuiThread()) return call();
  if constexpr (std::is_void_v<Result>) {
    QMetaObject::invokeMethod(this, call, Qt::BlockingQueuedConnection);
  } else {
    // The lambda writes result by reference, which works because the blocking call does not return
    // before the lambda has run. Result must be default-constructible.
    Result result{};
    QMetaObject::invokeMethod(
        this, [&] { result = call(); }, Qt::BlockingQueuedConnection);
    return result;
  }
}

void QtHost::ShowMessage(MessageKind kind, const std::string& caption, const std::string& text,
                         MessageReceiver* owner) {
  RunOnGuiThread([&] {
    // Error maps to Critical and Information to Information; any other kind shows a warning icon.
    QMessageBox::Icon icon = kind == MessageKind::Error         ? QMessageBox::Critical
                             : kind == MessageKind::Information ? QMessageBox::Information
                                                                : QMessageBox::Warning;
    QMessageBox box(icon, qs(caption), QString(), QMessageBox::Ok, ParentFor(owner));
    ExecBox(box, text);
  });
}

bool QtHost::AskYesNo(const std::string& text) {
  return RunOnGuiThread([&] {
    QMessageBox box(QMessageBox::Question, "Confirm", QString(), QMessageBox::Yes | QMessageBox::No,
                    ParentFor(nullptr));
    return ExecBox(box, text) == QMessageBox::Yes;
  });
}

Answer QtHost::AskYesNoCancel(const std::string& text) {
  return RunOnGuiThread([&] {
    QMessageBox box(QMessageBox::Question, "Confirm", QString(),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, ParentFor(nullptr));
    const int answer = ExecBox(box, text);
    // Any answer other than Yes or No counts as Cancel.
    return answer == QMessageBox::Yes ? Answer::Yes : answer == QMessageBox::No ? Answer::No : Answer::Cancel;
  });
}

bool QtHost::Login(LoginRequest& request) {
  return RunOnGuiThread([&] {
    TfrmLogin dialog(ParentFor(nullptr));
    TLoginFlags flags;
    bool ok = dialog.Execute(request.dataSources, request.dsn, request.uid, request.pwd, flags);
    // The flags are copied back even when the dialog returns false.
    request.autoCommit = flags.AutoCommit;
    request.serverSideCursor = flags.ServerSideCursor;
    return ok;
  });
}

void QtHost::ShowProgress(const std::string& text, int position, int total) {
  RunOnGuiThread([&] {
    // A total of zero or less closes the progress. The dialog is scheduled for deletion and the
    // pointer cleared, so the next positive total builds a new one.
    if (total <= 0) {
      if (progress_) progress_->deleteLater();
      progress_.clear();
      return;
    }
    if (!progress_) {
      progress_ = new QProgressDialog(ParentFor(nullptr));
      progress_->setCancelButton(nullptr);
      // There is no cancel button, and the dialog appears only once the work has lasted 500 ms.
      progress_->setMinimumDuration(500);
      progress_->setWindowTitle("Sabrel");
    }
    progress_->setLabelText(qs(text));
    progress_->setMaximum(total);
    // The position is clamped to the total: 120 of 100 shows 100.
    progress_->setValue(std::min(position, total));
  });
}

void QtHost::PostWork(std::function<void()> work) {
  // Queued on the same object as the waiting calls, so both keep the order they were made in.
  QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

void QtHost::ProcessPendingMessages() {
  // Events are pumped only on the GUI thread with an application; from a worker this does nothing.
  if (OnGuiThread() && QCoreApplication::instance()) QCoreApplication::processEvents();
}

void QtHost::SetBusyCursor(bool busy) {
  RunOnGuiThread([&] {
    if (busy) {
      QApplication::setOverrideCursor(Qt::WaitCursor);
      ++busyDepth_;
    } else if (busyDepth_ > 0) {
      QApplication::restoreOverrideCursor();
      --busyDepth_;
    }
  });
}

std::intptr_t QtHost::SendMessage(MessageReceiver& receiver, int message, std::intptr_t wParam,
                                  std::intptr_t lParam) {
  // HandleMessage runs on the GUI thread, and a worker waits for its return value.
  return RunOnGuiThread([&] { return receiver.HandleMessage(message, wParam, lParam); });
}

std::string QtHost::BrowseForFolder(const std::string& title) {
  return RunOnGuiThread([&] {
    QString folder = QFileDialog::getExistingDirectory(ParentFor(nullptr), qs(title), QDir::homePath());
    return folder.toStdString();
  });
}

std::string QtHost::SelectOpenFile(const std::string& filter) {
  return RunOnGuiThread([&] { return PickOpenFile(ParentFor(nullptr), QString(), QtFileFilters(filter), QString()); });
}

std::string QtHost::SelectSaveFile(const std::string& filter, const std::string& extension) {
  return RunOnGuiThread(
      [&] { return PickSaveFile(ParentFor(nullptr), QString(), QtFileFilters(filter), qs(extension)); });
}

QString QtHost::QtFileFilters(const std::string& filter) {
  // Parts alternate between name and patterns. "SQL|*.sql;*.txt|All|*.*" becomes "SQL (*.sql
  // *.txt);;All (*.*)", and a trailing name without patterns is dropped by the i + 1 test.
  QStringList parts = qs(filter).split('|');
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1].split(';', Qt::SkipEmptyParts).join(' ').trimmed();
    filters << parts[i].trimmed() + " (" + patterns + ")";
  }
  return filters.join(";;");
}
