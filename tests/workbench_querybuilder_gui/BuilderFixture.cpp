/*
 * Helpers that drive the query builder with mouse and key events, as a user would. UseBuilder
 * opens the builder modally from the work window and runs the test body from a zero-delay timer
 * inside that modal loop, after an optional step such as AddTables has handled the table chooser.
 * Drag, Tick, Choose and TypeValue act on table windows and grids, while Lines and ResultRows read
 * back the query text and the result grid. BuildAndRunShopQuery chains them: join two tables, add
 * criteria and a sum, check the SQL, then paste and run it.
 */
#include "BuilderFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QListWidget>
#include <QTimer>

#include "ui_PickTables.h"

TfrmWizard* BuilderFixture::ShowBuilder(TfrmWork& window) {
  builder = new TfrmWizard(&window, window.Connection());
  builder->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(builder));
  return builder;
}

void BuilderFixture::UseBuilder(TfrmWork& window, const std::function<void(TfrmWizard&)>& use,
                                const ChooserStep& choose) {
  bool used = false;
  // btnWizardClick blocks in the builder's modal loop, so the body must run from a timer that
  // fires inside it; `used` proves it did.
  QTimer::singleShot(0, [&] {
    auto* open = qobject_cast<TfrmWizard*>(QApplication::activeModalWidget());
    ASSERT_NE(open, nullptr);
    used = true;
    if (choose) {
      bool chosen = false;
      // Kept alive while waiting, the poll watches for the chooser, runs the step in it and sets
      // chosen; five seconds at most.
      const auto poll = WhenModalOpens<TfrmPickTables>(choose, chosen);
      EXPECT_TRUE(QTest::qWaitFor([&] { return chosen; }, 5000));
    }
    use(*open);
    // a failed step leaves the builder open: the modal loop must still end
    if (open->isVisible()) open->reject();
  });
  window.btnWizardClick();  // as the frame's "SQL &Wizard" item does
  EXPECT_TRUE(used);
}

BuilderFixture::ChooserStep BuilderFixture::AddTables(std::vector<std::string> tables) {
  // Each name must match exactly one list entry, which is selected and added with the Add button,
  // in the given order.
  return [tables = std::move(tables)](TfrmPickTables& chooser) {
    QListWidget& list = *chooser.Form()->lstMain;
    for (const std::string& table : tables) {
      const QList<QListWidgetItem*> found = list.findItems(QString::fromStdString(table), Qt::MatchExactly);
      ASSERT_EQ(found.size(), 1) << table;
      list.setCurrentItem(found.front());
      QTest::mouseClick(chooser.Form()->btnAdd, Qt::LeftButton);
    }
  };
}

void BuilderFixture::Drag(TfrmTable& from, int fromRow, TfrmTable& to, int toRow) {
  QWidget* source = from.List()->viewport();
  const QPoint start = from.List()->visualItemRect(from.List()->item(fromRow)).center();
  // The target point is mapped through global coordinates into the source viewport, since every
  // event goes to the source widget.
  const QPoint end = source->mapFromGlobal(
      to.List()->viewport()->mapToGlobal(to.List()->visualItemRect(to.List()->item(toRow)).center()));
  QTest::mousePress(source, Qt::LeftButton, {}, start);
  // A short move before the jump starts the drag from the pressed item.
  QTest::mouseMove(source, start + QPoint(10, 0));
  QTest::mouseMove(source, end);
  QTest::mouseRelease(source, Qt::LeftButton, {}, end);
}

void BuilderFixture::Tick(TfrmTable& table, int row) {
  table.List()->setCurrentRow(row);
  QTest::keyClick(table.List(), Qt::Key_Space);
}

void BuilderFixture::Choose(TChoiceGrid& grid, int column, int row, const QString& entry) {
  grid.setCurrentCell(row, column);
  QComboBox* list = grid.Choices();
  ASSERT_TRUE(list->isVisible());
  const int wanted = list->findText(entry);
  ASSERT_GE(wanted, 0) << entry.toStdString();
  while (list->currentIndex() < wanted) QTest::keyClick(list, Qt::Key_Down);
  while (list->currentIndex() > wanted) QTest::keyClick(list, Qt::Key_Up);
  QTest::keyClick(list, Qt::Key_Return);
}

void BuilderFixture::TypeValue(TChoiceGrid& grid, int column, int row, const QString& value) {
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                    grid.visualRect(grid.model()->index(row, column)).center());
  ASSERT_EQ(grid.currentRow(), row);
  QTest::keyClicks(&grid, value.left(1));  // the first key opens the cell's editor
  // The grid deletes its editor once the value is taken, so the editor is watched, not held.
  QPointer<QLineEdit> editor;
  // The open editor is the visible line edit among the viewport's children.
  for (QLineEdit* open : grid.viewport()->findChildren<QLineEdit*>()) {
    if (open->isVisible()) editor = open;
  }
  ASSERT_TRUE(editor);
  QTest::keyClicks(editor, value.mid(1));
  QTest::keyClick(editor, Qt::Key_Return);
  // The value is taken once the editor closes or hides; the zero wait then lets queued events run.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !editor || !editor->isVisible(); }, 2000));
  QTest::qWait(0);
}

void BuilderFixture::TypeAtPace(const QString& keys) {
  // Each key waits 120 ms and goes to whichever widget holds focus then, so a Tab moves later keys
  // on.
  constexpr int kPaceMs = 120;
  for (const QChar key : keys) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr) << "at " << QString(key).toStdString();
    if (key == u'\t') {
      QTest::keyClick(focus, Qt::Key_Tab, Qt::NoModifier, kPaceMs);
    } else if (key == u'\n') {
      QTest::keyClick(focus, Qt::Key_Return, Qt::NoModifier, kPaceMs);
    } else {
      QTest::keyClick(focus, key.toLatin1(), Qt::NoModifier, kPaceMs);
    }
  }
  QTest::qWait(0);
}

std::vector<std::string> BuilderFixture::Lines(TfrmWizard& builder) {
  std::vector<std::string> lines;
  for (const QString& line : builder.Form()->txtQuery->text().split(u'\n')) lines.push_back(line.toStdString());
  return lines;
}

std::multiset<std::string> BuilderFixture::ResultRows(TfrmWork& window) {
  std::multiset<std::string> rows;
  const TStringGridModel& grid = window.GridOnSheet(1)->Grid();
  // Row 0 and column 0 are skipped and each row's cells are joined with |, so Ada, 4 and 15 give
  // Ada|4|15; the multiset ignores order but counts repeats.
  for (int row = 1; row < grid.RowCount(); ++row) {
    std::string text;
    for (int col = 1; col < grid.ColCount(); ++col) text += (col > 1 ? "|" : "") + grid.Cell(col, row);
    rows.insert(text);
  }
  return rows;
}

void BuilderFixture::BuildAndRunShopQuery(TfrmWork& window, const std::string& customers,
                                          const std::string& items, const std::vector<std::string>& expected) {
  // Existing text must survive: the builder's lines are appended after it.
  window.Form()->txtQuery->setText("-- kept");
  UseBuilder(window, [&](TfrmWizard& wizard) {
    ASSERT_EQ(wizard.TableWindows().size(), 2u);
    TfrmTable& left = *wizard.TableWindows()[0];
    TfrmTable& right = *wizard.TableWindows()[1];
    // beside the left one, which is as wide as its title needs
    EXPECT_EQ(right.geometry().topLeft(), QPoint(left.geometry().right() + 21, 25));
    // Dragging the left table's first row onto the right table's first row makes one relation.
    Drag(left, 0, right, 0);
    ASSERT_EQ(wizard.Model().relations.size(), 1u);
    Tick(left, 1);
    Tick(left, 2);
    Ui::TfrmWizard& form = *wizard.Form();
    const QString alias = QString::fromStdString(wizard.Model().tables[1].alias);
    // Row 0 takes the field, row 1 the operator, rows 2 and 3 the values, which the grid joins
    // with OR; the criterion's type quotes them with '.
    Choose(*form.grdCriteria, 1, 0, "cus.name");
    Choose(*form.grdCriteria, 1, 1, "Starts with");
    TypeValue(*form.grdCriteria, 1, 2, "A");
    EXPECT_EQ(form.grdCriteria->Text(0, 3), "          OR");
    TypeValue(*form.grdCriteria, 1, 3, "O'B");
    ASSERT_TRUE(wizard.Model().criteria[0].type);
    EXPECT_STREQ(wizard.Model().criteria[0].type->LiteralPrefix, "'");
    form.pgMain->setCurrentWidget(form.tbAggregate);
    Choose(*form.grdAggregate, 1, 0, alias + ".Total");
    Choose(*form.grdAggregate, 1, 1, "SUM");
    EXPECT_EQ(Lines(wizard), expected);
    QTest::mouseClick(form.btnClose, Qt::LeftButton);
  }, AddTables({customers, items}));
  std::string pasted = "-- kept";
  for (const std::string& line : expected) pasted += "\n" + line;
  EXPECT_EQ(window.Form()->txtQuery->text().toStdString(), pasted);
  // Sends the run's result to the grid that ResultRows reads.
  ResultInGrid = true;
  Run(window, window.Form()->txtQuery->text().toStdString());
  EXPECT_EQ(ResultRows(window), (std::multiset<std::string>{"Ada|4|15", "Alan|3|7", "O'Brien|1|1"}));
}
