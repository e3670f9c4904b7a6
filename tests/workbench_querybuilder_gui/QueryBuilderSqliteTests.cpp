// The query builder on real widgets over the SQLite3 ODBC driver.
#include "BuilderFixture.h"
#include "JoinCanvas.h"
#include "OdbcTestEnv.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QWindow>

namespace {

// A click that goes the way of a user's, through the window system: a pop-up that opens on the
// press is the one that gets the release.
void ClickThroughWindow(QWidget& widget, QPoint at) {
  QWidget& top = *widget.window();
  const QPoint inWindow = widget.mapTo(&top, at);
  QTest::mousePress(top.windowHandle(), Qt::LeftButton, {}, inWindow);
  QTest::mouseRelease(top.windowHandle(), Qt::LeftButton, {}, inWindow);
}

class SqliteBuilder : public BuilderFixture {
 protected:
  void SetUp() override {
    BuilderFixture::SetUp();
    static int number = 0;
    dsn = "qb_sqlite_" + std::to_string(::getpid()) + "_" + std::to_string(++number);
    testenv::addSqliteDsn(dsn, testenv::newTempPath(".db"));
    TDereviDB db("sabrel", "", dsn, "");
    ASSERT_TRUE(db.ExecDerevi("create table customers (id integer, name varchar(40), \"order\" integer)"));
    ASSERT_TRUE(db.ExecDerevi("create table \"Order Items\" (\"Cust ID\" integer, Total integer)"));
    ASSERT_TRUE(db.ExecDerevi(kCustomerRows));
    ASSERT_TRUE(db.ExecDerevi(kItemRows));
    window = OpenWindow(dsn);
    ASSERT_TRUE(window->IsConnected());
  }

  // Two windows, customers at the left and "Order Items" at the right, joined id -> Cust ID.
  TfrmWizard& JoinedBuilder() {
    TfrmWizard& wizard = *ShowBuilder(*window);
    wizard.AddTableWindow({"", "customers"});
    wizard.AddTableWindow({"", "Order Items"});
    Drag(Left(), 0, Right(), 0);
    return wizard;
  }
  TfrmTable& Left() { return *builder->TableWindows()[0]; }
  TfrmTable& Right() { return *builder->TableWindows()[1]; }
  QWidget* Canvas() { return builder->Form()->scrTables->viewport(); }
  QColor CanvasPixel(QPoint at) { return Canvas()->grab().toImage().pixelColor(at); }

  std::string dsn;
  TfrmWork* window = nullptr;
};

TEST_F(SqliteBuilder, BuildsPastesAndRunsAJoinedQuery) {
  BuildAndRunShopQuery(*window, "customers", "Order Items",
                       {"select cus.name, cus.\"order\", SUM(Ord.Total)",
                        "from customers cus, \"Order Items\" Ord", "where cus.id = Ord.\"Cust ID\"",
                        "\tand (cus.name like 'A%' or cus.name like 'O''B%')",
                        "Group By cus.name, cus.\"order\""});
}

TEST_F(SqliteBuilder, TheChooserOpensByItselfAndEachAddedTableBecomesAWindow) {
  bool chooserStayedOpen = false;
  UseBuilder(*window, [&](TfrmWizard& wizard) {
    ASSERT_EQ(wizard.TableWindows().size(), 2u);
    const TfrmTable& customers = *wizard.TableWindows()[0];
    const TfrmTable& items = *wizard.TableWindows()[1];
    EXPECT_EQ(customers.windowTitle(), "customers (cus)");
    EXPECT_EQ(items.windowTitle(), "Order Items (Ord)");
    EXPECT_EQ(customers.geometry().topLeft(), QPoint(25, 25));
    EXPECT_EQ(items.geometry().topLeft(), QPoint(200, 25));
    EXPECT_EQ(items.List()->count(), 2);
    // Add Tables shows the same chooser again, its list kept
    bool addedAgain = false;
    const auto poll = WhenModalOpens<TfrmPickTables>(AddTables({"customers"}), addedAgain);
    QTest::mouseClick(wizard.Form()->btnAddTable, Qt::LeftButton);
    EXPECT_TRUE(addedAgain);
    ASSERT_EQ(wizard.TableWindows().size(), 3u);
    EXPECT_EQ(wizard.TableWindows()[2]->windowTitle(), "customers (cus1)");
    EXPECT_EQ(wizard.TableWindows()[2]->geometry().topLeft(), QPoint(375, 25));
    wizard.close();
  }, [&](TfrmPickTables& chooser) {
    AddTables({"customers", "Order Items"})(chooser);
    chooserStayedOpen = chooser.isVisible();
  });
  EXPECT_TRUE(chooserStayedOpen);
}

TEST_F(SqliteBuilder, DropsOnTheSameWindowOrBelowTheItemsMakeNoJoin) {
  TfrmWizard& wizard = *ShowBuilder(*window);
  wizard.AddTableWindow({"", "customers"});
  wizard.AddTableWindow({"", "Order Items"});
  Drag(Left(), 0, Left(), 1);
  QWidget* source = Left().List()->viewport();
  const QPoint below = source->mapFromGlobal(Right().List()->viewport()->mapToGlobal(
      QPoint(20, Right().List()->viewport()->height() - 3)));
  QTest::mousePress(source, Qt::LeftButton, {}, QPoint(20, 5));
  QTest::mouseMove(source, below);
  QTest::mouseRelease(source, Qt::LeftButton, {}, below);
  EXPECT_TRUE(wizard.Model().relations.empty());
  // adding windows alone writes no statement
  EXPECT_EQ(Lines(wizard), std::vector<std::string>({""}));
}

TEST_F(SqliteBuilder, AJoinIsDrawnSelectedByAClickAndDeletedByADoubleClick) {
  TfrmWizard& wizard = JoinedBuilder();
  const TRelation join = wizard.Model().relations.at(0);
  EXPECT_EQ(join.startPoint.x(), Left().geometry().right() + 3);
  EXPECT_EQ(join.endPoint.x(), Right().geometry().left() - 2);
  EXPECT_EQ(join.startPoint.y(), join.endPoint.y());
  const QPoint middle((join.startPoint.x() + join.endPoint.x()) / 2, join.startPoint.y());
  EXPECT_EQ(CanvasPixel(middle), QColor(Qt::black));
  EXPECT_EQ(CanvasPixel(join.startPoint + QPoint(2, 2)), QColor(Qt::black));  // the end square

  QTest::mouseClick(Canvas(), Qt::LeftButton, {}, middle);
  EXPECT_TRUE(wizard.Model().relations[0].selected);
  QTest::mouseClick(Canvas(), Qt::LeftButton, {}, middle + QPoint(0, 8));
  EXPECT_FALSE(wizard.Model().relations[0].selected);

  host.QueueYesNo(false);
  QTest::mouseDClick(Canvas(), Qt::LeftButton, {}, middle);
  EXPECT_FALSE(wizard.Model().relations[0].deleted);
  host.QueueYesNo(true);
  QTest::mouseDClick(Canvas(), Qt::LeftButton, {}, middle);
  EXPECT_TRUE(wizard.Model().relations[0].deleted);
  ASSERT_FALSE(host.Questions().empty());
  EXPECT_EQ(host.Questions().back(), "This will delete this relationship. Do you wish to continue?");
  EXPECT_TRUE(QTest::qWaitFor([&] { return CanvasPixel(middle) != QColor(Qt::black); }, 2000));
  EXPECT_EQ(Lines(wizard), std::vector<std::string>({"select ", "from customers cus, \"Order Items\" Ord", ""}));
}

TEST_F(SqliteBuilder, AMovedWindowTakesItsJoinEndAlong) {
  TfrmWizard& wizard = JoinedBuilder();
  Right().move(260, 70);
  const TRelation& join = wizard.Model().relations.at(0);
  EXPECT_EQ(join.endPoint, QPoint(258, 70 + Right().ListOffset() +
                                          Right().ItemSpan(0)->top +
                                          (Right().ItemSpan(0)->bottom - Right().ItemSpan(0)->top) / 2));
  // moved right of the other window: the end goes to the facing side
  Left().move(500, 25);
  EXPECT_EQ(wizard.Model().relations[0].startPoint.x(), 498);
  EXPECT_TRUE(QTest::qWaitFor([&] {
    return CanvasPixel(wizard.Model().relations[0].startPoint) == QColor(Qt::black);
  }, 2000));
}

TEST_F(SqliteBuilder, ClosingAWindowDropsItsJoinsAndColumnsAndAddingItAgainGivesANewAlias) {
  TfrmWizard& wizard = JoinedBuilder();
  Tick(Right(), 1);
  EXPECT_EQ(Lines(wizard), std::vector<std::string>({"select Ord.Total", "from customers cus, \"Order Items\" Ord",
                                        "where cus.id = Ord.\"Cust ID\"", ""}));
  Right().close();
  EXPECT_FALSE(Right().isVisible());
  EXPECT_TRUE(wizard.Model().relations[0].deleted);
  EXPECT_EQ(Lines(wizard), std::vector<std::string>({"select ", "from customers cus", ""}));
  wizard.AddTableWindow({"", "Order Items"});
  EXPECT_EQ(wizard.Model().tables[2].alias, "Ord1");
  EXPECT_EQ(wizard.TableWindows()[2]->windowTitle(), "Order Items (Ord1)");
  EXPECT_EQ(wizard.TableWindows()[2]->geometry().topLeft(), QPoint(375, 25));
}

// What named the closed window leaves the grids with it, so the statement still runs.
TEST_F(SqliteBuilder, ClosingAWindowTakesItsCriteriaAggregatesAndGroupingAlong) {
  TfrmWizard& wizard = JoinedBuilder();
  Ui::TfrmWizard& form = *wizard.Form();
  Tick(Left(), 1);
  Choose(*form.grdCriteria, 1, 0, "Ord.Total");
  Choose(*form.grdCriteria, 1, 1, "Greater than");
  TypeValue(*form.grdCriteria, 1, 2, "5");
  form.pgMain->setCurrentWidget(form.tbAggregate);
  Choose(*form.grdAggregate, 1, 0, "Ord.Total");
  Choose(*form.grdAggregate, 1, 1, "SUM");
  Right().close();
  EXPECT_EQ(Lines(wizard), std::vector<std::string>({"select cus.name", "from customers cus", ""}));
  EXPECT_EQ(form.grdCriteria->Text(1, 0), "");
  EXPECT_EQ(form.grdAggregate->Text(1, 0), "");
  ResultInGrid = true;
  Run(*window, form.txtQuery->text().toStdString());
  EXPECT_EQ(ResultRows(*window), (std::multiset<std::string>{"Ada", "Alan", "Bob", "O'Brien"}));
}

// Ticking a column takes the focus from the list, which hides it; a click on the same cell
// opens it again.
TEST_F(SqliteBuilder, OneClickOpensTheCriteriaListAfterAColumnWasTicked) {
  TfrmWizard& wizard = JoinedBuilder();
  TChoiceGrid& criteria = *wizard.Form()->grdCriteria;
  const QPoint cell = criteria.visualRect(criteria.model()->index(0, 1)).center();
  ClickThroughWindow(*criteria.viewport(), cell);
  ASSERT_TRUE(QTest::qWaitFor([&] { return criteria.Choices()->view()->isVisible(); }, 2000));
  QListWidget& columns = *Left().List();
  const QPoint column = columns.visualItemRect(columns.item(1)).center();
  ClickThroughWindow(*columns.viewport(), column);  // closes the open list, as outside any pop-up
  ASSERT_TRUE(QTest::qWaitFor([&] { return !criteria.Choices()->view()->isVisible(); }, 2000));
  ClickThroughWindow(*columns.viewport(), column);
  Tick(Left(), 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !criteria.Choices()->isVisible(); }, 2000));
  ClickThroughWindow(*criteria.viewport(), cell);
  EXPECT_TRUE(criteria.Choices()->isVisible());
  EXPECT_TRUE(QTest::qWaitFor([&] { return criteria.Choices()->view()->isVisible(); }, 2000));
}

// One click on a field or operator cell leaves its list open, once the event loop has run; an
// entry of the open list is chosen by a click or by the keys. A value cell opens no list.
TEST_F(SqliteBuilder, OneClickOpensACriteriaListThatTakesAClickOrTheKeys) {
  struct Case {
    int column, row;
    const char* entry;  // none for a value cell
    bool byKeys;
  };
  const Case cases[] = {{1, 0, "cus.name", false}, {1, 1, "Equals", true},
                        {2, 0, "Ord.Total", true}, {2, 1, "Equals", false},
                        {1, 2, nullptr, false}};
  TfrmWizard& wizard = JoinedBuilder();
  TChoiceGrid& criteria = *wizard.Form()->grdCriteria;
  QComboBox& list = *criteria.Choices();
  QAbstractItemView& entries = *list.view();
  for (const Case& c : cases) {
    SCOPED_TRACE("column " + std::to_string(c.column) + ", row " + std::to_string(c.row));
    ClickThroughWindow(*criteria.viewport(), criteria.visualRect(criteria.model()->index(c.row, c.column)).center());
    // a user's pause before choosing: a list that closes does so by then
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    ASSERT_EQ(criteria.currentRow(), c.row);
    if (!c.entry) {
      EXPECT_FALSE(list.isVisible());
      EXPECT_FALSE(entries.isVisible());
      continue;
    }
    ASSERT_TRUE(entries.isVisible());
    const int wanted = list.findText(c.entry);
    ASSERT_GE(wanted, 0);
    if (c.byKeys) {
      while (entries.currentIndex().row() < wanted) QTest::keyClick(&entries, Qt::Key_Down);
      while (entries.currentIndex().row() > wanted) QTest::keyClick(&entries, Qt::Key_Up);
      QTest::keyClick(&entries, Qt::Key_Return);
    } else {
      ClickThroughWindow(*entries.viewport(), entries.visualRect(list.model()->index(wanted, 0)).center());
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return !entries.isVisible(); }, 2000));
    EXPECT_EQ(criteria.Text(c.column, c.row), c.entry);
  }
  EXPECT_EQ(wizard.Model().criteria[0].op, "Equals");
  EXPECT_EQ(wizard.Model().criteria[1].op, "Equals");
  EXPECT_EQ(wizard.Model().FieldText(wizard.Model().criteria[1].field), "Ord.Total");
}

// A window's title shows the table and its alias whole, and the grids' captions show whole.
TEST_F(SqliteBuilder, TitlesAndCaptionsShowWhole) {
  TDereviDB db("sabrel", "", dsn, "");
  ASSERT_TRUE(db.ExecDerevi("create table \"Quarterly Order Items of the Year\" (x integer)"));
  TfrmWizard& wizard = *ShowBuilder(*window);
  wizard.AddTableWindow({"", "Quarterly Order Items of the Year"});
  TfrmTable& table = *wizard.TableWindows()[0];
  EXPECT_GT(table.width(), 155);
  EXPECT_EQ(table.WidthForTitle(table.width()), table.width());
  TChoiceGrid& aggregate = *wizard.Form()->grdAggregate;
  EXPECT_GE(aggregate.columnWidth(0), aggregate.fontMetrics().horizontalAdvance("Function Name"));
}

TEST_F(SqliteBuilder, ChoiceListsFollowTheWindowsAndTheColumnsType) {
  TfrmWizard& wizard = JoinedBuilder();
  Ui::TfrmWizard& form = *wizard.Form();
  form.grdCriteria->setCurrentCell(0, 2);
  QComboBox* list = form.grdCriteria->Choices();
  std::vector<std::string> entries;
  for (int i = 0; i < list->count(); ++i) entries.push_back(list->itemText(i).toStdString());
  EXPECT_EQ(entries, std::vector<std::string>({" ", "cus.id", "cus.name", "cus.order", "Ord.Cust ID", "Ord.Total"}));
  Choose(*form.grdCriteria, 2, 0, "cus.id");
  form.grdCriteria->setCurrentCell(1, 2);
  EXPECT_EQ(list->count(), int(OperatorChoices(wizard.Model().criteria[1].type->Searchable).size()));
  Choose(*form.grdCriteria, 2, 1, "Equals");
  // the blank first column goes, the criterion moves to column 1 with its type
  EXPECT_EQ(form.grdCriteria->Text(1, 0), "cus.id");
  EXPECT_EQ(form.grdCriteria->Text(2, 0), "");
  ASSERT_TRUE(wizard.Model().criteria[0].type.has_value());
  EXPECT_STREQ(wizard.Model().criteria[0].type->LiteralPrefix, "");
  TypeValue(*form.grdCriteria, 1, 2, "3");
  EXPECT_EQ(Lines(wizard).at(3), "\tand (cus.id = 3)");

  form.pgMain->setCurrentWidget(form.tbGroupBy);
  form.grdGroupBy->setCurrentCell(0, 1);
  EXPECT_EQ(form.grdGroupBy->Choices()->count(), 0);  // nothing ticked yet
  Tick(Left(), 1);
  form.grdGroupBy->setCurrentCell(1, 1);
  Choose(*form.grdGroupBy, 1, 1, "cus.name");
  EXPECT_EQ(Lines(wizard).back(), "Group By cus.name");
}

TEST_F(SqliteBuilder, ABlankAggregateFieldEmptiesItsFunctionOnLeaving) {
  TfrmWizard& wizard = JoinedBuilder();
  Ui::TfrmWizard& form = *wizard.Form();
  form.pgMain->setCurrentWidget(form.tbAggregate);
  Choose(*form.grdAggregate, 1, 0, "cus.id");
  Choose(*form.grdAggregate, 1, 1, "COUNT");
  EXPECT_EQ(Lines(wizard).at(0), "select COUNT(cus.id)");
  Choose(*form.grdAggregate, 1, 0, " ");
  form.grdAggregate->setFocus();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !form.grdAggregate->Choices()->isVisible(); }, 2000));
  EXPECT_EQ(form.grdAggregate->Text(1, 1), "");
  EXPECT_TRUE(wizard.Model().aggregates[0].IsBlank());
}

// Keys typed at a person's pace into a closed list only search it, a blank within a search goes
// on with it, and the cell takes the list's text when Tab or Return leaves the list; Up and Down
// only move through it. The built statement is pasted and run.
TEST_F(SqliteBuilder, TypingIntoAClosedListSearchesItAndTheCellTakesItWhenLeft) {
  window->Form()->txtQuery->clear();
  UseBuilder(*window, [&](TfrmWizard& wizard) {
    Ui::TfrmWizard& form = *wizard.Form();
    TChoiceGrid& criteria = *form.grdCriteria;
    QComboBox& list = *criteria.Choices();
    const auto cell = [&](int row, int column) {
      return criteria.visualRect(criteria.model()->index(row, column)).center();
    };
    Tick(*wizard.TableWindows()[0], 1);
    // The field's list, opened by a click and closed with Escape.
    ClickThroughWindow(*criteria.viewport(), cell(0, 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.view()->isVisible(); }, 2000));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list.view()->isVisible(); }, 2000));
    // The offscreen platform gives no window back the activation a closed pop-up had taken.
    wizard.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&wizard));
    ASSERT_EQ(QApplication::focusWidget(), &list);
    TypeAtPace("cus.name");
    EXPECT_EQ(criteria.Text(1, 0), "");
    TypeAtPace("\t");
    EXPECT_EQ(criteria.Text(1, 0), "cus.name");
    EXPECT_EQ(criteria.currentColumn(), 2);  // Tab steps on to the next cell
    // The operator's list, reached with Up from the value cell below it.
    ClickThroughWindow(*criteria.viewport(), cell(2, 1));
    QTest::keyClick(&criteria, Qt::Key_Up);
    ASSERT_EQ(QApplication::focusWidget(), &list);
    TypeAtPace("less than or equals");
    EXPECT_EQ(list.currentText(), "Less than or equals");
    TypeAtPace("\n");
    EXPECT_EQ(criteria.Text(1, 1), "Less than or equals");
    for (const Qt::Key key : {Qt::Key_Up, Qt::Key_Up, Qt::Key_Down}) QTest::keyClick(&list, key, Qt::NoModifier, 120);
    EXPECT_EQ(criteria.Text(1, 1), "Less than or equals");
    TypeAtPace("\n");
    EXPECT_EQ(criteria.Text(1, 1), "Less than");
    ASSERT_TRUE(wizard.isVisible());  // Return went to the list, not to the builder
    // Moved to and left by a click on the value cell.
    QTest::keyClick(&list, Qt::Key_Down, Qt::NoModifier, 120);
    EXPECT_EQ(criteria.Text(1, 1), "Less than");
    TypeValue(criteria, 1, 2, "B");
    EXPECT_EQ(criteria.Text(1, 1), "Less than or equals");
    EXPECT_EQ(Lines(wizard), std::vector<std::string>({"select cus.name", "from customers cus",
                                                       "where (cus.name <= 'B')", ""}));
    QTest::mouseClick(form.btnClose, Qt::LeftButton);
  }, AddTables({"customers"}));
  ResultInGrid = true;
  Run(*window, window->Form()->txtQuery->text().toStdString());
  EXPECT_EQ(ResultRows(*window), (std::multiset<std::string>{"Ada", "Alan"}));
}

TEST_F(SqliteBuilder, TheCloseBoxReturnsNothingAndTheBuilderKeepsItsWork) {
  window->Form()->txtQuery->setText("select 1");
  UseBuilder(*window, [](TfrmWizard& wizard) { wizard.close(); }, AddTables({"customers"}));
  EXPECT_EQ(window->Form()->txtQuery->text(), "select 1");
  UseBuilder(*window, [](TfrmWizard& wizard) {
    ASSERT_EQ(wizard.Model().tables.size(), 1u);
    Tick(*wizard.TableWindows()[0], 0);
    QTest::mouseClick(wizard.Form()->btnClose, Qt::LeftButton);
  });
  // The statement left open gets its terminator before the built one.
  EXPECT_EQ(window->Form()->txtQuery->text(), "select 1\n;\nselect cus.id\nfrom customers cus\n");
}

}  // namespace
