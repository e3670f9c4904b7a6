// What the MariaDB driver does differently: no query timeout of its own, output parameters of
// procedures.
#include "DriverFixture.h"

namespace {

using MariadbTest = DriverTest;

TEST_F(MariadbTest, ALongStatementStopsAtTheCommandTimeoutOrRunsWithoutLimit) {
  auto database = OpenDatabase();
  QString error;
  database->SetCommandTimeout(1);
  EXPECT_FALSE(database->Execute("SELECT SLEEP(3)", error));
  EXPECT_TRUE(error.contains("max_statement_time")) << error.toStdString();
  CMorvelRecordset recordset;
  EXPECT_FALSE(recordset.Open(error, database->GetActiveConnection(), "SELECT SLEEP(3)", 0));
  EXPECT_TRUE(error.contains("max_statement_time")) << error.toStdString();
  database->SetCommandTimeout(0);
  EXPECT_TRUE(database->Execute("SELECT SLEEP(1.5)", error)) << error.toStdString();
}

// The server's limit stops the SLEEP inside a procedure and lets the rest run on: the call ends
// well, but after its time, and is reported as the timeout it is.
TEST_F(MariadbTest, ACallTheServerStopsOnlyInPartIsATimeout) {
  Run("CREATE TABLE slept (n INTEGER)");
  Run("CREATE PROCEDURE sleepy() BEGIN INSERT INTO slept VALUES (1); DO SLEEP(4); INSERT INTO slept VALUES (2); END");
  auto database = OpenDatabase();
  database->SetCommandTimeout(1);
  QString error;
  EXPECT_FALSE(database->Execute("{call sleepy()}", error));
  EXPECT_EQ(database->GetLastSqlState(), "HYT00") << error.toStdString();
  EXPECT_TRUE(error.contains("ran past the command timeout of 1 seconds")) << error.toStdString();
}

TEST_F(MariadbTest, TheDefaultCommandTimeoutHoldsOnTheServer) {
  auto database = OpenDatabase();
  CMorvelRecordset recordset;
  QString error, limit;
  ASSERT_TRUE(recordset.Open(error, database->GetActiveConnection(), "SELECT @@SESSION.max_statement_time", 0)) << error.toStdString();
  ASSERT_TRUE(recordset.GetFieldValue(0, limit, ""));
  EXPECT_EQ(limit.toDouble(), 30.0) << limit.toStdString();
}

TEST_F(MariadbTest, IntegerOutputParametersComeBackWhole) {
  Run("CREATE PROCEDURE give_back(IN v BIGINT, OUT w BIGINT) BEGIN SET w = v; END");
  auto database = OpenDatabase();
  // An output parameter is sent without a value (NULL) or with one, and sized by its type's bytes
  // or not at all.
  struct Case {
    int type;
    long size;
    ado::Variant sent;
    long value;
  } cases[] = {{ado::adInteger, 4, ado::Variant::Null(), 600},       {ado::adInteger, 4, ado::Variant::Null(), 100000000},
               {ado::adBigInt, 8, ado::Variant(), 600},              {ado::adBigInt, 8, ado::Variant(), 9000000000L},
               {ado::adSmallInt, 2, ado::Variant::Null(), -300},     {ado::adInteger, 0, ado::Variant::Null(), 70000},
               {ado::adInteger, 4, ado::Variant::FromI4(0), 100000000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    CMorvelCommand command(database.get(), "{call give_back(?, ?)}", ado::adCmdText);
    ASSERT_TRUE(command.AddParameter("v", ado::adBigInt, ado::adParamInput, 0, c.value));
    ASSERT_TRUE(command.AddParameter("w", c.type, ado::adParamOutput, c.size, c.sent, 0, 0));
    ASSERT_TRUE(command.Execute());
    EXPECT_EQ(command.GetCommand()->Parameters().back()->Value().ToPlainText(), QString::number(c.value));
  }
}

}  // namespace
