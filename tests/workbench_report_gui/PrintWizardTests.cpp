// The print wizard: which page Next and Back lead to for the chosen sections, the detail boxes
// that follow their section, moving tables, views and procedures between "Available" and
// "Selected", the summary, and what Finish and Cancel leave in the options.
#include "PrintWiz.h"
#include "ScriptedHost.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// Builds a table entry already marked Selected, so each entity page starts with its entries in
// "Selected"; type 0 shows up on the tables page and type 1 on the views page.
std::unique_ptr<TDBTables> Record(const std::string& owner, const std::string& name, std::uint8_t type) {
  auto table = std::make_unique<TDBTables>();
  table->Owner = owner;
  table->Name = name;
  table->TableType = type;
  table->Selected = true;
  return table;
}

// The list's item texts in display order, so a test can compare a whole list in one expectation.
std::vector<std::string> Entries(const QListWidget& list) {
  std::vector<std::string> entries;
  for (int row = 0; row < list.count(); ++row) entries.push_back(list.item(row)->text().toStdString());
  return entries;
}

// Four table entries (three of type 0, one of type 1) and one procedure, all selected, with every
// option on; `host` collects the texts of the message boxes the wizard shows, read through
// BoxTexts.
class PrintWizardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tables.push_back(Record("", "Customers", 0));
    // On the tables page this entry is listed as "a.b", while the owned "Items" is listed as
    // "sales.Items".
    tables.push_back(Record("", "a.b", 0));  // a name with a dot and no owner
    tables.push_back(Record("sales", "Items", 0));
    tables.push_back(Record("", "BigOrders", 1));
    auto procedure = std::make_unique<TDBProcs>();
    procedure->Name = "add_tax";
    procedure->Selected = true;
    procedures.push_back(std::move(procedure));
    // Every section and detail box starts checked, so a test clicks off only the boxes it wants
    // cleared.
    options = TCatPrint::AllOn();
    wizard.Prepare(options, tables, procedures);
    wizard.show();
  }

  void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
  QWidget* Shown() const { return wizard.pgcMain->currentWidget(); }
  // Shown page and, on the entity page, its kind: "select", "title", "tables", "views",
  // "procedures" or "summary".
  std::string ShownName() const {
    // Select, title and summary are pages of their own; tables, views and procedures share one
    // entity page, told apart by ShownEntityKind as an index into `kinds` (0 tables, 1 views, 2
    // procedures).
    if (Shown() == wizard.tbSelect) return "select";
    if (Shown() == wizard.tbTitle) return "title";
    if (Shown() == wizard.tbSummary) return "summary";
    static const char* const kinds[] = {"tables", "views", "procedures"};
    return kinds[wizard.ShownEntityKind()];
  }
  // Clicks Next while it is enabled and records each page reached. The cap of 8 is more than the
  // five pages of a full run and ends the loop if Next never disables.
  std::vector<std::string> NextUntilSummary() {
    std::vector<std::string> pages;
    while (wizard.btnNext->isEnabled() && pages.size() < 8) {
      Click(wizard.btnNext);
      pages.push_back(ShownName());
    }
    return pages;
  }

  ScriptedHost host;
  TDBTableList tables;
  TDBProcList procedures;
  TCatPrint options;
  TfrmPrintWiz wizard;
};

// Each case clicks off some boxes from all-on and names the pages Next visits. Data types has no
// page of its own: with only it left, Next goes straight to the summary.
TEST_F(PrintWizardTest, NextFollowsTheChosenSections) {
  struct Case {
    const char* what;
    std::vector<QCheckBox*> off;
    std::vector<std::string> pages;
  } cases[] = {
      {"everything", {}, {"title", "tables", "views", "procedures", "summary"}},
      {"no title page", {wizard.chkPrintTitle}, {"tables", "views", "procedures", "summary"}},
      {"only data types",
       {wizard.chkPrintTitle, wizard.chkPrintTables, wizard.chkPrintViews, wizard.chkStoredProcs},
       {"summary"}},
      {"title and procedures", {wizard.chkPrintTables, wizard.chkPrintViews, wizard.chkDataTypes},
       {"title", "procedures", "summary"}},
      {"title alone", {wizard.chkPrintTables, wizard.chkPrintViews, wizard.chkStoredProcs, wizard.chkDataTypes},
       {"title", "summary"}},
  };
  for (const Case& c : cases) {
    // Each case starts from Prepare, so the boxes the previous case cleared are checked again
    // before this case's clicks.
    wizard.Prepare(options, tables, procedures);
    for (QCheckBox* box : c.off) Click(box);
    EXPECT_EQ(NextUntilSummary(), c.pages) << c.what;
    EXPECT_TRUE(wizard.btnFinish->isEnabled()) << c.what;
    EXPECT_TRUE(wizard.btnBack->isEnabled()) << c.what;
    // From the summary, Back returns to the select page at once, whatever pages lay between.
    Click(wizard.btnBack);
    EXPECT_EQ(ShownName(), "select") << c.what;
    EXPECT_FALSE(wizard.btnBack->isEnabled());
    EXPECT_FALSE(wizard.btnFinish->isEnabled());
    EXPECT_TRUE(wizard.btnNext->isEnabled());
  }
  // No case showed a message box.
  EXPECT_TRUE(host.BoxTexts().empty());
}

TEST_F(PrintWizardTest, NothingChosenStaysOnTheFirstPage) {
  for (QCheckBox* box : {wizard.chkPrintTitle, wizard.chkPrintTables, wizard.chkPrintViews,
                         wizard.chkStoredProcs, wizard.chkDataTypes})
    Click(box);
  // With all five sections off, Next leaves the wizard on the select page and shows one message
  // box instead.
  Click(wizard.btnNext);
  EXPECT_EQ(ShownName(), "select");
  EXPECT_FALSE(wizard.btnBack->isEnabled());
  EXPECT_EQ(host.BoxTexts(), std::vector<std::string>{"Nothing to print. Please select either TABLES, "
                                                      "VIEWS, STORED PROCEDURES or DATA TYPES to print."});
}

// Clearing a section unchecks and disables its detail boxes. Checking tables again re-checks and
// enables its two detail boxes, while the view box stays disabled.
TEST_F(PrintWizardTest, DetailBoxesFollowTheirSection) {
  Click(wizard.chkPrintTables);
  Click(wizard.chkPrintViews);
  for (QCheckBox* detail : {wizard.chkTabColumns, wizard.chkTabIndex, wizard.chkViewColumns}) {
    EXPECT_FALSE(detail->isChecked()) << detail->objectName().toStdString();
    EXPECT_FALSE(detail->isEnabled()) << detail->objectName().toStdString();
  }
  Click(wizard.chkPrintTables);
  EXPECT_TRUE(wizard.chkTabColumns->isChecked() && wizard.chkTabColumns->isEnabled());
  EXPECT_TRUE(wizard.chkTabIndex->isChecked() && wizard.chkTabIndex->isEnabled());
  EXPECT_FALSE(wizard.chkViewColumns->isEnabled());
}

TEST_F(PrintWizardTest, EntityPagesListTheirKindAndMoveEntries) {
  Click(wizard.btnNext);  // title
  Click(wizard.btnNext);  // tables
  EXPECT_EQ(wizard.lblEntity->text().toStdString(), "Please select the tables that you wish to print");
  EXPECT_EQ(Entries(*wizard.lstSelected), (std::vector<std::string>{"Customers", "a.b", "sales.Items"}));
  EXPECT_TRUE(Entries(*wizard.lstAvailable).empty());

  // Moving "a.b" out clears its Selected flag. The current row stays at index 1, now
  // "sales.Items". After that row goes too, only row 0 is left, so it becomes current.
  wizard.lstSelected->setCurrentRow(1);
  Click(wizard.btnUnSelectOne);
  EXPECT_FALSE(tables[1]->Selected);
  EXPECT_EQ(Entries(*wizard.lstAvailable), std::vector<std::string>{"a.b"});
  EXPECT_EQ(wizard.lstSelected->currentRow(), 1);  // the same place, now "sales.Items"
  Click(wizard.btnUnSelectOne);
  EXPECT_FALSE(tables[2]->Selected);
  EXPECT_EQ(wizard.lstSelected->currentRow(), 0);  // the last entry when the place is gone

  // A double-click moves the entry back.
  QListWidgetItem* item = wizard.lstAvailable->item(0);
  const QPoint at = wizard.lstAvailable->visualItemRect(item).center();
  // The single click makes the item current before the double-click moves it.
  QTest::mouseClick(wizard.lstAvailable->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(wizard.lstAvailable->viewport(), Qt::LeftButton, {}, at);
  EXPECT_TRUE(tables[1]->Selected);

  Click(wizard.btnUnSelectAll);
  EXPECT_TRUE(Entries(*wizard.lstSelected).empty());
  EXPECT_FALSE(tables[0]->Selected || tables[1]->Selected || tables[2]->Selected);
  // UnSelectAll and SelectAll act only on the kind shown; the type-1 entry keeps its flag.
  EXPECT_TRUE(tables[3]->Selected);  // the view is not on this page
  Click(wizard.btnSelectAll);
  EXPECT_EQ(Entries(*wizard.lstSelected).size(), 3u);

  Click(wizard.btnNext);
  EXPECT_EQ(wizard.lblEntity->text().toStdString(), "Please select the Views that you wish to print");
  EXPECT_EQ(Entries(*wizard.lstSelected), std::vector<std::string>{"BigOrders"});
  Click(wizard.btnNext);
  EXPECT_EQ(wizard.lblEntity->text().toStdString(), "Please select the procedure that wish to print");
  wizard.lstSelected->setCurrentRow(0);
  Click(wizard.btnUnSelectOne);
  EXPECT_FALSE(procedures[0]->Selected);
  EXPECT_EQ(Entries(*wizard.lstAvailable), std::vector<std::string>{"add_tax"});
}

TEST_F(PrintWizardTest, FinishKeepsTheChoicesAndCancelLeavesTheOptions) {
  Click(wizard.chkNewPage);
  Click(wizard.chkPrintViews);
  Click(wizard.btnNext);
  QTest::keyClicks(wizard.txtCompanyName, "Acme");
  QTest::keyClicks(wizard.txtRemarks, "Quarterly");
  NextUntilSummary();
  // The summary lists only the sections still on: views were clicked off, so there is no views
  // line.
  EXPECT_EQ(wizard.txtSummary->toPlainText().toStdString(),
            "--------- Print Summary ----------\nFollowing items will be printed:\n"
            "   Title page.\n   Summary page.\n   Table names with column detail.\n"
            "   Tables names with index detail.\n   Stored procedure detail. \n   Data Type.");
  Click(wizard.btnCancel);
  // Cancel leaves `options` as it was, although the wizard's boxes and company name were changed.
  EXPECT_TRUE(options.printViews && options.newPagePerEntity && options.companyName.empty());

  TCatPrint chosen = TCatPrint::AllOn();
  // Execute does not return until the wizard is closed, so the clicks are queued with a zero timer
  // to run once it is waiting. Finish makes Execute return true with the choices copied into
  // `chosen`.
  QTimer::singleShot(0, &wizard, [this] {
    Click(wizard.chkSortColumns);
    Click(wizard.btnNext);
    QTest::keyClicks(wizard.txtCompanyName, "Acme");
    NextUntilSummary();
    Click(wizard.btnFinish);
  });
  ASSERT_TRUE(wizard.Execute(chosen, tables, procedures));
  EXPECT_FALSE(chosen.sortColumns);
  EXPECT_TRUE(chosen.printViews && chosen.titlePage);
  EXPECT_EQ(chosen.companyName, "Acme");
}

}  // namespace
