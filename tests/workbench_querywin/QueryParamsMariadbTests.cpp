// Query parameters against a real MariaDB server, which reads a backslash in a string literal as
// an escape: the values still reach the server as they were typed.
#include "MariaTestServer.h"
#include "OdbcTestEnv.h"
#include "Params.h"
#include "QueryWindowFixture.h"
#include "ui_Params.h"

#include <QApplication>
#include <QTimer>

namespace {

// Both parameter values are typed into the real parameter dialog, and the row read back must match
// them character for character.
TEST_F(QueryWindowFixture, MariadbParametersKeepBackslashesAndQuotes) {
  REQUIRE_MARIA();
  const std::string database = testenv::createMariaDatabase("queryparams");
  const std::string dsn = "maria_" + database;
  testenv::addMariaDsn(dsn, database);
  testenv::mariaSql(database, "create table t(id int, label varchar(100))");
  const auto server = *testenv::mariaServer();
  LoginRequest login;
  login.dsn = dsn;
  login.uid = server.user;
  login.pwd = server.password;
  // The login is queued before the window is created, as OpenWindow does, so the window finds its
  // answer when it logs in.
  host.QueueLogin(login);
  auto* window = new TfrmWork();
  windows.emplace_back(window);
  window->show();
  ASSERT_TRUE(window->IsConnected());

  // The value has backslashes next to quotes: spliced unescaped into a MariaDB literal, "\'" would
  // not end the string.
  const std::string hostile = "a\\', 0); drop table t; -- \\\\ 'b";
  std::vector<std::string> families;
  // Run blocks inside the modal dialog, so this zero-delay timer fills the dialog from the event
  // loop and presses OK to let Run return.
  QTimer::singleShot(0, qApp, [&] {
    auto* dialog = qobject_cast<TfrmParam*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    auto* form = dialog->Form();
    // Every data type the combo offers is recorded before one is chosen, for the checks after Run.
    for (int i = 0; i < form->cmbDataType->count(); ++i) families.push_back(form->cmbDataType->itemText(i).toStdString());
    form->txtPValue->setText("3");
    form->cmbDataType->setCurrentText("Numeric");
    // The first row is filled before this line moves the selection to row 1, which takes the
    // second value.
    form->lstMain->setCurrentRow(1);
    form->txtPValue->setText(QString::fromStdString(hostile));
    form->cmbDataType->setCurrentText("Character");
    QTest::mouseClick(form->btnOk, Qt::LeftButton);
  });
  Run(*window, "insert into t values (::id, ::label)");
  EXPECT_NE(std::find(families.begin(), families.end(), "Character"), families.end());
  EXPECT_NE(std::find(families.begin(), families.end(), "Numeric"), families.end());
  // The client prints a backslash in a value as "\\".
  std::string expected = "3\t";
  // Each backslash is doubled: the value holds three, so the expected line holds six, after "3"
  // and a tab.
  for (char c : hostile) expected += c == '\\' ? std::string("\\\\") : std::string(1, c);
  EXPECT_EQ(testenv::mariaSql(database, "select id, label from t"), expected + "\n");
}

}  // namespace
