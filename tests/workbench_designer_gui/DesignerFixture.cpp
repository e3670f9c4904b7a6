/*
 * Drives the new-table designer as a user would. DesignFrom runs the window's new-table command
 * and, from a zero-interval timer, hands the modal designer once to the test's callback, then
 * closes it. The helpers type into grid editors, pick entries from drop-down lists or send key
 * presses to whatever has the focus, and each ends with Settle. Settle drains posted events until
 * no queued call is delivered. Script, CellTexts and ShowsStatus read the results back, and Create
 * returns only the boxes raised by its own click.
 */
#include "DesignerFixture.h"

#include "SqlEditor.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

bool DesignerFixture::DesignFrom(TfrmWork& window, const std::function<void(TfrmNewTable&)>& drive) {
  bool driven = false;
  // Polled: the designer's set-up reads the owners, which lets events run before it shows.
  QTimer poll;
  // An interval of 0 fires whenever the event loop is idle, including inside the modal loop
  // RunNewTableWizard runs.
  poll.setInterval(0);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* designer = qobject_cast<TfrmNewTable*>(QApplication::activeModalWidget());
    // The flag keeps the callback to one run, even if a timeout is still delivered after the stop.
    if (!designer || driven) return;
    driven = true;
    poll.stop();
    drive(*designer);
    // Closing ends the modal run so RunNewTableWizard returns; a filled design first asks,
    // answered by whatever the test queued on the host.
    designer->btnClose->click();
  });
  poll.start();
  const bool created = window.RunNewTableWizard(false);
  poll.stop();
  // If this flag is false, the command returned without the designer ever being the active modal
  // widget.
  EXPECT_TRUE(driven) << "the designer did not open";
  return created;
}

void DesignerFixture::TypeCell(TfrmNewTable& designer, int row, int column, const std::string& keys) {
  designer.grdMain->setCurrentCell(row, column);
  Settle();
  const QModelIndex cell = designer.grdMain->model()->index(row, column);
  // The cell may already hold a standing editor; only when it has none is one opened with edit().
  if (!designer.grdMain->indexWidget(cell)) designer.grdMain->edit(cell);
  auto* editor = qobject_cast<QLineEdit*>(designer.grdMain->indexWidget(cell));
  ASSERT_NE(editor, nullptr) << "no editor in " << row << "," << column;
  QTest::keyClicks(editor, QString::fromStdString(keys));
  // Return commits the typed text to the cell.
  QTest::keyClick(editor, Qt::Key_Return);
  Settle();
}

void DesignerFixture::Choose(TfrmNewTable& designer, int row, int column, const std::string& entry) {
  designer.grdMain->setCurrentCell(row, column);
  Settle();
  const QModelIndex cell = designer.grdMain->model()->index(row, column);
  // The designer must have put a combo box on the cell once it became current; otherwise the
  // assert returns from the helper.
  auto* list = qobject_cast<QComboBox*>(designer.grdMain->indexWidget(cell));
  ASSERT_NE(list, nullptr) << "no list in " << row << "," << column;
  const int at = list->findText(QString::fromStdString(entry));
  ASSERT_GE(at, 0) << entry << " is not offered";
  // The entry is picked in the open popup with Return rather than only set, so the list takes it
  // as a user's choice.
  list->showPopup();
  list->view()->setCurrentIndex(list->model()->index(at, 0));
  QTest::keyClick(list->view(), Qt::Key_Return);
  Settle();
}

void DesignerFixture::TypeTableName(TfrmNewTable& designer, const std::string& keys) {
  QTest::keyClicks(designer.txtTableName, QString::fromStdString(keys));
  Settle();
}

void DesignerFixture::TypeIntoGrid(TfrmNewTable& designer, const std::string& keys) {
  designer.activateWindow();
  // The designer must be the active window, or focusWidget below would point elsewhere.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&designer));
  QTableWidget& grid = *designer.grdMain;
  const QRect cell = grid.visualRect(grid.model()->index(0, kColName));
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  constexpr int kPaceMs = 150;  // under the list's search interval, as a person types
  for (const char key : keys) {
    QTest::qWait(kPaceMs);
    // Tab and newline become named keys; every other character is sent as text through the zero
    // key, which is false.
    const Qt::Key named = key == '\t' ? Qt::Key_Tab : key == '\n' ? Qt::Key_Return : Qt::Key(0);
    // Press and release each go where the focus is then: a press may close the editor it reached.
    for (const QTest::KeyAction action : {QTest::Press, QTest::Release}) {
      QWidget* focused = QApplication::focusWidget();
      ASSERT_NE(focused, nullptr) << "nothing has the focus at " << key;
      if (named)
        QTest::keyEvent(action, focused, named);
      else
        QTest::keyEvent(action, focused, key);
    }
  }
  Settle();
}

namespace {

// Counts the queued calls the application delivers while it is alive.
class QueuedCallCounter : public QObject {
 public:
  // A filter on the application object sees the events of every object; MetaCall is the event a
  // queued call arrives as.
  QueuedCallCounter() { QCoreApplication::instance()->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MetaCall) ++delivered;
    // Returning false only counts: each event still reaches its receiver.
    return false;
  }
  int delivered = 0;
};

}  // namespace

void DesignerFixture::Settle() {
  // The short wait lets timers and pending input run before the posted events are drained.
  QTest::qWait(20);
  // The designer's builds and cursor moves are queued calls, and each may queue the next: a busy
  // machine can end the wait inside such a chain, so queued calls run until none is left.
  QueuedCallCounter counter;
  // Example: a build posts a cursor move. The first pass delivers 1 call, the second delivers the
  // move, the third delivers 0 and the loop ends.
  do {
    counter.delivered = 0;
    QCoreApplication::sendPostedEvents();
  } while (counter.delivered > 0);
}

std::string DesignerFixture::Script(const TfrmNewTable& designer) {
  return designer.txtMain->text().toStdString();
}

::testing::AssertionResult DesignerFixture::ShowsStatus(const TfrmNewTable& designer,
                                                        const std::string& expected) {
  const QString wanted = QString::fromStdString(expected);
  // qWaitFor keeps processing events while it polls, for at most 5000 ms.
  if (QTest::qWaitFor([&] { return designer.stBar->currentMessage() == wanted; }, 5000))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "the status bar shows \"" << designer.stBar->currentMessage().toStdString() << "\"";
}

std::vector<std::string> DesignerFixture::CellTexts(const TfrmNewTable& designer, int row) {
  std::vector<std::string> texts;
  for (int column = 0; column < designer.grdMain->columnCount(); ++column) {
    const QTableWidgetItem* item = designer.grdMain->item(row, column);
    // A cell never filled has no item; it counts as an empty string, so the vector always holds
    // one entry per column.
    texts.push_back(item ? item->text().toStdString() : std::string());
  }
  return texts;
}

std::vector<std::string> DesignerFixture::Create(TfrmNewTable& designer) {
  // Clearing first means BoxTexts holds only the boxes raised by this click.
  host.Clear();
  designer.btnCreateTable->click();
  return host.BoxTexts();
}
