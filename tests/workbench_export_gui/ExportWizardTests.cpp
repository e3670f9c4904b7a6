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
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

using exporttest::Endpoint;

// True as soon as any text holds `part` anywhere in it; an empty list gives false.
bool Contains(const std::vector<std::string>& texts, const std::string& part) {
  for (const std::string& text : texts)
    if (text.find(part) != std::string::npos) return true;
  return false;
}

class ExportWizard : public ::testing::Test {
 protected:
  // Settings go to an ini file in the temporary folder and the working directory moves there, so
  // the files the wizard writes under relative names (fmtTemp.err, fmtTemp.sxt) land in `dir`,
  // where Path finds them; TearDown puts both back.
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
  template <class Wizard = TfrmExport>
  Wizard& Open(const Endpoint& endpoint, const std::string& select,
               const std::string& password = {}) {
    // An earlier wizard's statement lives on the earlier connection, so it goes first.
    wizard.reset();
    // A non-empty `password` replaces the endpoint's own, which lets a test connect with a
    // password of its choosing.
    db = std::make_unique<TDereviDB>(nullptr, endpoint.user, password.empty() ? endpoint.password : password,
                                     endpoint.dsn, true);
    EXPECT_TRUE(db->Connected);
    // The wizard is kept as a Wizard pointer so the caller gets the derived type back, while
    // `wizard` owns it; Setup is expected to succeed even for an empty statement, as a replayed
    // template needs none.
    auto* made = new Wizard;
    wizard.reset(made);
    EXPECT_TRUE(wizard->Setup(select, *db));
    return *made;
  }
  // From the option page to the summary of a transfer into the existing table `table`, with
  // `runButton` down.
  void ToTransferSummary(const std::string& table, QPushButton* runButton,
                         const std::string& templateFile = {}) {
    // The table must match exactly one list item by its whole text; a failed ASSERT here ends only
    // this helper, not the test that called it.
    wizard->rdbExistingCurrent->click();
    wizard->btnNext->click();
    const auto found = wizard->lstTables->findItems(QString::fromStdString(table), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    wizard->lstTables->setCurrentItem(found.front());
    wizard->btnNext->click();
    ASSERT_EQ(wizard->CurrentPage(), TfrmExport::tbMapCols);
    // The proposed mapping is taken unchanged.
    wizard->btnNext->click();
    runButton->click();
    // An empty `templateFile` suits Run Only; Run and Save refuses to go on without a name, as
    // EachCheckKeepsTheUserOnThePage shows.
    wizard->txtSaveTemplate->setText(QString::fromStdString(templateFile));
    wizard->btnNext->click();
    ASSERT_EQ(wizard->CurrentPage(), TfrmExport::tbSummary);
  }
  // Modify Query, with the edit-SQL dialog answering `statement`.
  void ModifyQuery(const std::string& statement) {
    // The edit-SQL dialog is modal, so a zero-delay timer sets its text and presses OK from inside
    // its loop; `statement` is captured by value for that later call.
    QTimer::singleShot(0, [statement] {
      auto* editor = qobject_cast<TfrmSQL*>(QApplication::activeModalWidget());
      ASSERT_NE(editor, nullptr);
      editor->Form()->txtMain->setPlainText(QString::fromStdString(statement));
      editor->Form()->btnOK->click();
    });
    wizard->btnModifyQuery->click();
  }
  // From the opening page through "New" to the option page.
  void StartNew() {
    // New accepts only when the wizard was set up with a SELECT; otherwise it shows a box and
    // stays unchecked.
    wizard->btnNew->click();
    wizard->btnNext->click();
    ASSERT_EQ(wizard->CurrentPage(), TfrmExport::tbSelectOption);
  }
  // From the run page, with `runButton` down, through the summary to Finish.
  void RunFrom(QPushButton* runButton, const std::string& templateFile = {}) {
    // Callers reach this point from the page that follows the text-file page or the mapping page.
    ASSERT_EQ(wizard->CurrentPage(), TfrmExport::tbSaveTmp);
    runButton->click();
    wizard->txtSaveTemplate->setText(QString::fromStdString(templateFile));
    wizard->btnNext->click();
    ASSERT_EQ(wizard->CurrentPage(), TfrmExport::tbSummary);
    wizard->btnFinish->click();
  }

  QTemporaryDir dir;
  QString previous;
  // Tests read the boxes and questions the wizard raised through it, and queue its answers to
  // yes/no questions and login prompts.
  ScriptedHost host;
  std::unique_ptr<TDereviDB> db;
  // Declared after `db`, so on teardown the wizard and its statement go before the connection they
  // use.
  std::unique_ptr<TfrmExport> wizard;
};

TEST_F(ExportWizard, RunOnlyTextFileLeavesTheUsersOwnTemporaryNameAlone) {
  const Endpoint lite = exporttest::SqliteEndpoint();
  lite.Shell("create table t(id integer, name text); insert into t values (1, 'a'), (2, 'b,c');");
  // A file that already carries the name fmtTemp.sxt in the working directory: Run Only must
  // neither overwrite it nor move on to fmtTemp1.sxt.
  std::ofstream(Path("fmtTemp.sxt")) << "the user's own file";
  TfrmExport& w = Open(lite, "SELECT id, name FROM t ORDER BY id");
  StartNew();
  w.rdbTextFile->click();
  w.btnNext->click();
  ASSERT_EQ(w.CurrentPage(), TfrmExport::tbTextFile);
  w.txtFileName->setText("out.txt");
  w.txtFileLocation->setText(dir.path());
  // The separator is typed with blanks around it, and the output uses the bare comma; the value
  // "b,c" holds the separator, so it is written in quotes.
  w.cmbFieldSeparator->setCurrentText(" , ");
  w.chkColumnTitles->setChecked(true);
  w.btnNext->click();
  RunFrom(w.btnRunOnly);
  EXPECT_NE(w.memSummary->toPlainText().toStdString().find("File Name: " + Path("out.txt")),
            std::string::npos);
  EXPECT_EQ(exporttest::ReadFile(Path("out.txt")), "id,name,\r\n1,a,\r\n2,\"b,c\",\r\n");
  EXPECT_EQ(exporttest::ReadFile(Path("fmtTemp.sxt")), "the user's own file");
  EXPECT_FALSE(std::filesystem::exists(Path("fmtTemp1.sxt")));
  EXPECT_TRUE(Contains(host.BoxTexts(), "Successfully exported 2"))
      << host.BoxTexts().back() << exporttest::ReadFile(Path("modified.err"));
  // Once the run is over, Cancel reads Close and stays enabled.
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
  // Row 2 holds a doubled quote and a comma, and row 3 holds a NULL, which is read back as an
  // empty string through coalesce.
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
  // Each cell starts with the column name followed by " - "; only that prefix is checked, in the
  // source column for row 0 and in the target column for row 1.
  EXPECT_EQ(w.grdMap->item(0, 0)->text().left(5), "id - ");
  EXPECT_EQ(w.grdMap->item(1, 1)->text().left(7), "name - ");
  w.btnNext->click();
  const std::string saved = Path("copy.sxt");
  RunFrom(w.btnRunAndSave, saved);
  EXPECT_EQ(e.Shell("select id, coalesce(name, '') from copy1 order by id"), "1|a\n2|it's, b\n3|\n");
  TExpFmt written(saved, '1');
  ASSERT_TRUE(written.ReadFromFile());
  EXPECT_EQ(written.GetTargetTable(), "copy1");

  // A replay from a saved template needs no statement; Open drops the first wizard before it
  // connects again.
  TfrmExport& again = Open(e, "");
  again.btnExisting->click();
  again.cmbTemplate->setCurrentText(QString::fromStdString(saved));
  again.btnNext->click();
  ASSERT_EQ(again.CurrentPage(), TfrmExport::tbSummary);
  EXPECT_NE(again.memSummary->toPlainText().indexOf("Export based on pre-existing template."), -1);
  again.btnFinish->click();
  // The replay inserts the same three rows again: 3 + 3 gives 6.
  EXPECT_EQ(e.Shell("select count(*) from copy1"), "6\n");
  // The replayed template heads the list of recent templates and is stored as the last one used.
  EXPECT_EQ(ReadSetting("MRFormat0", ""), saved);
  EXPECT_EQ(ReadSetting("LastFormat", ""), saved);
}

INSTANTIATE_TEST_SUITE_P(Drivers, ExportWizardNewTable,
                         ::testing::Values(exporttest::Engine::Sqlite, exporttest::Engine::Postgres,
                                           exporttest::Engine::Mariadb),
                         [](const auto& info) {
                           // These names become the suffixes of the test names, as in
                           // CreatesFillsSavesAndReplays/Postgres.
                           return info.param == exporttest::Engine::Sqlite     ? "Sqlite"
                                  : info.param == exporttest::Engine::Postgres ? "Postgres"
                                                                               : "Mariadb";
                         });

TEST_F(ExportWizard, ExistingTableWithTargetsMovedIntoPlaceAndOneColumnLeftOut) {
  const Endpoint lite = exporttest::SqliteEndpoint();
  // dst holds the source's columns in reverse order, and `other` is there so the list has more
  // than one table to choose from.
  lite.Shell("create table src(a integer, b text, c text); insert into src values (1, 'x', 'y');"
             "create table dst(c text, b text, a integer); create table other(z integer);");
  TfrmExport& w = Open(lite, "SELECT a, b, c FROM src");
  StartNew();
  w.rdbExistingCurrent->click();
  w.btnNext->click();
  ASSERT_EQ(w.CurrentPage(), TfrmExport::tbPickTable);
  ASSERT_EQ(w.lstTables->count(), 3);
  EXPECT_EQ(w.lstTables->item(0)->text(), "dst");
  // With no table chosen, Next shows a box and stays on the page.
  w.btnNext->click();
  EXPECT_EQ(host.BoxTexts().back(), "Please select a target table.");
  w.lstTables->setCurrentRow(0);
  w.btnNext->click();
  ASSERT_EQ(w.CurrentPage(), TfrmExport::tbMapCols);
  // Targets c, b, a: c down twice, then b down once gives a, b, c.
  w.grdMap->setCurrentCell(0, 0);
  // Column 0 holds the source fields, which cannot move; the attempt only shows a box.
  w.btnDown->click();
  EXPECT_EQ(host.BoxTexts().back(), "You can only move the fields in the target column");
  w.grdMap->setCurrentCell(0, 1);
  w.btnDown->click();
  w.btnDown->click();
  w.grdMap->setCurrentCell(0, 1);
  w.btnDown->click();
  // The current cell follows the moved field, so b now sits in row 1.
  EXPECT_EQ(w.grdMap->currentRow(), 1);
  // A double click on a source cell leaves that row out: its flag in column 2 reads N and its
  // source text is struck through.
  w.grdMap->setCurrentCell(2, 0);
  w.grdMapDblClick();
  EXPECT_EQ(w.grdMap->item(2, 2)->text(), "N");
  EXPECT_TRUE(w.grdMap->item(2, 0)->font().strikeOut());
  w.grdMap->setCurrentCell(2, 1);
  w.btnUp->click();
  w.btnDown->click();
  EXPECT_EQ(w.grdMap->item(2, 2)->text(), "Y") << "moving a target resets every flag";
  // Row 1, which maps b to b, is left out, so the insert names only a and c, and dst's b stays
  // NULL.
  w.grdMap->setCurrentCell(1, 0);
  w.grdMapDblClick();
  w.btnNext->click();
  RunFrom(w.btnRunOnly);
  // The insert names the included target columns in the grid's order, each one quoted, with one
  // marker for each.
  EXPECT_EQ(w.InsertText, "insert into \"dst\" (\"a\", \"c\") values(?,?)");
  EXPECT_EQ(lite.Shell("select a, coalesce(b, 'null'), c from dst"), "1|null|y\n");
}

TEST_F(ExportWizard, ATargetTableWithADotInItsNameIsOneName) {
  const Endpoint lite = exporttest::SqliteEndpoint();
  // The table's name holds a dot; the list, the mapping and the insert must treat it as a single
  // name, not as a schema and a table.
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
  // The mapping page is passed unchanged.
  w.btnNext->click();
  w.btnRunOnly->click();
  w.btnNext->click();
  ASSERT_EQ(w.CurrentPage(), TfrmExport::tbSummary);
  ASSERT_TRUE(w.btnModifyQuery->isVisibleTo(&w));
  ModifyQuery("insert into dst (a) values(?)");
  // The edited statement is stored with CR LF appended, and the summary shows it.
  EXPECT_EQ(w.InsertText, "insert into dst (a) values(?)\r\n");
  EXPECT_NE(w.memSummary->toPlainText().indexOf("insert into dst (a) values(?)"), -1);
}

TEST_F(ExportWizard, EachCheckKeepsTheUserOnThePage) {
  const Endpoint lite = exporttest::SqliteEndpoint();
  lite.Shell("create table t(id integer);");
  // With no statement at all, New is refused, and Next with neither New nor Existing chosen gives
  // a box.
  TfrmExport& w = Open(lite, "");
  w.btnNext->click();
  EXPECT_EQ(host.BoxTexts().back(), "Please select either a new or existing template");
  w.btnNew->click();
  EXPECT_FALSE(w.btnNew->isChecked());
  // Only the first 52 characters of the message are compared.
  EXPECT_EQ(host.BoxTexts().back().substr(0, 52),
            "Before creating a new template, you must have a SELE");
  w.btnExisting->click();
  EXPECT_TRUE(w.cmbTemplate->isVisibleTo(&w));
  // A name made only of blanks counts as no name.
  w.cmbTemplate->setCurrentText("  ");
  w.btnNext->click();
  EXPECT_EQ(host.BoxTexts().back(), "Please provide the template file name");
  // A path that leads to no file is refused, and the wizard stays on the opening page.
  w.cmbTemplate->setCurrentText(QString::fromStdString(Path("none.sxt")));
  w.btnNext->click();
  EXPECT_EQ(host.BoxTexts().back(), "Invalid path for template file name");
  EXPECT_EQ(w.CurrentPage(), TfrmExport::tbOpening);

  // With a statement that is not a SELECT, New asks a yes/no question; the queued "no" leaves New
  // unchecked after exactly one question.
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
  // Choosing a text file hides the table name box.
  s.rdbTextFile->click();
  EXPECT_FALSE(s.txtTableName->isVisibleTo(&s));
  s.btnNext->click();
  // The text-file page lets Next through with no file name; its checks run only when the user
  // leaves the run page, which is why the file-name and separator boxes below come from that page.
  s.btnNext->click();
  ASSERT_EQ(s.CurrentPage(), TfrmExport::tbSaveTmp);
  s.btnNext->click();
  EXPECT_EQ(host.BoxTexts().back(), "Please select an option before proceeding");
  s.btnRunAndSave->click();
  s.btnNext->click();
  EXPECT_EQ(host.BoxTexts().back(), "Please specify a name for template file");
  // Run Only and Run and Save exclude each other, so this choice clears the other one.
  s.btnRunOnly->click();
  EXPECT_FALSE(s.btnRunAndSave->isChecked());
  s.btnNext->click();
  EXPECT_EQ(host.BoxTexts().back(), "Please provide the file name");
  s.txtFileName->setText("x.txt");
  // A separator made only of blanks counts as none, and the wizard stays on the run page.
  s.cmbFieldSeparator->setCurrentText("   ");
  s.btnNext->click();
  EXPECT_EQ(host.BoxTexts().back(), "Please select the value for field separtor");
  EXPECT_EQ(s.CurrentPage(), TfrmExport::tbSaveTmp);
}

// The statement edited on the summary is the one that runs and the one the template keeps; one
// whose markers do not fit the mapping is refused before the run.
TEST_F(ExportWizard, ModifiedInsertRunsAndIsSaved) {
  const Endpoint lite = exporttest::SqliteEndpoint();
  lite.Shell("create table src(a integer, b text); insert into src values (1, 'x'), (2, 'y');"
             "create table dst(a integer, b text); create table src_mod(a integer, b text);");
  TfrmExport& w = Open(lite, "SELECT a, b FROM src ORDER BY a");
  StartNew();
  const std::string saved = Path("modified.sxt");
  // The summary is reached with Run and Save and a template name, so the edit below is checked
  // against both the run and the saved template.
  ToTransferSummary("dst", w.btnRunAndSave, saved);
  ModifyQuery("insert into src_mod (a, b) values(?, ?)");
  // A statement whose markers fit the two mapped columns raises no box.
  EXPECT_TRUE(host.BoxTexts().empty());
  w.btnFinish->click();
  EXPECT_EQ(lite.Shell("select a, b from src_mod order by a"), "1|x\n2|y\n");
  // The rows went to src_mod as the edited statement says, so dst, the table that was chosen,
  // stays empty.
  EXPECT_EQ(lite.Shell("select count(*) from dst"), "0\n");
  TExpFmt written(saved, '1');
  ASSERT_TRUE(written.ReadFromFile());
  // The template keeps the edited text exactly as it was stored, CR LF included.
  EXPECT_EQ(written.GetTargetSQL(), "insert into src_mod (a, b) values(?, ?)\r\n");
  EXPECT_TRUE(Contains(host.BoxTexts(), "Successfully exported 2"))
      << host.BoxTexts().back() << exporttest::ReadFile(Path("modified.err"));

  TfrmExport& again = Open(lite, "SELECT a, b FROM src ORDER BY a");
  StartNew();
  ToTransferSummary("dst", again.btnRunOnly);
  // Three markers for two included columns: the edit shows a box, Finish shows the same box again,
  // writes nothing and stays on the summary.
  ModifyQuery("insert into dst (a, b) values(?, ?, ?)");
  const std::string problem = "The INSERT statement has 3 parameter markers (?), but the mapping "
                              "includes 2 columns: each included column needs one marker, in the "
                              "mapping's order.";
  EXPECT_EQ(host.BoxTexts().back(), problem);
  const std::size_t before = host.BoxTexts().size();
  again.btnFinish->click();
  ASSERT_EQ(host.BoxTexts().size(), before + 1);
  EXPECT_EQ(host.BoxTexts().back(), problem);
  EXPECT_EQ(lite.Shell("select count(*) from dst"), "0\n");
  EXPECT_EQ(again.CurrentPage(), TfrmExport::tbSummary);
}

// Every failure of Finish names its cause in a box.
TEST_F(ExportWizard, FinishSaysWhyATemplateCannotBeWritten) {
  const Endpoint lite = exporttest::SqliteEndpoint();
  lite.Shell("create table src(a integer); create table dst(a integer);");
  TfrmExport& w = Open(lite, "SELECT a FROM src");
  StartNew();
  // The folder does not exist, so Save Only fails at Finish with the system's message and the
  // wizard stays on the summary.
  const std::string missing = Path("no-such-folder/t.sxt");
  ToTransferSummary("dst", w.btnSaveOnly, missing);
  w.btnFinish->click();
  ASSERT_FALSE(host.BoxTexts().empty());
  EXPECT_EQ(host.BoxTexts().back(),
            "Could not write the template file " + missing + ": No such file or directory.");
  EXPECT_EQ(w.CurrentPage(), TfrmExport::tbSummary);

  // The SQLite driver takes any password; this one is longer than a template keeps.
  TfrmExport& p = Open(lite, "SELECT a FROM src", std::string(60, 'p'));
  StartNew();
  ToTransferSummary("dst", p.btnSaveOnly, Path("p.sxt"));
  const std::size_t before = host.BoxTexts().size();
  p.btnFinish->click();
  ASSERT_EQ(host.BoxTexts().size(), before + 1);
  EXPECT_EQ(host.BoxTexts().back(), "The password of this connection is too long to be kept in a template.");
  EXPECT_FALSE(std::filesystem::exists(Path("p.sxt")));
}

// A new table's name is created, looked up and saved without the blanks typed around it.
TEST_F(ExportWizard, ANewTableNameWithBlanksAroundItIsOneName) {
  const Endpoint lite = exporttest::SqliteEndpoint();
  lite.Shell("create table t(id integer, name text); insert into t values (1, 'a');");
  TfrmExport& w = Open(lite, "SELECT id, name FROM t");
  StartNew();
  w.rdbNewCurrent->click();
  w.txtTableName->setText("  spaced  ");
  w.btnNext->click();
  ASSERT_EQ(w.CurrentPage(), TfrmExport::tbInsertQuery);
  // rfind with position 0 tests for a prefix: the statement begins with the trimmed name.
  EXPECT_EQ(w.CreateText.rfind("create table spaced (", 0), 0u) << w.CreateText;
  w.btnNext->click();
  ASSERT_EQ(w.CurrentPage(), TfrmExport::tbMapCols);
  EXPECT_EQ(w.grdMap->item(0, 1)->text().left(5), "id - ");
  EXPECT_EQ(w.grdMap->item(1, 1)->text().left(7), "name - ");
  w.btnNext->click();
  RunFrom(w.btnRunOnly);
  EXPECT_EQ(lite.Shell("select id, name from spaced"), "1|a\n");
}

// A new table in another database whose login keeps auto commit off: the table is committed
// before the transfer's own connections look for it, the summary says what was chosen, and no
// session of the target stays in a transaction.
TEST_F(ExportWizard, ANewTableInAnotherDatabaseWithoutAutoCommitIsThereForTheTransfer) {
  REQUIRE_PG();
  const Endpoint lite = exporttest::SqliteEndpoint();
  lite.Shell("create table people(id integer, name varchar(20)); insert into people values (1, 'a'), (2, 'b');");
  const Endpoint pg = exporttest::PostgresEndpoint();
  TfrmExport& w = Open(lite, "SELECT id, name FROM people ORDER BY id");
  StartNew();
  // "Another database" makes Next ask for a login; the queued request answers it with the
  // PostgreSQL endpoint and auto commit turned off.
  w.rdbNewOther->click();
  // The name holds a blank, so on PostgreSQL it must be quoted, as in the check below.
  w.txtTableName->setText("people copy");
  LoginRequest login;
  login.dsn = pg.dsn;
  login.uid = pg.user;
  login.pwd = pg.password;
  login.autoCommit = false;
  host.QueueLogin(login);
  w.btnNext->click();
  ASSERT_EQ(w.CurrentPage(), TfrmExport::tbInsertQuery);
  w.btnNext->click();
  ASSERT_EQ(w.CurrentPage(), TfrmExport::tbMapCols);
  w.btnNext->click();
  w.btnRunOnly->click();
  w.btnNext->click();
  ASSERT_EQ(w.CurrentPage(), TfrmExport::tbSummary);
  // value(1) gives the summary's second line, or an empty string when there is none.
  EXPECT_EQ(w.memSummary->toPlainText().split('\n').value(1), "Export to: New table in another database.");
  w.btnFinish->click();
  EXPECT_TRUE(Contains(host.BoxTexts(), "Successfully exported 2"))
      << host.BoxTexts().back() << exporttest::ReadFile(Path("fmtTemp.err"));
  EXPECT_EQ(pg.Shell("select id, name from \"people copy\" order by id"), "1|a\n2|b\n");
  // Counts this database's sessions left idle in a transaction, the aborted ones too, through the
  // prefix match; none may remain after the run.
  EXPECT_EQ(pg.Shell("select count(*) from pg_stat_activity where datname = current_database() and "
                     "state like 'idle in transaction%'"),
            "0\n");
}

// The mapping grid shows every name and type whole, and the progress label ends on the outcome.
TEST_F(ExportWizard, TheMappingShowsWholeNamesAndTheProgressEndsOnTheOutcome) {
  const Endpoint lite = exporttest::SqliteEndpoint();
  lite.Shell("create table src(a_rather_long_column_name varchar(200)); insert into src values ('x');"
             "create table dst(a_rather_long_column_name varchar(200));");
  TfrmExport& w = Open(lite, "SELECT a_rather_long_column_name FROM src");
  StartNew();
  w.rdbExistingCurrent->click();
  w.btnNext->click();
  w.lstTables->setCurrentItem(w.lstTables->findItems("dst", Qt::MatchExactly).value(0));
  w.btnNext->click();
  ASSERT_EQ(w.CurrentPage(), TfrmExport::tbMapCols);
  // Only a window that is shown and exposed has real column widths and a real viewport.
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  // Both columns lie in the grid's view: the wizard widens for them.
  for (int column = 0; column < 2; ++column) {
    const QString text = w.grdMap->item(0, column)->text();
    // Each column is wider than the pixel width of its text and lies entirely inside the visible
    // part of the grid.
    EXPECT_GT(w.grdMap->columnWidth(column), w.grdMap->fontMetrics().horizontalAdvance(text)) << text.toStdString();
    EXPECT_GE(w.grdMap->columnViewportPosition(column), 0);
    EXPECT_LE(w.grdMap->columnViewportPosition(column) + w.grdMap->columnWidth(column), w.grdMap->viewport()->width())
        << text.toStdString();
  }
  w.btnNext->click();
  RunFrom(w.btnRunOnly);
  EXPECT_TRUE(w.lblProgress2->text().startsWith("Successfully exported 1")) << w.lblProgress2->text().toStdString();
}

// A failed run names its log with the full path.
TEST_F(ExportWizard, AFailedRunNamesItsLogFile) {
  const Endpoint lite = exporttest::SqliteEndpoint();
  // The second source row is NULL, and dst refuses it with NOT NULL, so the run fails.
  lite.Shell("create table src(a integer); insert into src values (1), (NULL);"
             "create table dst(a integer not null);");
  TfrmExport& w = Open(lite, "SELECT a FROM src");
  StartNew();
  ToTransferSummary("dst", w.btnRunOnly);
  w.btnFinish->click();
  ASSERT_FALSE(host.BoxTexts().empty());
  // Path gives the full path in the temporary folder, the wizard's working directory.
  EXPECT_EQ(host.BoxTexts().back(),
            "An error occurred in export. Please refer to the file " + Path("fmtTemp.err") + " for details.");
  EXPECT_TRUE(std::filesystem::exists(Path("fmtTemp.err")));
}

// The wizard whose navigation a run's progress messages look at; from `cancelAtRow` on, the user
// clicks Cancel at the next progress message.
class WatchedWizard : public TfrmExport {
 public:
  // Progress messages arrive with wParam 1 and a C string in lParam that ends in a row number
  // after its last blank; each one records whether Back, Next or Finish and whether Cancel were
  // enabled. Once that number reaches cancelAtRow, Cancel is clicked one time and cancelAtRow goes
  // back to -1; every message then goes on to the wizard's own handler.
  std::intptr_t HandleMessage(int message, std::intptr_t wParam, std::intptr_t lParam) override {
    if (wParam == 1) {
      navigableDuringRun.push_back(btnBack->isEnabled() || btnNext->isEnabled() || btnFinish->isEnabled());
      cancelableDuringRun.push_back(btnCancel->isEnabled());
      const std::string progress = reinterpret_cast<const char*>(lParam);
      if (cancelAtRow >= 0 && std::stol(progress.substr(progress.rfind(' ') + 1)) >= cancelAtRow) {
        cancelAtRow = -1;
        QTest::mouseClick(btnCancel, Qt::LeftButton);
      }
    }
    return TfrmExport::HandleMessage(message, wParam, lParam);
  }
  std::vector<bool> navigableDuringRun;
  std::vector<bool> cancelableDuringRun;
  long cancelAtRow = -1;
};

TEST_F(ExportWizard, NavigationWaitsForTheRunAndCancelStaysAtHand) {
  const Endpoint lite = exporttest::SqliteEndpoint();
  lite.Shell("create table src(a integer); create table dst(a integer);"
             "insert into src values (1), (2), (3);");
  auto& w = Open<WatchedWizard>(lite, "SELECT a FROM src");
  StartNew();
  ToTransferSummary("dst", w.btnRunOnly);
  w.btnFinish->click();
  // Three rows produced a single progress message; while it was shown no navigation button was
  // enabled and Cancel was.
  EXPECT_EQ(w.navigableDuringRun, std::vector<bool>{false});
  EXPECT_EQ(w.cancelableDuringRun, std::vector<bool>{true});
  EXPECT_EQ(lite.Shell("select count(*) from dst"), "3\n");
  // After the run, Back and Cancel are enabled again.
  EXPECT_TRUE(w.btnBack->isEnabled());
  EXPECT_TRUE(w.btnCancel->isEnabled());
}

// Cancel during a long run stops it at the next row, on every engine and for both kinds of run:
// the rows before stay written, the log and the progress label say where it stopped and that the
// user stopped it, no error box comes, and the wizard stays open until Cancel is clicked again.
class ExportWizardCancel
    : public ExportWizard,
      public ::testing::WithParamInterface<std::tuple<exporttest::Engine, bool>> {};

TEST_P(ExportWizardCancel, StopsTheRunAtTheNextRowAndLogsWhere) {
  // Each row a transaction of its own on SQLite: a few thousand are a long run there.
  constexpr long kSourceRows = 3000;
  constexpr long kCancelAt = 300;
  const auto [engine, toTextFile] = GetParam();
  Endpoint on;
  on.engine = engine;
  if (engine != exporttest::Engine::Sqlite) REQUIRE_SERVER(on.Server());
  const Endpoint e = exporttest::EndpointOn(engine);
  // `d` holds 0 to 9, and four copies joined with a.x < 3 give 3 × 10 × 10 × 10 = 3000 distinct
  // values from 0 to 2999, which is kSourceRows.
  e.Shell("create table d(x integer); insert into d values (0), (1), (2), (3), (4), (5), (6), (7), (8), (9);"
          "create table src(a integer); create table dst(a integer);"
          "insert into src select a.x * 1000 + b.x * 100 + c.x * 10 + f.x from d a, d b, d c, d f "
          "where a.x < 3;");
  auto& w = Open<WatchedWizard>(e, "SELECT a FROM src ORDER BY a");
  // Cancel is clicked at the first progress message that reports row 300 or later.
  w.cancelAtRow = kCancelAt;
  // The wizard is shown so that the checks on isVisible at the end mean something.
  w.show();
  StartNew();
  if (toTextFile) {
    w.rdbTextFile->click();
    w.btnNext->click();
    w.txtFileName->setText("out.txt");
    w.txtFileLocation->setText(dir.path());
    w.btnNext->click();
    RunFrom(w.btnRunOnly);
  } else {
    // Pick supplies the table's name as each engine's list shows it; PostgreSQL's list qualifies
    // it with its schema.
    ToTransferSummary(e.Pick("dst", "public.dst", "dst"), w.btnRunOnly);
    w.btnFinish->click();
  }
  const std::string text = toTextFile ? exporttest::ReadFile(Path("out.txt")) : std::string();
  // No column titles were chosen, so the file has one line per row written; a table gives its
  // count(*).
  const long written = toTextFile ? long(std::count(text.begin(), text.end(), '\n'))
                                  : std::stol(e.Shell("select count(*) from dst"));
  // The stop falls after row 300 and before the end: progress messages do not come on every row.
  EXPECT_GT(written, kCancelAt);
  EXPECT_LT(written, kSourceRows);
  // For example, 350 rows written gives "Stopped by the user at row 351; the 350 rows before it
  // were exported."
  const std::string stopped = "Stopped by the user at row " + std::to_string(written + 1) + "; the " +
                              std::to_string(written) + " rows before it were exported.";
  EXPECT_NE(exporttest::ReadFile(Path("fmtTemp.err")).find(stopped), std::string::npos)
      << exporttest::ReadFile(Path("fmtTemp.err"));
  // The outcome line counts the rows that were written, no more.
  const std::string outcome = "Transfer stopped at row " + std::to_string(written + 1) +
                              " (rows written: " + std::to_string(written) + "): " + stopped;
  EXPECT_NE(exporttest::ReadFile(Path("fmtTemp.err")).find(outcome), std::string::npos)
      << exporttest::ReadFile(Path("fmtTemp.err"));
  EXPECT_EQ(w.lblProgress2->text().toStdString(), stopped);
  // No box appears after a stop; if one does, the first is printed.
  EXPECT_TRUE(host.BoxTexts().empty()) << host.BoxTexts().front();
  ASSERT_TRUE(w.isVisible());
  // The wizard stays open after the stop, and only a second Cancel closes it.
  QTest::mouseClick(w.btnCancel, Qt::LeftButton);
  EXPECT_FALSE(w.isVisible());
}

INSTANTIATE_TEST_SUITE_P(Runs, ExportWizardCancel,
                         ::testing::Combine(::testing::Values(exporttest::Engine::Sqlite,
                                                              exporttest::Engine::Postgres,
                                                              exporttest::Engine::Mariadb),
                                            ::testing::Bool()),
                         [](const auto& info) {
                           // Names such as "PostgresTextFile" or "SqliteTable", from the engine
                           // and the output kind.
                           const exporttest::Engine engine = std::get<0>(info.param);
                           return std::string(engine == exporttest::Engine::Sqlite     ? "Sqlite"
                                              : engine == exporttest::Engine::Postgres ? "Postgres"
                                                                                       : "Mariadb") +
                                  (std::get<1>(info.param) ? "TextFile" : "Table");
                         });

// The window's connection lost: the source columns cannot be read, and Next keeps the user on
// the page with the driver's message, as often as it is pressed.
TEST_F(ExportWizard, AFailedColumnReadKeepsTheUserOnThePage) {
  REQUIRE_PG();
  const Endpoint pg = exporttest::PostgresEndpoint();
  pg.Shell("create table chk1(a integer);");
  TfrmExport& w = Open(pg, "SELECT a FROM chk1");
  StartNew();
  w.rdbExistingCurrent->click();
  w.btnNext->click();
  ASSERT_EQ(w.CurrentPage(), TfrmExport::tbPickTable);
  // After the table list is read, every other session on this database, the wizard's too, is
  // ended, so reading the source columns fails.
  pg.Shell("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
           "WHERE datname = current_database() AND pid <> pg_backend_pid()");
  // PostgreSQL's list qualifies the table with its schema.
  const auto found = w.lstTables->findItems("public.chk1", Qt::MatchExactly);
  ASSERT_EQ(found.size(), 1);
  w.lstTables->setCurrentItem(found.front());
  // Two attempts: each Next fails again in the same way, with one new box each time, rather than
  // once only.
  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE(attempt);
    const std::size_t before = host.BoxTexts().size();
    w.btnNext->click();
    EXPECT_EQ(w.CurrentPage(), TfrmExport::tbPickTable);
    ASSERT_EQ(host.BoxTexts().size(), before + 1);
    EXPECT_EQ(host.BoxTexts().back().rfind("The columns of the query could not be read.\nSQL Error State:", 0), 0u)
        << host.BoxTexts().back();
  }
}

}  // namespace
