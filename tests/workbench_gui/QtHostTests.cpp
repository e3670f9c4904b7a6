// The Qt host: boxes, the login prompt and window messages, also when a worker thread calls.
#include "Glob.h"
#include "Login.h"
#include "OdbcTestEnv.h"
#include "QtHost.h"
#include "Todbc.h"
#include "ui_Login.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QScreen>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QFile>
#include <QSettings>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>
#include <thread>

namespace {

// Calls `act` with the first modal widget of type W that appears, polling the event loop.
template <typename W>
void whenModalShown(const std::function<void(W&)>& act) {
  // The timer has no parent, so it outlives this call. It polls every 10 ms until a widget of type
  // W is the active modal one, then stops and schedules its own deletion before calling `act`, so
  // `act` runs at most once. Call it before the code that opens the dialog: that code blocks in
  // the dialog's event loop, and that loop is what fires the timer.
  auto* timer = new QTimer;
  timer->setInterval(10);
  // `act` is captured by value, so the callback stays valid after whenModalShown has returned.
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    if (auto* widget = qobject_cast<W*>(QApplication::activeModalWidget())) {
      timer->stop();
      timer->deleteLater();
      act(*widget);
    }
  });
  timer->start();
}

// Each test gets a fresh INI settings file in a temporary path and installs its own QtHost as the
// current host. TearDown undoes both in reverse order, so no test sees another test's host or
// settings.
class QtHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenSettingsKey(std::make_unique<QSettings>(QString::fromStdString(testenv::newTempPath(".conf")),
                                                QSettings::IniFormat));
    SetHost(&host);
  }
  void TearDown() override {
    SetHost(nullptr);
    CloseSettingsKey();
  }
  QtHost host;
};

// Records whether the call arrived on the GUI thread and which message it was, and returns twice
// wParam, so a caller can tell that the handler's result came back through SendMessage. The fields
// are atomic so that reading them is not a data race when another thread wrote them.
class ThreadRecordingReceiver : public MessageReceiver {
 public:
  std::intptr_t HandleMessage(int message, std::intptr_t wParam, std::intptr_t) override {
    onGuiThread = QThread::currentThread() == qApp->thread();
    received = message;
    return wParam * 2;
  }
  std::atomic<bool> onGuiThread{false};
  std::atomic<int> received{0};
};

TEST_F(QtHostTest, MessagesFromAWorkerAreHandledOnTheGuiThread) {
  ThreadRecordingReceiver receiver;
  // Sent from the GUI thread itself, 21 comes back doubled as 42 and the handler ran on that
  // thread.
  EXPECT_EQ(host.SendMessage(receiver, WM_QUERY_STARTED, 21, 0), 42);
  EXPECT_TRUE(receiver.onGuiThread);

  receiver.onGuiThread = false;
  std::atomic<bool> done{false};
  std::intptr_t result = 0;
  // The worker blocks in SendMessage until the message has been handled. The main thread must keep
  // running events in the loop below, or the worker would never return. `result` is written only
  // by the worker and read only after join.
  std::thread worker([&] {
    result = host.SendMessage(receiver, WM_ODBC_ERROR, 5, 0);
    done = true;
  });
  while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  worker.join();
  // The 5 sent from the worker comes back as 10, and the handler still ran on the GUI thread.
  EXPECT_EQ(result, 10);
  EXPECT_EQ(receiver.received, WM_ODBC_ERROR);
  EXPECT_TRUE(receiver.onGuiThread);
}

TEST_F(QtHostTest, BoxesShowCaptionTextAndIconAlsoWhenAWorkerAsks) {
  QString seenTitle, seenText;
  QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
  // The handler is registered before the worker asks for the box. It records the caption, text and
  // icon, then clicks Ok, which lets ShowMessage return in the worker.
  whenModalShown<QMessageBox>([&](QMessageBox& box) {
    seenTitle = box.windowTitle();
    seenText = box.text();
    seenIcon = box.icon();
    box.button(QMessageBox::Ok)->click();
  });
  std::atomic<bool> done{false};
  std::thread worker([&] {
    host.ShowMessage(MessageKind::Warning, "ODBC Error", "SQL Error State:08001", nullptr);
    done = true;
  });
  while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  worker.join();
  EXPECT_EQ(seenTitle, "ODBC Error");
  EXPECT_EQ(seenText, "SQL Error State:08001");
  EXPECT_EQ(seenIcon, QMessageBox::Warning);

  // ConfirmYesNo is called from the GUI thread: Yes gives true and No gives false. Each handler is
  // registered just before its own call.
  whenModalShown<QMessageBox>([](QMessageBox& box) { box.button(QMessageBox::Yes)->click(); });
  EXPECT_TRUE(ConfirmYesNo("Proceed?"));
  whenModalShown<QMessageBox>([](QMessageBox& box) { box.button(QMessageBox::No)->click(); });
  EXPECT_FALSE(ConfirmYesNo("Proceed?"));
}

// A long run without a blank (a value, a path) wraps inside the box instead of being cut at its
// edge, whatever its characters; a copy of the box gives the text as it was written.
TEST_F(QtHostTest, ABoxWrapsARunWithoutBlanksAndCopiesItsTextExactly) {
  // These runs have no blanks: repeated wide letters, letters with digits, a long path, and
  // non-ASCII text that includes characters taking two UTF-16 units in a QString.
  const std::string runs[] = {std::string(80, 'W'), "WABCDEFGHM0123456789" + std::string(70, 'x') + "...",
                              "/tmp/" + std::string(60, 'd') + "/" + std::string(60, 'f') + ".sdf",
                              "Ü€" + std::string(100, 'M') + "𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞"};
  for (const std::string& run : runs) {
    SCOPED_TRACE(run);
    const std::string text = "The value " + run + " (200 characters) of the input source for the column v in row 1 "
                             "is longer than the column's 10 characters; the run stops.";
    int labelWidth = 0, neededWidth = 0, boxRight = 0, screenRight = 0;
    QString shown;
    whenModalShown<QMessageBox>([&](QMessageBox& box) {
      // "qt_msgbox_label" is the object name QMessageBox gives its text label.
      const auto* label = box.findChild<QLabel*>("qt_msgbox_label");
      ASSERT_NE(label, nullptr);
      labelWidth = label->width();
      // The text wraps when the label's minimum size hint fits its actual width, meaning no
      // unbreakable run forces the label wider. The box must also end inside the screen's
      // available area.
      neededWidth = label->minimumSizeHint().width();
      boxRight = box.geometry().right();
      screenRight = box.screen()->availableGeometry().right();
      shown = label->text();
      // The clipboard is cleared first, so the text checked afterwards can only have come from
      // this box's Copy shortcut.
      QApplication::clipboard()->clear();
      QTest::keySequence(&box, QKeySequence::Copy);
      box.button(QMessageBox::Ok)->click();
    });
    ShowErrorMsg(text);
    EXPECT_LE(neededWidth, labelWidth);
    EXPECT_LE(boxRight, screenRight);
    // The label may hold zero-width spaces (U+200B) as break points. With those removed, it must
    // equal the input, while the clipboard copy must equal the input with nothing removed.
    EXPECT_EQ(shown.remove(QChar(0x200B)).toStdString(), text);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), text);
  }
}

// Two busy calls need two releases: the override cursor is still set after the first release, and
// an extra release with nothing pushed leaves no override cursor.
TEST_F(QtHostTest, BusyCursorNestsAndIsRestored) {
  SetBusyCursor(true);
  SetBusyCursor(true);
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  SetBusyCursor(false);
  EXPECT_NE(QApplication::overrideCursor(), nullptr);
  SetBusyCursor(false);
  SetBusyCursor(false);  // one too many is harmless
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The DSN is registered first so the login dialog lists it. Constructing TDereviDB this way shows
// that dialog, which the handler fills in as a user would.
TEST_F(QtHostTest, InteractiveConnectionLogsInThroughTheDialog) {
  testenv::addSqliteDsn("guidemo", testenv::newTempPath(".db"));
  whenModalShown<TfrmLogin>([](TfrmLogin& dialog) {
    Ui::TfrmLogin* ui = dialog.Form();
    int at = ui->cmbDSN->findText("guidemo");
    ASSERT_GE(at, 0);
    ui->cmbDSN->setFocus();
    while (ui->cmbDSN->currentIndex() < at) QTest::keyClick(ui->cmbDSN, Qt::Key_Down);
    QTest::keyClicks(ui->txtUID, "demo");
    QTest::keyClicks(ui->txtPWD, "pw");
    QTest::mouseClick(ui->btnOk, Qt::LeftButton);
  });
  TDereviDB db(nullptr, false);
  EXPECT_TRUE(db.Connected);
  EXPECT_EQ(db.DSN, "guidemo");
  EXPECT_EQ(db.UID, "demo");
  EXPECT_EQ(db.PWD, "pw");
  // After the login, the busy cursor must have been fully released.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  // Cancelling the dialog leaves the database unconnected.
  whenModalShown<TfrmLogin>([](TfrmLogin& dialog) { QTest::mouseClick(dialog.Form()->btnCancel, Qt::LeftButton); });
  TDereviDB cancelled(nullptr, false);
  EXPECT_FALSE(cancelled.Connected);
}

TEST_F(QtHostTest, FilePickerOffersTheFiltersAndReturnsTheChoice) {
  std::string chosen = testenv::newTempPath(".sql");
  { QFile file(QString::fromStdString(chosen)); ASSERT_TRUE(file.open(QIODevice::WriteOnly)); }
  QStringList filters;
  whenModalShown<QFileDialog>([&](QFileDialog& dialog) {
    filters = dialog.nameFilters();
    dialog.selectFile(QString::fromStdString(chosen));
    // QFileDialog's accept is not public, so the call goes through QDialog's public accept.
    // Virtual dispatch still runs QFileDialog's override.
    static_cast<QDialog&>(dialog).accept();
  });
  // Each "label|pattern" pair of the argument becomes a Qt name filter of the form "label
  // (pattern)".
  EXPECT_EQ(SelectOpenFile("SQL Files|*.sql|All Files(*.*)|*.*"), chosen);
  EXPECT_EQ(filters, (QStringList{"SQL Files (*.sql)", "All Files(*.*) (*.*)"}));

  whenModalShown<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
  // A rejected dialog gives an empty string, here with an empty filter string passed in.
  EXPECT_EQ(SelectOpenFile(""), "");
}

TEST_F(QtHostTest, ProgressIsShownUntilItEnds) {
  // A value of 3 out of 10 shows a top-level QProgressDialog. The scan below keeps the last one it
  // finds.
  host.ShowProgress("Retrieving info for: orders", 3, 10);
  QProgressDialog* progress = nullptr;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* candidate = qobject_cast<QProgressDialog*>(widget)) progress = candidate;
  ASSERT_NE(progress, nullptr);
  EXPECT_EQ(progress->value(), 3);
  EXPECT_EQ(progress->maximum(), 10);
  EXPECT_EQ(progress->labelText(), "Retrieving info for: orders");
  // A maximum of 0 ends the progress. Deferred deletions are flushed before the check, so a dialog
  // removed through deleteLater counts as gone.
  host.ShowProgress("done", 0, 0);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  for (QWidget* widget : QApplication::topLevelWidgets())
    EXPECT_EQ(qobject_cast<QProgressDialog*>(widget), nullptr);
}

TEST(QtFileFilters, TranslatesPipeSeparatedFilters) {
  // Pairs are joined with ";;", semicolons inside a pattern become spaces, and a label with no
  // pattern gives an empty result.
  EXPECT_EQ(QtHost::QtFileFilters("All Files(*.*)|*.*"), "All Files(*.*) (*.*)");
  EXPECT_EQ(QtHost::QtFileFilters("SQL Files|*.sql|Text|*.txt;*.log"),
            "SQL Files (*.sql);;Text (*.txt *.log)");
  EXPECT_EQ(QtHost::QtFileFilters("dangling"), "");
}

}  // namespace
