// The export wizard started from a query window's Export button: it exports the editor's text.
#include "ExportWizard.h"
#include "OdbcTestEnv.h"
#include "QueryWindowFixture.h"
#include "Todbc.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

class ExportFromQueryWindow : public QueryWindowFixture {};

TEST_F(ExportFromQueryWindow, TheEditorsSelectTextGoesToAFile) {
  // The data source's name carries the process id, so test processes running at the same time
  // register different names, each for its own temporary SQLite file.
  const std::string dsn = "export_window_" + std::to_string(::getpid());
  testenv::addSqliteDsn(dsn, testenv::newTempPath(".db"));
  {
    TDereviDB db("sabrel", "", dsn, "");
    ASSERT_TRUE(db.Connected);
    ASSERT_TRUE(db.ExecDerevi("CREATE TABLE people(id INTEGER, name TEXT)"));
    ASSERT_TRUE(db.ExecDerevi("INSERT INTO people VALUES (1, 'Ada'), (2, 'Bob')"));
  }
  TfrmWork* window = OpenWindow(dsn);
  ASSERT_TRUE(window->IsConnected());
  window->Form()->txtQuery->setText("SELECT id, name FROM people ORDER BY id");
  const std::string folder = testenv::newTempPath("-export");
  std::filesystem::create_directory(folder);
  bool driven = false;
  // The Export button opens the wizard modally and the click returns only once it closes, so the
  // wizard is driven from a zero-delay timer that fires inside its modal loop; `driven` shows
  // afterwards that this callback really ran.
  QTimer::singleShot(0, [&] {
    auto* wizard = qobject_cast<TfrmExport*>(QApplication::activeModalWidget());
    ASSERT_NE(wizard, nullptr);
    driven = true;
    wizard->btnNew->click();
    wizard->btnNext->click();
    wizard->rdbTextFile->click();
    wizard->btnNext->click();
    wizard->txtFileName->setText("people.txt");
    wizard->txtFileLocation->setText(QString::fromStdString(folder));
    wizard->btnNext->click();
    wizard->btnRunOnly->click();
    wizard->btnNext->click();
    wizard->btnFinish->click();
    // reject ends the modal loop once Finish has written the file, which lets the mouse click
    // below return.
    wizard->reject();
  });
  QTest::mouseClick(window->Form()->btnExport, Qt::LeftButton);
  EXPECT_TRUE(driven);
  std::ifstream file(folder + "/people.txt", std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  // No column titles were asked for; every field, the last one too, is followed by a tab, and each
  // row ends in CR LF.
  EXPECT_EQ(text.str(), "1\tAda\t\r\n2\tBob\t\r\n");
}

}  // namespace
