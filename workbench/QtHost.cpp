#include "QtHost.h"

#include "FilePicker.h"
#include "Login.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QThread>

namespace {

QString qs(const std::string& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

}  // namespace

QtHost::QtHost(QObject* parent) : QObject(parent) {
  if (qApp) modalAbove_ = std::make_unique<TModalAbove>();
}

QWidget* QtHost::ParentFor(MessageReceiver* owner) const {
  if (auto* widget = dynamic_cast<QWidget*>(owner)) return widget->window();
  return modalAbove_ ? modalAbove_->BoxParent() : QApplication::activeWindow();
}

QtHost::~QtHost() {
  while (busyDepth_ > 0) SetBusyCursor(false);
}

bool QtHost::OnGuiThread() const {
  return !QCoreApplication::instance() || QThread::currentThread() == thread();
}

template <typename Call>
auto QtHost::RunOnGuiThread(Call call) -> decltype(call()) {
  using Result = decltype(call());
  if (OnGuiThread()) return call();
  if constexpr (std::is_void_v<Result>) {
    QMetaObject::invokeMethod(this, call, Qt::BlockingQueuedConnection);
  } else {
    Result result{};
    QMetaObject::invokeMethod(
        this, [&] { result = call(); }, Qt::BlockingQueuedConnection);
    return result;
  }
}

void QtHost::ShowMessage(MessageKind kind, const std::string& caption, const std::string& text,
                         MessageReceiver* owner) {
  RunOnGuiThread([&] {
    QMessageBox::Icon icon = kind == MessageKind::Error         ? QMessageBox::Critical
                             : kind == MessageKind::Information ? QMessageBox::Information
                                                                : QMessageBox::Warning;
    QMessageBox box(icon, qs(caption), qs(text), QMessageBox::Ok, ParentFor(owner));
    box.exec();
  });
}

bool QtHost::AskYesNo(const std::string& text) {
  return RunOnGuiThread([&] {
    QMessageBox box(QMessageBox::Question, "Confirm", qs(text), QMessageBox::Yes | QMessageBox::No,
                    ParentFor(nullptr));
    return box.exec() == QMessageBox::Yes;
  });
}

Answer QtHost::AskYesNoCancel(const std::string& text) {
  return RunOnGuiThread([&] {
    QMessageBox box(QMessageBox::Question, "Confirm", qs(text),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, ParentFor(nullptr));
    const int answer = box.exec();
    return answer == QMessageBox::Yes ? Answer::Yes : answer == QMessageBox::No ? Answer::No : Answer::Cancel;
  });
}

bool QtHost::Login(LoginRequest& request) {
  return RunOnGuiThread([&] {
    TfrmLogin dialog(ParentFor(nullptr));
    TLoginFlags flags;
    bool ok = dialog.Execute(request.dataSources, request.dsn, request.uid, request.pwd, flags);
    request.autoCommit = flags.AutoCommit;
    request.serverSideCursor = flags.ServerSideCursor;
    return ok;
  });
}

void QtHost::ShowProgress(const std::string& text, int position, int total) {
  RunOnGuiThread([&] {
    if (total <= 0) {
      if (progress_) progress_->deleteLater();
      progress_.clear();
      return;
    }
    if (!progress_) {
      progress_ = new QProgressDialog(ParentFor(nullptr));
      progress_->setCancelButton(nullptr);
      progress_->setMinimumDuration(500);
      progress_->setWindowTitle("Sabrel");
    }
    progress_->setLabelText(qs(text));
    progress_->setMaximum(total);
    progress_->setValue(std::min(position, total));
  });
}

void QtHost::PostWork(std::function<void()> work) {
  // Queued on the same object as the waiting calls, so both keep the order they were made in.
  QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

void QtHost::ProcessPendingMessages() {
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
  QStringList parts = qs(filter).split('|');
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1].split(';', Qt::SkipEmptyParts).join(' ').trimmed();
    filters << parts[i].trimmed() + " (" + patterns + ")";
  }
  return filters.join(";;");
}
