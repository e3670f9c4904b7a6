// The web publishing wizard as a user meets it: opened from a query window, every page filled in
// with its checks tried on the way, the template saved and the pages written, then the saved
// template run again from the wizard and from the command line.
#include "BatchTestSupport.h"
#include "EditSQL.h"
#include "HTML.h"
#include "OdbcTestEnv.h"
#include "PageChecks.h"
#include "QueryWindowFixture.h"
#include "ui_EditSQL.h"
#include "ui_HTML.h"

#include <QApplication>
#include <QTimer>

#include <filesystem>
#include <functional>

namespace {

using htmltest::PageFiles;
using batchtest::ReadFile;

// Each test gets its own SQLite DSN, named from the process id and a counter, plus an empty output
// folder. The people table has five rows holding markup, an ampersand and a NULL name, which the
// pages must escape or leave empty.
class WebWizard : public QueryWindowFixture {
 protected:
  void SetUp() override {
    QueryWindowFixture::SetUp();
    static int number = 0;
    dsn = "html_wizard_" + std::to_string(::getpid()) + "_" + std::to_string(++number);
    testenv::addSqliteDsn(dsn, testenv::newTempPath(".db"));
    folder = testenv::newTempPath("-web");
    std::filesystem::create_directory(folder);
    TDereviDB db("sabrel", "", dsn, "");
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs without its table.
    ASSERT_TRUE(db.Connected);
    ASSERT_TRUE(db.ExecDerevi("CREATE TABLE people(id INTEGER, name TEXT)"));
    ASSERT_TRUE(db.ExecDerevi("INSERT INTO people VALUES (1, 'Ada'), (2, '<b>Bob</b>'), "
                              "(3, 'Cy & Di'), (4, NULL), (5, 'Eve')"));
  }

  // Presses the window's HTML button and lets `drive` work the modal wizard.
  void PublishFrom(TfrmWork& window, const std::function<void(TfrmHTML&)>& drive) {
    bool driven = false;
    // A zero-delay shot runs inside the wizard's modal loop, because the click below does not
    // return until the wizard closes. That is also why the captures by reference stay valid.
    // `driven` shows the callback ran.
    QTimer::singleShot(0, [&] {
      auto* wizard = qobject_cast<TfrmHTML*>(QApplication::activeModalWidget());
      ASSERT_NE(wizard, nullptr);
      driven = true;
      drive(*wizard);
      if (wizard->isVisible()) wizard->reject();  // a failed step must not leave it open
    });
    QTest::mouseClick(window.Form()->btnHTML, Qt::LeftButton);
    EXPECT_TRUE(driven);
  }

  // Clicks `button` and expects the error box `text` (or no box for an empty text).
  void Click(QAbstractButton* button, const std::string& text = {}) {
    // Recorded boxes are cleared first, so only boxes from this click are compared. If no box was
    // expected, the first unexpected one is printed.
    host.Clear();
    QTest::mouseClick(button, Qt::LeftButton);
    const std::vector<std::string> boxes = host.BoxTexts();
    if (text.empty()) EXPECT_TRUE(boxes.empty()) << boxes.front();
    else EXPECT_EQ(boxes, std::vector<std::string>{text});
  }

  // Sets the field's content directly; the wizard's checks run when Next is pressed.
  static void Type(QLineEdit* box, const std::string& text) { box->setText(QString::fromStdString(text)); }

  std::string dsn;
  std::string folder;
};

TEST_F(WebWizard, PublishesFromAQueryWindowAndReplaysTheSavedTemplate) {
  TfrmWork* window = OpenWindow(dsn);
  ASSERT_TRUE(window->IsConnected());
  window->Form()->txtQuery->setText("SELECT id, name FROM people ORDER BY id");
  const std::string het = folder + "/people";
  PublishFrom(*window, [&](TfrmHTML& wizard) {
    Ui::TfrmHTML* f = wizard.Form();
    EXPECT_EQ(f->pgcMain->currentWidget(), f->tbOpening);
    EXPECT_FALSE(f->btnFinish->isEnabled());
    EXPECT_FALSE(f->txtTemplateFileName->isVisible());
    // Next is refused until a new or existing template is chosen.
    Click(f->btnNext, "Please select either a new or existing template");
    Click(f->btnNewTemplate);
    Click(f->btnNext);
    ASSERT_EQ(f->pgcMain->currentWidget(), f->tbTemplate);
    EXPECT_EQ(f->txtHeader->text(), QDir::currentPath() + "/DHeader.inc");
    EXPECT_EQ(f->txtRecPerPage->text(), "25");
    Type(f->txtHeader, folder + "/DHeader.inc");
    Type(f->txtFooter, folder + "/DFooter.inc");
    // 0 records a page is refused; the message names -1 as the one-page value.
    Type(f->txtRecPerPage, "0");
    Click(f->btnNext, "The number of records per page must be at least 1 (or -1 for one page), not 0.");
    Type(f->txtRecPerPage, "2");
    Click(f->btnNext);
    ASSERT_EQ(f->pgcMain->currentWidget(), f->tbTableProp);
    // Leaving the template page writes the include files at the typed paths.
    EXPECT_TRUE(std::filesystem::exists(folder + "/DHeader.inc"));
    EXPECT_TRUE(std::filesystem::exists(folder + "/DFooter.inc"));
    Type(f->txtOddCols, "<td class=\"odd\"></td>");
    // Column markup without the placeholder is refused, and the column-properties tab is brought
    // forward.
    Click(f->btnNext, "You must have a ::DATA variable in columns property.");
    EXPECT_EQ(f->pgcTableProp->currentWidget(), f->tbColProp);
    // The lower-case "::data" is accepted, so the placeholder is matched regardless of case.
    Type(f->txtOddCols, "<td class=\"odd\"> ::data </td>");
    Click(f->btnNext);
    ASSERT_EQ(f->pgcMain->currentWidget(), f->tbTargetLoc);  // no images: their page is skipped
    Type(f->txtTargetLoc, folder);
    Type(f->txtFName, "../people_");
    // A prefix holding a path separator is refused.
    Click(f->btnNext, "The file name prefix \"../people_\" may not hold \"/\" or \"\\\": the pages are "
                      "written into the target folder only.");
    Type(f->txtFName, "people_");
    Click(f->btnNext);
    ASSERT_EQ(f->pgcMain->currentWidget(), f->tbSaveTemplate);
    Click(f->btnNext, "Please select an option before proceeding");
    Click(f->btnRunAndSave);
    EXPECT_TRUE(f->txtSaveTemplate->isVisible());
    Click(f->btnNext, "Must provide a name for the template file.");
    Type(f->txtSaveTemplate, het);
    Click(f->btnNext);
    ASSERT_EQ(f->pgcMain->currentWidget(), f->tbSummary);
    // ".het" is appended to the typed name.
    EXPECT_EQ(f->txtSaveTemplate->text().toStdString(), het + ".het");
    EXPECT_EQ(f->txtSummary->toPlainText().toStdString(),
              "--------------  Summary Information   -------------\n"
              "Header file: " + folder + "/DHeader.inc\n"
              "Footer file: " + folder + "/DFooter.inc\n"
              "Will display 2 records per page.\n"
              "Odd and even rows/columns will have different properties\n"
              "Target location: " + folder + "\n"
              "HTML file prefix: people_");
    EXPECT_TRUE(f->btnFinish->isEnabled());
    EXPECT_FALSE(f->btnNext->isEnabled());
    Click(f->btnFinish, "The query result is successfully published");
    EXPECT_FALSE(wizard.isVisible());
  });
  // The count stays at the one login made by OpenWindow.
  EXPECT_EQ(host.LoginCount(), 1);  // the run used the window's connection
  // The saved path is remembered and later offered for an existing template.
  EXPECT_EQ(ReadSetting("LastHET", ""), het + ".het");
  // 5 rows at 2 a page give 2, 2 and 1 rows, hence p1, p2 and pLast with the prefix. p1 holds the
  // ids and names of rows 1 and 2, with the markup escaped.
  const std::vector<std::string> pages{"people_p1.htm", "people_p2.htm", "people_pLast.htm"};
  ASSERT_EQ(PageFiles(folder), pages);
  htmltest::ExpectPagesValidAndLinked(folder);
  EXPECT_EQ(htmltest::CellValues(ReadFile(folder + "/people_p1.htm")),
            (std::vector<std::string>{"1", "Ada", "2", "&lt;b&gt;Bob&lt;/b&gt;"}));
  EXPECT_NE(ReadFile(folder + "/people_p2.htm").find("<td class=\"odd\"> Cy &amp; Di </td>"),
            std::string::npos);
  std::vector<std::string> published;
  // The pages are kept to compare with the two replays below.
  for (const std::string& page : pages) published.push_back(ReadFile(folder + "/" + page));

  // The saved template, replayed unattended, writes the same pages.
  for (const std::string& page : pages) std::filesystem::remove(folder + "/" + page);
  std::string errors;
  // Replays the saved template from the command line, with no window; a zero exit status is
  // expected.
  ASSERT_EQ(batchtest::RunSabrel({"-h" + het + ".het", "-a"}, errors), 0) << errors;
  for (std::size_t i = 0; i < pages.size(); ++i) EXPECT_EQ(ReadFile(folder + "/" + pages[i]), published[i]);

  // And from the wizard as an existing template, offered as the last one saved.
  for (const std::string& page : pages) std::filesystem::remove(folder + "/" + page);
  host.Clear();
  // With an existing template, Next goes straight to the summary with the loaded values. Back
  // returns to the opening page, not to the page before the summary.
  PublishFrom(*window, [&](TfrmHTML& wizard) {
    Ui::TfrmHTML* f = wizard.Form();
    Click(f->btnExistingTemplate);
    EXPECT_TRUE(f->txtTemplateFileName->isVisible());
    EXPECT_EQ(f->txtTemplateFileName->text().toStdString(), het + ".het");
    Click(f->btnNext);
    ASSERT_EQ(f->pgcMain->currentWidget(), f->tbSummary);
    EXPECT_EQ(f->txtRecPerPage->text(), "2");
    EXPECT_EQ(f->txtFName->text(), "people_");
    Click(f->btnBack);
    EXPECT_EQ(f->pgcMain->currentWidget(), f->tbOpening);
    Click(f->btnNext);
    Click(f->btnFinish, "The query result is successfully published");
  });
  for (std::size_t i = 0; i < pages.size(); ++i) EXPECT_EQ(ReadFile(folder + "/" + pages[i]), published[i]);
}

TEST_F(WebWizard, SaveOnlyWritesTheTemplateAndRunOnlyOnlyThePages) {
  TfrmWork* window = OpenWindow(dsn);
  window->Form()->txtQuery->setText("SELECT name FROM people");
  // Straight through the pages with the defaults but the places.
  const auto fillIn = [&](TfrmHTML& wizard, QAbstractButton* (*choice)(Ui::TfrmHTML*)) {
    Ui::TfrmHTML* f = wizard.Form();
    Click(f->btnNewTemplate);
    Click(f->btnNext);
    Type(f->txtHeader, "");  // the built-in header and footer
    Type(f->txtFooter, "");
    // One page disables both the records-per-page field and image linking.
    f->chkPages->click();  // one page
    EXPECT_FALSE(f->txtRecPerPage->isEnabled());
    EXPECT_FALSE(f->chkLinkImages->isEnabled());
    Click(f->btnNext);
    // With alternating properties off, all rows share one markup. The disabled odd-rows text has
    // no placeholder and is not checked.
    f->chkAltProp->click();
    EXPECT_EQ(f->lblEvenRows->text(), "Properties for ALL rows");
    EXPECT_FALSE(f->txtOddRows->isEnabled());
    Type(f->txtOddRows, "no placeholder: not used");
    Click(f->btnNext);
    Type(f->txtTargetLoc, folder);
    Click(f->btnNext);
    Click(choice(f));
    Type(f->txtSaveTemplate, folder + "/only.het");
    Click(f->btnNext);
    ASSERT_EQ(f->pgcMain->currentWidget(), f->tbSummary);
    EXPECT_NE(f->txtSummary->toPlainText().indexOf("Auto-generated HTML header will be used.\n"
                                                   "Auto-generated HTML footer will be used.\n"
                                                   "All the data will be exported to only one page.\n"
                                                   "Target location: "),
              -1);
    // Save only shows no box; the other choices report that the query result was published.
    Click(f->btnFinish, choice(f) == f->btnSaveOnly ? "" : "The query result is successfully published");
    EXPECT_FALSE(wizard.isVisible());
  };
  PublishFrom(*window, [&](TfrmHTML& wizard) { fillIn(wizard, [](Ui::TfrmHTML* f) -> QAbstractButton* { return f->btnSaveOnly; }); });
  EXPECT_TRUE(PageFiles(folder).empty());
  THTMLFmt saved;
  saved.setFileName(folder + "/only.het");
  ASSERT_TRUE(saved.readFromFile());
  // The one-page choice is saved as -1, and the odd-row markup is stored equal to the even-row
  // markup.
  EXPECT_EQ(saved.GetRowsPerPage(), -1);
  EXPECT_EQ(saved.Get(THTMLFmt::Field::OddRow), saved.Get(THTMLFmt::Field::EvenRow));
  EXPECT_EQ(saved.Get(THTMLFmt::Field::DataSource), dsn);
  EXPECT_EQ(saved.SelectText, "SELECT name FROM people");

  std::filesystem::remove(folder + "/only.het");
  PublishFrom(*window, [&](TfrmHTML& wizard) { fillIn(wizard, [](Ui::TfrmHTML* f) -> QAbstractButton* { return f->btnRunOnly; }); });
  // Run only writes the single page, and no template file.
  EXPECT_EQ(PageFiles(folder), std::vector<std::string>{"pLast.htm"});
  EXPECT_FALSE(std::filesystem::exists(folder + "/only.het"));
  htmltest::ExpectPagesValidAndLinked(folder);
}

TEST_F(WebWizard, AFailedRunIsReportedAndTheWizardStaysOpen) {
  TfrmWork* window = OpenWindow(dsn);
  window->Form()->txtQuery->setText("SELECT * FROM nowhere");
  PublishFrom(*window, [&](TfrmHTML& wizard) {
    Ui::TfrmHTML* f = wizard.Form();
    Click(f->btnNewTemplate);
    Click(f->btnNext);
    Type(f->txtHeader, "");
    Type(f->txtFooter, "");
    Click(f->btnNext);
    Click(f->btnNext);
    Type(f->txtTargetLoc, folder);
    Click(f->btnNext);
    Click(f->btnRunOnly);
    Click(f->btnNext);
    // The driver's error text appears in the box. The wizard stays open and its progress label is
    // hidden again.
    Click(f->btnFinish, "The query could not be executed: [SQLite]no such table: nowhere (1)");
    EXPECT_TRUE(wizard.isVisible());
    EXPECT_FALSE(f->lblProgress1->isVisible());
  });
  // A failed query leaves no page behind.
  EXPECT_TRUE(PageFiles(folder).empty());
}

TEST_F(WebWizard, ViewSqlEditsTheStatementOnOkAndKeepsItOnCancel) {
  // Runs once accepting the SQL editor and once cancelling it, each time with a new wizard.
  for (const bool ok : {true, false}) {
    TfrmHTML wizard;
    wizard.Prepare("SELECT name FROM people", nullptr);
    QTimer::singleShot(0, [&] {
      auto* editor = qobject_cast<TfrmSQL*>(QApplication::activeModalWidget());
      ASSERT_NE(editor, nullptr);
      EXPECT_EQ(editor->Form()->txtMain->toPlainText(), "SELECT name FROM people");
      editor->Form()->txtMain->setPlainText("SELECT id\nFROM people");
      (ok ? editor->Form()->btnOK : editor->Form()->btnCancel)->click();
    });
    QTest::mouseClick(wizard.Form()->btnViewSQL, Qt::LeftButton);
    // On OK, each "\n" becomes "\r\n" and a trailing "\r\n" is added. On Cancel, the statement
    // passed to Prepare is kept.
    EXPECT_EQ(wizard.SelectText, ok ? "SELECT id\r\nFROM people\r\n" : "SELECT name FROM people");
  }
}

}  // namespace
