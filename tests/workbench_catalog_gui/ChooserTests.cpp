// The table and field choosers on real widgets, the same on every driver.
#include "CatalogGuiFixture.h"
#include "PickFields.h"
#include "PickTables.h"
#include "ui_PickFields.h"
#include "ui_PickTables.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsSupersetOf;

namespace {

// Collects the text of every row in display order, so a test can compare both the order and any
// repeated entries as the list shows them.
std::vector<std::string> Entries(const QListWidget& list) {
  std::vector<std::string> entries;
  for (int row = 0; row < list.count(); ++row) entries.push_back(list.item(row)->text().toStdString());
  return entries;
}

// Selects the entry `text` of `list`; false (and the dialog closed) when it is not listed.
bool SelectEntry(QDialog& dialog, QListWidget& list, const std::string& text) {
  // An exact match must occur exactly once. No match means the entry is missing, and two or more
  // would make the choice ambiguous. Either way the dialog is closed so the call that showed it
  // returns and the test goes on to its checks.
  const QList<QListWidgetItem*> found = list.findItems(QString::fromStdString(text), Qt::MatchExactly);
  if (found.size() != 1) {
    ADD_FAILURE() << "not listed once: " << text;
    dialog.close();
    return false;
  }
  // Making the item current is what IndexOf reads and what the chooser's buttons act on.
  list.setCurrentItem(found.front());
  return true;
}

// Builds the model index of the current row in column 0, the form DoubleClickEntry takes. With no
// current row the row is -1 and the index is invalid.
QModelIndex IndexOf(const QListWidget& list) { return list.model()->index(list.currentRow(), 0); }

TEST_F(CatalogGuiTest, PlainPickHidesAddAndADoubleClickClosesWithTheEntry) {
  std::unique_ptr<TDereviDB> db = ConnectSchema();
  TfrmPickTables chooser;
  std::vector<std::string> listed;
  // Starts true, so the later check for false passes only if the callback ran and read the button.
  bool addShown = true;
  WhenShown(chooser, [&] {
    QListWidget& list = *chooser.Form()->lstMain;
    listed = Entries(list);
    addShown = chooser.Form()->btnAdd->isVisible();
    // Entries are listed under their qualified names, so the selection and double-click use that
    // form.
    if (SelectEntry(chooser, list, driver->Qualified("Views"))) DoubleClickEntry(list, IndexOf(list));
  });
  // The double-clicked qualified entry comes back split into the driver's owner and the bare name
  // "Views".
  EXPECT_EQ(chooser.Execute(db.get()), (TObjectName{driver->Owner(), "Views"}));
  EXPECT_FALSE(chooser.isVisible());
  EXPECT_FALSE(addShown);
  EXPECT_EQ(chooser.windowTitle(), "List of tables");
  // A superset check, because the listing may hold tables besides the fixture's.
  EXPECT_THAT(listed, IsSupersetOf({driver->Qualified("Customers"), driver->Qualified("Orders"),
                                    driver->Qualified("Views"), driver->Qualified(kOddTable),
                                    driver->Qualified("BigOrders")}));
}

TEST_F(CatalogGuiTest, NotifyModeHandsEachAddedNameToTheWindowAndStaysOpen) {
  std::unique_ptr<TDereviDB> db = ConnectSchema();
  TfrmPickTables chooser;
  AddTableRecorder window;
  // Both flags start false, so the checks for true pass only if the callback ran this far.
  bool addShown = false;
  bool openAfterAdds = false;
  WhenShown(chooser, [&] {
    QListWidget& list = *chooser.Form()->lstMain;
    addShown = chooser.Form()->btnAdd->isVisible();
    // With no selection, Add must send nothing, which is why window.names must begin with
    // kOddTable.
    QTest::mouseClick(chooser.Form()->btnAdd, Qt::LeftButton);  // nothing selected: nothing sent
    // SelectEntry has already closed the dialog on failure, so returning here ends ShowTables.
    if (!SelectEntry(chooser, list, driver->Qualified(kOddTable))) return;
    QTest::mouseClick(chooser.Form()->btnAdd, Qt::LeftButton);
    if (!SelectEntry(chooser, list, driver->Qualified("Customers"))) return;
    // In this mode a double-click also sends the name, as the second recorded entry, yet leaves
    // the dialog open, as read on the next line.
    DoubleClickEntry(list, IndexOf(list));
    openAfterAdds = chooser.isVisible();
    // Only Close ends ShowTables here, since neither Add nor the double-click closed the dialog.
    QTest::mouseClick(chooser.Form()->btnClose, Qt::LeftButton);
  });
  chooser.ShowTables(db.get(), &window);
  EXPECT_TRUE(addShown);
  EXPECT_TRUE(openAfterAdds);
  EXPECT_THAT(window.names, ElementsAre(driver->Qualified(kOddTable), driver->Qualified("Customers")));
}

TEST_F(CatalogGuiTest, AChooserShownAgainKeepsItsList) {
  std::unique_ptr<TDereviDB> db = ConnectSchema();
  TfrmPickTables chooser;
  // The first showing is closed at once; it serves only to fill the list before "Later" is
  // created.
  WhenShown(chooser, [&] { chooser.close(); });
  chooser.ShowTables(db.get(), nullptr);
  ASSERT_TRUE(Execute(*db, R"(CREATE TABLE "Later" ("x" INTEGER))"));
  std::vector<std::string> listed;
  WhenShown(chooser, [&] {
    listed = Entries(*chooser.Form()->lstMain);
    chooser.close();
  });
  // Closing without a selection gives an empty TObjectName.
  EXPECT_EQ(chooser.Execute(db.get()), TObjectName{});
  EXPECT_THAT(listed, ::testing::Not(::testing::Contains(driver->Qualified("Later"))));
  EXPECT_THAT(listed, ::testing::Contains(driver->Qualified("Views")));
}

TEST_F(CatalogGuiTest, FieldChooserListsTheColumnsInOrderAndReturnsTheSelection) {
  std::unique_ptr<TDereviDB> db = ConnectSchema();
  struct Case {
    std::string table;
    std::vector<std::string> columns;
    std::string pick;  // "" closes without a selection
  };
  const Case cases[] = {
      {driver->Qualified("Orders"), {"OrderID", "CustID", "Amount"}, "CustID"},
      {driver->Qualified(kOddTable), {"n"}, ""},
      {driver->Qualified("BigOrders"), {"OrderID", "Amount"}, "Amount"},
  };
  // A new chooser for each case, so no list or selection carries over between tables.
  for (const Case& c : cases) {
    TfrmPickFields chooser;
    std::vector<std::string> listed;
    std::string shownTable;
    WhenShown(chooser, [&] {
      QListWidget& list = *chooser.Form()->lstMain;
      listed = Entries(list);
      shownTable = chooser.Form()->lblTableName->text().toStdString();
      // An empty pick closes at once, so Execute returns "" and matches c.pick.
      if (c.pick.empty()) chooser.close();
      else if (SelectEntry(chooser, list, c.pick)) QTest::mouseClick(chooser.Form()->btnClose, Qt::LeftButton);
    });
    // With an entry selected, btnClose makes Execute return that column's name.
    EXPECT_EQ(chooser.Execute(db.get(), c.table), c.pick) << c.table;
    EXPECT_EQ(listed, c.columns) << c.table;
    EXPECT_EQ(shownTable, c.table);
  }
}

}  // namespace
