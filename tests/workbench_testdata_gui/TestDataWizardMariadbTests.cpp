// The test-data wizard's proposal on MariaDB, whose driver marks every number type as one that
// may number itself.
#include "TestData.h"

#include "GenerationTargets.h"
#include "Glob.h"
#include "MariaTestServer.h"
#include "OdbcTestEnv.h"
#include "QtHost.h"
#include "ScriptedHost.h"
#include "SqlEditor.h"
#include "Todbc.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

TEST(MariadbWizard, NumberColumnsAreFilledNotLeftToTheServer) {
  REQUIRE_MARIA();
  QTemporaryDir dir;
  OpenSettingsKey(std::make_unique<QSettings>(dir.filePath("Sabrel.conf"), QSettings::IniFormat));
  const testdatatest::Target target = testdatatest::MariaTarget();
  target.Shell("CREATE TABLE counted (id INT AUTO_INCREMENT PRIMARY KEY, qty INT NOT NULL, "
               "price DECIMAL(8,2), weight DOUBLE)");
  TDereviDB db(target.user, target.password, target.dsn, "");
  ASSERT_TRUE(db.Connected);
  {
    TfrmTestData form;
    form.Prepare({"", "counted"}, &db);
    ASSERT_EQ(form.FieldInfos.size(), 4u);
    for (const TTDFieldInfo& field : form.FieldInfos) EXPECT_FALSE(field.autoNumber) << field.name;
  }
  CloseSettingsKey();
}

// A data source whose entry names the user but holds no password: the run asks for the login once,
// and the column read from another table and the interim statement use that login; a wrong
// password is refused with the server's reason and writes nothing.
TEST(MariadbWizard, ARunAsksForItsLoginOnceForItsSourceTableAndInterimStatementToo) {
  REQUIRE_MARIA();
  QTemporaryDir dir;
  OpenSettingsKey(std::make_unique<QSettings>(dir.filePath("Sabrel.conf"), QSettings::IniFormat));
  QtHost qtHost;
  ScriptedHost host{&qtHost};
  const testdatatest::Target target = testdatatest::MariaTarget();
  const std::string dsn = target.dsn + "_named_user";
  testenv::addMariaDsn(dsn, target.database, "USER=" + target.user);
  target.Shell("CREATE TABLE names (name VARCHAR(20)); INSERT INTO names VALUES ('alpha'), ('beta'), ('gamma');"
               "CREATE TABLE filled (name VARCHAR(20) NOT NULL); CREATE TABLE marks (n INT)");
  // As the query window holds it after a login that left the user to the entry.
  TDereviDB db(nullptr, "", target.password, dsn, true, TDereviDB::EmptyUser::IsLogin);
  ASSERT_TRUE(db.Connected);
  for (const std::string& password : {std::string("wrong ") + target.password, target.password}) {
    SCOPED_TRACE(password == target.password ? "the right password" : "a wrong password");
    TfrmTestData form;
    form.Prepare({"", "filled"}, &db);
    form.show();
    form.movePage(true);
    form.lstMain->setCurrentRow(0);
    form.lstMainClick();
    form.btnAnotherTable->click();
    form.txtTableName->setText("names");
    form.txtFieldName->setText("name");
    form.movePage(true);
    form.txtNumRecs->setText("6");
    form.chkRunIntermQuery->click();
    form.txtIntermRecNumber->setText("2");
    form.txtQuery->setText("INSERT INTO marks VALUES (1)");
    form.movePage(true);
    ASSERT_EQ(form.pgcMain->currentIndex(), 3) << testing::PrintToString(host.BoxTexts());
    LoginRequest login;
    login.dsn = dsn;
    login.pwd = password;
    host.QueueLogin(login);
    const int loginsBefore = host.LoginCount();
    host.Clear();
    form.btnGenerate->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.Running(); }, 60000));
    EXPECT_EQ(host.LoginCount() - loginsBefore, 1);
    if (password == target.password) {
      EXPECT_TRUE(host.BoxTexts().empty()) << testing::PrintToString(host.BoxTexts());
      EXPECT_EQ(form.stbPanels[0]->text().toStdString(), "Finished inserting 6 records");
      EXPECT_EQ(target.Scalar("SELECT count(*) FROM filled WHERE name IN ('alpha', 'beta', 'gamma')"), "6");
      EXPECT_EQ(target.Scalar("SELECT count(*) FROM marks"), "3");
    } else {
      ASSERT_EQ(host.BoxTexts().size(), 1u) << testing::PrintToString(host.BoxTexts());
      EXPECT_NE(host.BoxTexts()[0].find("Access denied"), std::string::npos) << host.BoxTexts()[0];
      EXPECT_EQ(target.Scalar("SELECT count(*) FROM filled"), "0");
      EXPECT_EQ(target.Scalar("SELECT count(*) FROM marks"), "0");
    }
  }
  CloseSettingsKey();
}

}  // namespace
