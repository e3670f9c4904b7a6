// The catalog report printed from the schema's catalog records into a PDF file (the way it prints
// where no printer is installed), read back with pdftotext: the title page, every chosen table and
// view, a list continued on the next page, the sections, the summary and the page numbers.
#include "CatalogGuiFixture.h"
#include "OdbcTestEnv.h"
#include "PrintCatalog.h"
#include "PrintWiz.h"
#include "QueryPrint.h"

#include <gmock/gmock.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// 45 columns: more than one page holds under a header.
std::string WideTable() {
  std::string sql = R"(CREATE TABLE "Wide" ()";
  for (int column = 1; column <= 45; ++column)
    sql += (column > 1 ? ", " : "") + std::string("\"w") + (column < 10 ? "0" : "") +
           std::to_string(column) + "\" INTEGER";
  return sql + ")";
}

class PrintCatalogTest : public CatalogGuiTest {
 protected:
  void SetUp() override {
    CatalogGuiTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    db = ConnectSchema();
    ASSERT_TRUE(Execute(*db, WideTable()));
    ASSERT_TRUE(db->GetTableList(4, tables, driver->Owner(), ""));
    db->GetProcedures(procedures, driver->Owner());
    pdf = testenv::newTempPath(".pdf");
  }

  // Prints through the wizard: `choose` sets its first pages up, then Next leads to the summary
  // and Finish is pressed (or Cancel with `cancel`).
  bool Print(const std::function<void(TfrmPrintWiz&)>& choose, bool cancel = false) {
    bool printed = false;
    WithWizard(choose, cancel, [&] {
      printed = PrintCatalog(nullptr, {*db, tables, procedures}, ChoosePdf(),
                             [this](const std::string& text) { statuses.push_back(text); });
    });
    return printed;
  }

  // Runs `print` while a poll works the print wizard once it shows.
  static void WithWizard(const std::function<void(TfrmPrintWiz&)>& choose, bool cancel,
                         const std::function<void()>& print) {
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* wizard = qobject_cast<TfrmPrintWiz*>(QApplication::activeModalWidget());
      if (!wizard) return;
      poll.stop();
      choose(*wizard);
      while (wizard->btnNext->isEnabled()) wizard->btnNext->click();
      (cancel ? wizard->btnCancel : wizard->btnFinish)->click();
    });
    poll.start(10);
    print();
  }

  // The printer set up to write the PDF file.
  std::function<bool(QPrinter&)> ChoosePdf() {
    return [this](QPrinter& printer) {
      ++printerChoices;
      return ChoosePrintTarget(printer, nullptr, {}, [this] { return QString::fromStdString(pdf); });
    };
  }

  // The text of each page of the PDF.
  std::vector<std::string> PdfPages() const {
    QProcess pdftotext;
    pdftotext.start("pdftotext", {QString::fromStdString(pdf), "-"});
    EXPECT_TRUE(pdftotext.waitForFinished(30000));
    std::vector<std::string> pages;
    for (const QString& page : QString::fromUtf8(pdftotext.readAllStandardOutput()).split('\f'))
      pages.push_back(page.toStdString());
    if (!pages.empty() && pages.back().empty()) pages.pop_back();  // after the last page's break
    return pages;
  }

  std::unique_ptr<TDereviDB> db;
  TDBTableList tables;
  TDBProcList procedures;
  std::string pdf;
  std::vector<std::string> statuses;
  int printerChoices = 0;
};

// The first page whose text holds `text`; -1 when none does.
int PageWith(const std::vector<std::string>& pages, const std::string& text) {
  for (std::size_t page = 0; page < pages.size(); ++page)
    if (pages[page].find(text) != std::string::npos) return int(page);
  return -1;
}

TEST_F(PrintCatalogTest, EveryChosenSectionPrintsToPdf) {
  ASSERT_TRUE(Print([](TfrmPrintWiz& wizard) {
    wizard.btnNext->click();
    wizard.txtCompanyName->setText("Acme Tools");
  }));
  const std::vector<std::string> pages = PdfPages();
  ASSERT_GE(pages.size(), 5u);
  EXPECT_THAT(pages[0], HasSubstr("Database schema"));
  EXPECT_THAT(pages[0], HasSubstr("For: " + db->GetDatabaseName()));
  EXPECT_THAT(pages[0], HasSubstr("Company Name: Acme Tools"));
  for (const char* table : {"Customers", "Orders", "Views", kOddTable, "Wide", "BigOrders"})
    EXPECT_GT(PageWith(pages, "Field list for: " + driver->Qualified(table)), 0) << table;
  EXPECT_GT(PageWith(pages, "Index list for: " + driver->Qualified("Orders")), 0);
  EXPECT_THAT(pages[PageWith(pages, "Index list for: " + driver->Qualified("Orders"))], HasSubstr("ixCust"));
  EXPECT_EQ(PageWith(pages, "Index list for: " + driver->Qualified("BigOrders")), -1);
  // The wide table's 42nd column heads the next page under its continued header.
  const int wide = PageWith(pages, "Field list for: " + driver->Qualified("Wide"));
  EXPECT_THAT(pages[wide], HasSubstr("w41"));
  EXPECT_THAT(pages[wide], Not(HasSubstr("w42")));
  EXPECT_THAT(pages[wide + 1], HasSubstr("Field list for: " + driver->Qualified("Wide")));
  EXPECT_THAT(pages[wide + 1], HasSubstr("Continued..."));
  EXPECT_THAT(pages[wide + 1], HasSubstr("w42"));
  EXPECT_THAT(pages[wide + 1], HasSubstr("w45"));
  EXPECT_GT(PageWith(pages, "Supported data types:"), 0);
  EXPECT_THAT(pages.back(), HasSubstr("Database summary for: " + db->GetDatabaseName()));
  EXPECT_EQ(PageWith(pages, "Page 1\n"), -1);  // the title page has no number
  for (std::size_t page = 1; page < pages.size(); ++page)
    EXPECT_THAT(pages[page], HasSubstr("Page " + std::to_string(page + 1))) << page;
  if (!procedures.empty()) {
    EXPECT_GT(PageWith(pages, "Parameter list for: "), 0);
  }

  EXPECT_EQ(statuses.front(), "Initializing print job");
  EXPECT_THAT(statuses, Contains("Retrieving data for views. Please wait..."));
  EXPECT_EQ(statuses.back(), "");
}

// Printed from a window whose tree was never expanded, the report reads the catalog the tree
// would have read.
TEST_F(PrintCatalogTest, AReportPrintedBeforeTheTreeWasExpandedListsTheCatalog) {
  TfrmWork* window = OpenSchemaWindow();
  ASSERT_TRUE(window);
  window->Form()->pgcMain->setCurrentWidget(window->Form()->tbCatalog);
  // Without the procedures' pages: a server's catalog lists thousands of its own.
  WithWizard([](TfrmPrintWiz& wizard) { wizard.chkStoredProcs->click(); }, false,
             [&] { window->PrintShownPage(ChoosePdf()); });
  const std::vector<std::string> pages = PdfPages();
  ASSERT_FALSE(pages.empty());
  EXPECT_GT(PageWith(pages, "Field list for: " + driver->Qualified("Customers")), 0);
  // The values follow the labels: the database name, then the number of tables.
  EXPECT_THAT(pages.back(), ::testing::ContainsRegex("Total Procedures:\n\n[^\n]*\n[1-9][0-9]*\n"));
}

TEST_F(PrintCatalogTest, UnchosenTablesAndSectionsStayOut) {
  ASSERT_TRUE(Print([](TfrmPrintWiz& wizard) {
    for (QCheckBox* box : {wizard.chkPrintTitle, wizard.chkPrintViews, wizard.chkStoredProcs,
                           wizard.chkDataTypes, wizard.chkPrintSummary, wizard.chkTabColumns})
      box->click();
    wizard.btnNext->click();  // the tables
    wizard.btnUnSelectAll->click();
    for (int row = 0; row < wizard.lstAvailable->count(); ++row) {
      if (wizard.lstAvailable->item(row)->text().endsWith("Orders")) wizard.lstAvailable->setCurrentRow(row);
    }
    wizard.btnSelectOne->click();
  }));
  const std::vector<std::string> pages = PdfPages();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_THAT(pages[0], HasSubstr("Index list for: " + driver->Qualified("Orders")));
  EXPECT_THAT(pages[0], Not(HasSubstr("Field list for:")));
  EXPECT_THAT(pages[0], Not(HasSubstr("Customers")));
  EXPECT_THAT(pages[0], HasSubstr("Page 1"));
}

TEST_F(PrintCatalogTest, NoRecordChosenAsksForNoPrinter) {
  EXPECT_FALSE(Print([](TfrmPrintWiz& wizard) {
    for (QCheckBox* box : {wizard.chkPrintTitle, wizard.chkPrintViews, wizard.chkStoredProcs,
                           wizard.chkDataTypes, wizard.chkPrintSummary})
      box->click();
    wizard.btnNext->click();
    wizard.btnUnSelectAll->click();
  }));
  EXPECT_EQ(printerChoices, 0);
  EXPECT_THAT(host.BoxTexts(),
              Contains("Nothing to print: no table, view or procedure chosen has anything to list."));
}

TEST_F(PrintCatalogTest, UnwritableFileIsReportedByName) {
  pdf = testenv::newTempPath("") + "/missing/catalog.pdf";
  EXPECT_FALSE(Print([](TfrmPrintWiz&) {}));
  EXPECT_THAT(host.BoxTexts(), Contains("The catalog report could not be written to " + pdf + "."));
  EXPECT_EQ(statuses.back(), "");
}

TEST_F(PrintCatalogTest, CancelledWizardPrintsNothing) {
  EXPECT_FALSE(Print([](TfrmPrintWiz&) {}, true));
  EXPECT_EQ(printerChoices, 0);
  EXPECT_TRUE(statuses.empty());
  EXPECT_FALSE(QFile::exists(QString::fromStdString(pdf)));
}

}  // namespace
