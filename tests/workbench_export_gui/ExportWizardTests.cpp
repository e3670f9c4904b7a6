// The export wizard on real widgets and real drivers: a text file, a new table and an existing
// table with a rearranged mapping, a saved template replayed as an existing one, and the checks
// that keep the user on a page.
#include "ExportEndpoints.h"
#include "EditSQL.h"
#include "ExportWizard.h"
#include "ExpFmt.h"
#include "Glob.h"
#include "OdbcTestEnv.h"
#include "PgTestServer.h"
#include "ScriptedHost.h"
#include "Todbc.h"
#include "ui_EditSQL.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QTimer>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <memory>

namespace {

using exporttest::Endpoint;

bool Contains(const std::vector<std::string>& texts, const std::string& part) {
  for (const std::string& text : texts)
    if (text.find(part) != std::string::npos) return true;
  return false;
}

class ExportWizard : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    OpenSettingsKey(std::make_unique<QSettings>(dir.filePath("settings.ini"), QSettings::IniFormat));
    previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
  }
  void TearDown() override {
    QDir::setCurrent(previous);
    CloseSettingsKey();
  }
  std::string Path(const std::string& name) const { return dir.filePath(QString::fromStdString(name)).toStdString(); }

  // A wizard on `endpoint`'s connection, set up for `select`.
  TfrmExport& Open(const Endpoint& endpoint, const std::string& select) {
    // An earlier wizard's statement lives on the earlier connection, so it goes first.
    wizard.reset();
    db = std::make_unique<TDereviDB>(nullptr, endpoint.user, endpoint.password, endpoint.dsn, true);
    EXPECT_TRUE(db->Connected);
    wizard = std::make_unique<TfrmExport>();
    EXPECT_TRUE(wizard->Setup(select, *db));
    return *wizard;
  }
  // From the opening page through "New" to the option page.
  void StartNew() {
    wizard->btnNew->click();
    wizard->btnNext->click();
    ASSERT_EQ(wizard->CurrentPage(), TfrmExport::tbSelectOption);
  }
  // From the run page, with `runButton` down, through the summary to Finish.
  void RunFrom(QPushButton* runButton, const std::string& templateFile = {}) {
    ASSERT_EQ(wizard->CurrentPage(), TfrmExport::tbSaveTmp);
    runButton->click();
    wizard->txtSaveTemplate->setText(QString::fromStdString(templateFile));
    wizard->btnNext->click();
    ASSERT_EQ(wizard->CurrentPage(), TfrmExport::tbSummary);
    wizard->btnFinish->click();
  }

  QTemporaryDir dir;
  QString previous;
  ScriptedHost host;
  std::unique_ptr<TDereviDB> db;
  std::unique_ptr<TfrmExport> wizard;
};

TEST_F(ExportWizard, RunOnlyTextFileLeavesTheUsersOwnTemporaryNameAlone) {
  const Endpoint lite = exporttest::SqliteEndpoint();
  lite.Shell("create table t(id integer, name text); insert into t values (1, 'a'), (2, 'b,c');");
  std::ofstream(Path("fmtTemp.sxt")) << "the user's own file";
  TfrmExport& w = Open(lite, "SELECT id, name FROM t ORDER BY id");
  StartNew();
  w.rdbTextFile->click();
  w.btnNext->click();
  ASSERT_EQ(w.CurrentPage(), TfrmExport::tbTextFile);
  w.txtFileName->setText("out.txt");
  w.txtFileLocation->setText(dir.path());
  w.cmbFieldSeparator->setCurrentText(" , ");
  w.chkColumnTitles->setChecked(true);
  w.btnNext->click();
  RunFrom(w.btnRunOnly);
  EXPECT_NE(w.memSummary->toPlainText().toStdString().find("File Name: " + Path("out.txt")),
            std::string::npos);
  EXPECT_EQ(exporttest::ReadFile(Path("out.txt")), "id,name,\r\n1,a,\r\n2,\"b,c\",\r\n");
  EXPECT_EQ(exporttest::ReadFile(Path("fmtTemp.sxt")), "the user's own file");
  EXPECT_FALSE(std::filesystem::exists(Path("fmtTemp1.sxt")));
  EXPECT_TRUE(Contains(host.BoxTexts(), "Successfully exported 2"));
  EXPECT_EQ(w.btnCancel->text(), "Close");
  EXPECT_TRUE(w.btnCancel->isEnabled());
}

// A new table in the current database, saved and run, then the template replayed as an
// existing one.
class ExportWizardNewTable : public ExportWizard, public ::testing::WithParamInterface<exporttest::Engine> {};

TEST_P(ExportWizardNewTable, CreatesFillsSavesAndReplays) {
  Endpoint on;
  on.engine = GetParam();
  if (on.engine != exporttest::Engine::Sqlite) REQUIRE_SERVER(on.Server());
  const Endpoint e = exporttest::EndpointOn(on.engine);
  e.Shell("create table t(id integer, name varchar(20)); "
          "insert into t values (1, 'a'), (2, 'it''s, b'), (3, NULL);");
  TfrmExport& w = Open(e, "SELECT id, name FROM t ORDER BY id");
  StartNew();
  w.rdbNewCurrent->click();
  EXPECT_TRUE(w.txtTableName->isVisibleTo(&w));
  w.txtTableName->setText("copy1");
  w.btnNext->click();
  ASSERT_EQ(w.CurrentPage(), TfrmExport::tbInsertQuery);
  EXPECT_NE(w.CreateText.find("copy1"), std::string::npos);
  w.btnNext->click();
  ASSERT_EQ(w.CurrentPage(), TfrmExport::tbMapCols);
  EXPECT_EQ(w.grdMap->item(0, 0)->text().left(5), "id - ");
  EXPECT_EQ(w.grdMap->item(1, 1)->text().left(7), "name - ");
  w.btnNext->click();
  const std::string saved = Path("copy.sxt");
  RunFrom(w.btnRunAndSave, saved);
  EXPECT_EQ(e.Shell("select id, coalesce(name, '') from copy1 order by id"), "1|a\n2|it's, b\n3|\n");
  TExpFmt written(saved, '1');
  ASSERT_TRUE(written.ReadFromFile());
  EXPECT_EQ(written.GetTargetTable(), "copy1");

  TfrmExport& again = Open(e, "");
  again.btnExisting->click();
  again.cmbTemplate->setCurrentText(QString::fromStdString(saved));
  again.btnNext->click();
  ASSERT_EQ(again.CurrentPage(), TfrmExport::tbSummary);
  EXPECT_NE(again.memSummary->toPlainText().indexOf("Export based on pre-existing template."), -1);
  again.btnFinish->click();
  EXPECT_EQ(e.Shell("select count(*) from copy1"), "6\n");
  EXPECT_EQ(ReadSetting("MRFormat0", ""), saved);
  EXPECT_EQ(ReadSetting("LastFormat", ""), saved);
}

INSTANTIATE_TEST_SUITE_P(Drivers, ExportWizardNewTable,
                         ::testing::Values(exporttest::Engine::Sqlite, exporttest::Engine::Postgres,
                                           exporttest::Engine::Mariadb),
                         [](const auto& info) {
                           return info.param == exporttest::Engine::Sqlite     ? "Sqlite"
                                  : info.param == exporttest::Engine::Postgres ? "Postgres"
                                                                               : "Mariadb";
                         });

TEST_F(ExportWizard, ExistingTableWithTargetsMovedIntoPlaceAndOneColumnLeftOut) {
  const Endpoint lite = exporttest::SqliteEndpoint();
  lite.Shell("create table src(a integer, b text, c text); insert into src values (1, 'x', 'y');"
             "create table dst(c text, b text, a integer); create table other(z integer);");
  TfrmExport& w = Open(lite, "SELECT a, b, c FROM src");
  StartNew();
  w.rdbExistingCurrent->click();
  w.btnNext->click();
  ASSERT_EQ(w.CurrentPage(), TfrmExport::tbPickTable);
  ASSERT_EQ(w.lstTables->count(), 3);
  EXPECT_EQ(w.lstTables->item(0)->text(), "dst");
  w.btnNext->click();
  EXPECT_EQ(host.BoxTexts().back(), "Please select a target table.");
  w.lstTables->setCurrentRow(0);
  w.btnNext->click();
  ASSERT_EQ(w.CurrentPage(), TfrmExport::tbMapCols);
  // Targets c, b, a: c down twice, then b down once gives a, b, c.
  w.grdMap->setCurrentCell(0, 0);
  w.btnDown->click();
  EXPECT_EQ(host.BoxTexts().back(), "You can only move the fields in the target column");
  w.grdMap->setCurrentCell(0, 1);
  w.btnDown->click();
  w.btnDown->click();
  w.grdMap->setCurrentCell(0, 1);
  w.btnDown->click();
  EXPECT_EQ(w.grdMap->currentRow(), 1);
  w.grdMap->setCurrentCell(2, 0);
  w.grdMapDblClick();
  EXPECT_EQ(w.grdMap->item(2, 2)->text(), "N");
  EXPECT_TRUE(w.grdMap->item(2, 0)->font().strikeOut());
  w.grdMap->setCurrentCell(2, 1);
  w.btnUp->click();
  w.btnDown->click();
  EXPECT_EQ(w.grdMap->item(2, 2)->text(), "Y") << "moving a target resets every flag";
  w.grdMap->setCurrentCell(1, 0);
  w.grdMapDblClick();
  w.btnNext->click();
  RunFrom(w.btnRunOnly);
  EXPECT_EQ(w.InsertText, "insert into \"dst\" (\"a\", \"c\") values(?,?)");
  EXPECT_EQ(lite.Shell("select a, coalesce(b, 'null'), c from dst"), "1|null|y\n");
}

TEST_F(ExportWizard, ATargetTableWithADotInItsNameIsOneName) {
  const Endpoint lite = exporttest::SqliteEndpoint();
  lite.Shell("create table src(a integer); insert into src values (7); create table \"a.b\"(a integer);");
  TfrmExport& w = Open(lite, "SELECT a FROM src");
  StartNew();
  w.rdbExistingCurrent->click();
  w.btnNext->click();
  const QList<QListWidgetItem*> found = w.lstTables->findItems("a.b", Qt::MatchExactly);
  ASSERT_EQ(found.size(), 1);
  w.lstTables->setCurrentItem(found.front());
  w.btnNext->click();
  ASSERT_EQ(w.CurrentPage(), TfrmExport::tbMapCols);
  ASSERT_NE(w.grdMap->item(0, 1), nullptr);
  EXPECT_TRUE(w.grdMap->item(0, 1)->text().startsWith("a"));
  w.btnNext->click();
  RunFrom(w.btnRunOnly);
  EXPECT_EQ(w.InsertText, "insert into \"a.b\" (\"a\") values(?)");
  EXPECT_EQ(lite.Shell("select a from \"a.b\""), "7\n");
}

TEST_F(ExportWizard, ModifyQueryReplacesTheInsertAndItsSummary) {
  const Endpoint lite = exporttest::SqliteEndpoint();
  lite.Shell("create table src(a integer); create table dst(a integer);");
  TfrmExport& w = Open(lite, "SELECT a FROM src");
  StartNew();
  w.rdbExistingCurrent->click();
  w.btnNext->click();
  w.lstTables->setCurrentRow(0);
  w.btnNext->click();
  w.btnNext->click();
  w.btnRunOnly->click();
  w.btnNext->click();
  ASSERT_EQ(w.CurrentPage(), TfrmExport::tbSummary);
  ASSERT_TRUE(w.btnModifyQuery->isVisibleTo(&w));
  QTimer::singleShot(0, [] {
    auto* editor = qobject_cast<TfrmSQL*>(QApplication::activeModalWidget());
    ASSERT_NE(editor, nullptr);
    editor->Form()->txtMain->setPlainText("insert into dst (a) values(?)");
    editor->Form()->btnOK->click();
  });
  w.btnModifyQuery->click();
  EXPECT_EQ(w.InsertText, "insert into dst (a) values(?)\r\n");
  EXPECT_NE(w.memSummary->toPlainText().indexOf("insert into dst (a) values(?)"), -1);
}

TEST_F(ExportWizard, EachCheckKeepsTheUserOnThePage) {
  const Endpoint lite = exporttest::SqliteEndpoint();
  lite.Shell("create table t(id integer);");
  TfrmExport& w = Open(lite, "");
  w.btnNext->click();
  EXPECT_EQ(host.BoxTexts().back(), "Please select either a new or existing template");
  w.btnNew->click();
  EXPECT_FALSE(w.btnNew->isChecked());
  EXPECT_EQ(host.BoxTexts().back().substr(0, 52),
            "Before creating a new template, you must have a SELE");
  w.btnExisting->click();
  EXPECT_TRUE(w.cmbTemplate->isVisibleTo(&w));
  w.cmbTemplate->setCurrentText("  ");
  w.btnNext->click();
  EXPECT_EQ(host.BoxTexts().back(), "Please provide the template file name");
  w.cmbTemplate->setCurrentText(QString::fromStdString(Path("none.sxt")));
  w.btnNext->click();
  EXPECT_EQ(host.BoxTexts().back(), "Invalid path for template file name");
  EXPECT_EQ(w.CurrentPage(), TfrmExport::tbOpening);

  TfrmExport& d = Open(lite, "delete from t");
  host.QueueYesNo(false);
  d.btnNew->click();
  EXPECT_FALSE(d.btnNew->isChecked());
  EXPECT_EQ(host.Questions().size(), 1u);

  TfrmExport& s = Open(lite, "select id from t");
  StartNew();
  s.rdbNewCurrent->click();
  s.btnNext->click();
  EXPECT_EQ(host.BoxTexts().back(), "Please provide the table name");
  s.rdbTextFile->click();
  EXPECT_FALSE(s.txtTableName->isVisibleTo(&s));
  s.btnNext->click();
  s.btnNext->click();
  ASSERT_EQ(s.CurrentPage(), TfrmExport::tbSaveTmp);
  s.btnNext->click();
  EXPECT_EQ(host.BoxTexts().back(), "Please select an option before proceeding");
  s.btnRunAndSave->click();
  s.btnNext->click();
  EXPECT_EQ(host.BoxTexts().back(), "Please specify a name for template file");
  s.btnRunOnly->click();
  EXPECT_FALSE(s.btnRunAndSave->isChecked());
  s.btnNext->click();
  EXPECT_EQ(host.BoxTexts().back(), "Please provide the file name");
  s.txtFileName->setText("x.txt");
  s.cmbFieldSeparator->setCurrentText("   ");
  s.btnNext->click();
  EXPECT_EQ(host.BoxTexts().back(), "Please select the value for field separtor");
  EXPECT_EQ(s.CurrentPage(), TfrmExport::tbSaveTmp);
}

}  // namespace
