// Parameters and transaction commands of the query window against a real database server:
// PostgreSQL, or MariaDB when built with WORKBENCH_TEST_MARIADB.
#include "OdbcTestEnv.h"
#include "Params.h"
#include "ServerWindowFixture.h"
#include "ui_Params.h"

#include <QApplication>
#include <QMenu>
#include <QTimer>

#include <memory>

namespace {

using ServerCommands = ServerWindowFixture;

// Answers the parameter dialog with one value per listed name, choosing each family by its text.
void AnswerParameters(std::vector<std::pair<std::string, std::string>> answers) {
  QTimer::singleShot(0, qApp, [answers] {
    auto* dialog = qobject_cast<TfrmParam*>(QApplication::activeModalWidget());
    if (!dialog) return AnswerParameters(answers);
    auto* form = dialog->Form();
    for (int row = 0; row < int(answers.size()); ++row) {
      form->lstMain->setCurrentRow(row);
      form->txtPValue->setText(QString::fromStdString(answers[std::size_t(row)].first));
      form->cmbDataType->setCurrentText(QString::fromStdString(answers[std::size_t(row)].second));
    }
    form->lstMain->setCurrentRow(0);
    QTest::mouseClick(form->btnOk, Qt::LeftButton);
  });
}

#if !WORKBENCH_TEST_MARIADB
TEST_F(ServerCommands, ParametersBecomeLiteralsTheServerReadsAsTheValues) {
  Sql("create table t(id int, label text, stamp timestamp)");
  TfrmWork* window = OpenWindow(dsn);
  const std::string hostile = "it's \\ a'); drop table t; --";
  AnswerParameters({{"7", "Numeric"}, {hostile, "Character"}, {"2024-05-06 07:08:09", "Date time"}});
  Run(*window, "insert into t values (::id, ::label, ::stamp)");
  EXPECT_EQ(Sql("select id || '|' || label || '|' || stamp from t"),
            "7|" + hostile + "|2024-05-06 07:08:09\n");

  // Casts are no parameters: the script runs without a question.
  auto asked = std::make_shared<bool>(false);
  QTimer::singleShot(3000, qApp, [asked] {
    if (auto* dialog = qobject_cast<TfrmParam*>(QApplication::activeModalWidget())) {
      *asked = true;
      dialog->reject();
    }
  });
  Run(*window, "select '5'::int + 1 as n, id::text || 'x' as t from t");
  EXPECT_FALSE(*asked);
  const std::vector<std::string> lines = Lines(*window->Form()->txtAnswer);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(QString::fromStdString(lines[2]).simplified(), "6 7x");
}

#else
// MariaDB reads a backslash in a string literal as an escape: the values still reach the server
// as they were typed.
TEST_F(ServerCommands, ParametersKeepBackslashesAndQuotes) {
  Sql("create table t(id int, label varchar(100))");
  TfrmWork* window = OpenWindow(dsn);
  ASSERT_TRUE(window->IsConnected());
  const std::string hostile = "a\\', 0); drop table t; -- \\\\ 'b";
  std::vector<std::string> families;
  QTimer::singleShot(0, qApp, [&] {
    auto* dialog = qobject_cast<TfrmParam*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    auto* form = dialog->Form();
    for (int i = 0; i < form->cmbDataType->count(); ++i) families.push_back(form->cmbDataType->itemText(i).toStdString());
  });
  AnswerParameters({{"3", "Numeric"}, {hostile, "Character"}});
  Run(*window, "insert into t values (::id, ::label)");
  EXPECT_NE(std::find(families.begin(), families.end(), "Character"), families.end());
  EXPECT_NE(std::find(families.begin(), families.end(), "Numeric"), families.end());
  // The client prints a backslash in a value as "\\".
  std::string expected = "3\t";
  for (char c : hostile) expected += c == '\\' ? std::string("\\\\") : std::string(1, c);
  EXPECT_EQ(Sql("select id, label from t"), expected + "\n");
}
#endif

TEST_F(ServerCommands, CommitAndRollbackWithAutoCommitOffAreSeenFromASecondConnection) {
  Sql("create table t(id int)");
  TfrmWork* window = OpenWindow(dsn, false);
  ASSERT_FALSE(window->Connection()->AutoCommit);
  Run(*window, "insert into t values (1)");
  EXPECT_EQ(Sql("select count(*) from t"), "0\n");
  host.QueueYesNo(false);  // the question declined: nothing happens
  window->pmCommitClick();
  EXPECT_EQ(Sql("select count(*) from t"), "0\n");
  host.QueueYesNo(true);
  window->pmCommitClick();
  EXPECT_EQ(host.Questions().back(), "This will commit all the transactions. Do you wish to continue?");
  EXPECT_EQ(Sql("select count(*) from t"), "1\n");

  Run(*window, "insert into t values (2)");
  host.QueueYesNo(true);
  window->pmRollbackClick();
  EXPECT_EQ(host.Questions().back(), "This will rollback all the transactions. Do you wish to continue?");
  Run(*window, "select count(*) from t");
  EXPECT_EQ(Sql("select count(*) from t"), "1\n");
  host.QueueYesNo(true);
  window->pmCommitClick();

  // With AutoCommit on nothing is asked.
  TfrmWork* automatic = OpenWindow(dsn);
  const std::size_t asked = host.Questions().size();
  automatic->pmCommitClick();
  automatic->pmRollbackClick();
  EXPECT_EQ(host.Questions().size(), asked);
}

}  // namespace
