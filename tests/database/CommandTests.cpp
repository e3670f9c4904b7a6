// Commands and parameters built by hand.
#include "DriverFixture.h"

#include <cstdint>
#include <iterator>
#include <limits>

namespace {

using CommandTest = DriverTest;

// Exposes the error text the classes keep without an accessor.
class InspectedCommand : public CMorvelCommand {
 public:
  using CMorvelCommand::CMorvelCommand;
  const QString& ErrorText() const { return lastErrorText_; }
};

TEST_F(CommandTest, ExecutesWithParametersAndCountsRecords) {
  CreateItems(0);
  auto database = OpenDatabase();
  CMorvelCommand command(database.get(), "INSERT INTO items (id, name, amount, created) VALUES (?, ?, ?, ?)", ado::adCmdText);
  ASSERT_TRUE(command.AddParameter("id", ado::adInteger, ado::adParamInput, 4, 40000L));
  ASSERT_TRUE(command.AddParameter("name", ado::adVarChar, ado::adParamInput, 40, QString("Zoë")));
  ASSERT_TRUE(command.AddParameter("amount", ado::adNumeric, ado::adParamInput, 0, 12.75, 14, 2));
  ASSERT_TRUE(command.AddParameter("created", ado::adDBTimeStamp, ado::adParamInput, 0,
                                   QDateTime(QDate(2018, 1, 27), QTime(13, 5, 9))));
  ASSERT_TRUE(command.Execute(ado::adCmdText | ado::adExecuteNoRecords));
  EXPECT_EQ(command.GetRecordsAffected(), 1);
  EXPECT_EQ(command.GetType(), ado::adCmdText | ado::adExecuteNoRecords);
  EXPECT_EQ(Scalar("SELECT name FROM items WHERE id = 40000"), "Zoë");
  EXPECT_EQ(Scalar("SELECT amount FROM items WHERE id = 40000"), "12.75");
  EXPECT_EQ(Scalar("SELECT created FROM items WHERE id = 40000"), "2018-01-27 13:05:09");
}

TEST_F(CommandTest, AnIntParameterIsWrittenWhole) {
  CreateItems(0);
  auto database = OpenDatabase();
  CMorvelCommand command(database.get(), "INSERT INTO items (id) VALUES (?)", ado::adCmdText);
  ASSERT_TRUE(command.AddParameter("id", ado::adInteger, ado::adParamInput, 4, 40000));
  ASSERT_TRUE(command.Execute());
  EXPECT_EQ(Scalar("SELECT id FROM items"), "40000");
}

// Integers at the edges of 64 bits, into a column that holds them all (SQLite keeps the text).
TEST_F(CommandTest, IntegerParametersAtTheEdgesOf64BitsAreWrittenExactlyOrRefused) {
  Run(QStringLiteral("CREATE TABLE wide (id INTEGER, n %1)")
          .arg(IsSqlite() ? "TEXT" : IsPostgres() ? "NUMERIC(20)" : "DECIMAL(20)"));
  auto database = OpenDatabase();
  struct Case {
    int type;
    ado::Variant value;
    const char* stored;  // nullptr: refused, nothing written
  } cases[] = {
      {ado::adUnsignedBigInt, ado::Variant::FromUI8(18446744073709551615ULL), "18446744073709551615"},
      {ado::adUnsignedBigInt, ado::Variant::FromText("9223372036854775808"), "9223372036854775808"},
      {ado::adUnsignedBigInt, ado::Variant::FromI8(-1), nullptr},
      {ado::adUnsignedInt, ado::Variant::FromUI8(4294967295ULL), "4294967295"},
      {ado::adBigInt, ado::Variant::FromI8(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
      {ado::adBigInt, ado::Variant::FromUI8(9223372036854775808ULL), nullptr},
  };
  for (int id = 0; id < static_cast<int>(std::size(cases)); ++id) {
    const Case& c = cases[id];
    SCOPED_TRACE(c.value.ToPlainText().toStdString());
    CMorvelCommand command(database.get(), "INSERT INTO wide (id, n) VALUES (?, ?)", ado::adCmdText);
    ASSERT_TRUE(command.AddParameter("id", ado::adInteger, ado::adParamInput, 4, static_cast<long>(id)));
    ASSERT_TRUE(command.AddParameter("n", c.type, ado::adParamInput, 0, c.value, 0, 0));
    EXPECT_EQ(command.Execute(), c.stored != nullptr);
    EXPECT_EQ(PlainValue(QStringLiteral("SELECT n FROM wide WHERE id = %1").arg(id)),
              c.stored ? std::optional<QByteArray>(c.stored) : std::nullopt);
  }
}

// What a procedure hands back in an output parameter comes whole, or the call fails.
TEST_F(CommandTest, IntegerOutputParametersAtTheEdgesOf64BitsComeBackExactlyOrFail) {
  if (IsSqlite()) GTEST_SKIP() << "SQLite has no procedures";
  Run(IsPostgres() ? "CREATE FUNCTION give_back(v TEXT, OUT w NUMERIC) AS $$ BEGIN w := v::numeric; END $$ LANGUAGE plpgsql"
                   : "CREATE PROCEDURE give_back(IN v VARCHAR(40), OUT w DECIMAL(30)) BEGIN SET w = v; END");
  auto database = OpenDatabase();
  struct Case {
    int type;
    const char* sent;
    bool fits;
  } cases[] = {
      {ado::adUnsignedBigInt, "18446744073709551615", true}, {ado::adUnsignedBigInt, "9223372036854775808", true},
      {ado::adUnsignedBigInt, "18446744073709551616", false}, {ado::adUnsignedBigInt, "-1", false},
      {ado::adBigInt, "9223372036854775807", true},           {ado::adBigInt, "-9223372036854775808", true},
      {ado::adBigInt, "9223372036854775808", false},          {ado::adBigInt, "-9223372036854775809", false},
      {ado::adUnsignedInt, "4294967295", true},               {ado::adInteger, "2147483648", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sent);
    InspectedCommand command(database.get(), "{call give_back(?, ?)}", ado::adCmdText);
    ASSERT_TRUE(command.AddParameter("v", ado::adVarChar, ado::adParamInput, 0, QString(c.sent)));
    ASSERT_TRUE(command.AddParameter("w", c.type, ado::adParamOutput, 0, ado::Variant::Null(), 0, 0));
    ASSERT_EQ(command.Execute(), c.fits) << command.ErrorText().toStdString();
    if (c.fits) {
      EXPECT_EQ(command.GetCommand()->Parameters().back()->Value().ToPlainText(), QString(c.sent));
    } else {
      EXPECT_TRUE(command.ErrorText().contains("\"w\"")) << command.ErrorText().toStdString();
    }
  }
}

TEST_F(CommandTest, ParameterObjectsAndRecordsetsFromCommands) {
  CreateItems(5);
  auto database = OpenDatabase();
  CMorvelCommand command(database.get(), "SELECT id FROM items WHERE id >= ? ORDER BY id", ado::adCmdText);
  CMorvelParameter lowest(ado::adInteger, 0, ado::adParamInput, "lowest");
  ASSERT_TRUE(lowest.SetValue(4L));
  ASSERT_TRUE(command.AddParameter(&lowest));
  CMorvelRecordset recordset;
  ASSERT_TRUE(recordset.Execute(&command));
  EXPECT_EQ(recordset.GetRecordCount(), 2);
  QString id;
  ASSERT_TRUE(recordset.GetFieldValue(0, id, ""));
  EXPECT_EQ(id, "4");

  lowest.SetName("renamed");
  EXPECT_EQ(lowest.GetName(), "renamed");
  EXPECT_EQ(lowest.GetParameter()->Name(), "lowest");
  long value = 0;
  ASSERT_TRUE(lowest.GetValue(value));
  EXPECT_EQ(value, 4);
  QString text;
  ASSERT_TRUE(lowest.GetValue(text, ""));
  EXPECT_EQ(text, "4");
}

TEST_F(CommandTest, FailuresAreRecordedAsCommandErrors) {
  auto database = OpenDatabase();
  InspectedCommand command(database.get(), "DELETE FROM no_such_table", ado::adCmdText);
  EXPECT_FALSE(command.Execute(-1));
  EXPECT_TRUE(command.ErrorText().startsWith("CFerrantCommand Error\n\tCode = 80040e14\n\t")) << command.ErrorText().toStdString();
  EXPECT_EQ(command.GetRecordsAffected(), 0);
  EXPECT_THROW(CMorvelCommand(nullptr, "SELECT 1", ado::adCmdText), ado::ComError);
  EXPECT_THROW(command.SetType(12345), ado::ComError);
}

TEST_F(CommandTest, ParameterValuesSizeThemselves) {
  CMorvelParameter text(ado::adVarChar, 0, ado::adParamInput, "p");
  ASSERT_TRUE(text.SetValue(QString()));
  EXPECT_EQ(text.GetParameter()->Size(), 0);  // the empty text is a null
  EXPECT_TRUE(text.GetParameter()->Value().IsNull());
  ASSERT_TRUE(text.SetValue(QString("€uro")));
  EXPECT_EQ(text.GetParameter()->Size(), 6);  // UTF-8 bytes, not UTF-16 units
  ASSERT_TRUE(text.SetValue(QString("")));
  EXPECT_EQ(text.GetParameter()->Value(), ado::Variant::FromText(""));  // the empty text is no null
  CMorvelParameter number(ado::adInteger, 0, ado::adParamInput, "n");
  ASSERT_TRUE(number.SetValue(100000));
  int whole = 0;
  ASSERT_TRUE(number.GetValue(whole));
  EXPECT_EQ(whole, 100000);
  EXPECT_EQ(number.GetParameter()->Size(), 4);
  CMorvelParameter flag(ado::adBoolean, 2, ado::adParamInput, "b");
  ASSERT_TRUE(flag.SetValue(ado::Variant::FromBool(true)));
  QString shown = "same";
  EXPECT_FALSE(flag.GetValue(shown, ""));  // booleans have no parameter text
  EXPECT_EQ(shown, "same");
}

TEST_F(CommandTest, EveryValueNeedsAMarkerAndEveryMarkerAValue) {
  CreateItems(0);
  auto database = OpenDatabase();
  struct Case {
    const char* statement;
    std::vector<const char*> values;
  } cases[] = {
      {"INSERT INTO items (id) VALUES (?)", {"1", "2"}},
      {"INSERT INTO items (id, name) VALUES (?, ?)", {"3"}},
      {"INSERT INTO items (id) VALUES (4)", {"4"}},
  };
  for (const Case& c : cases) {
    CPreparedParamArray params;
    for (const char* value : c.values) params.Add({"", value, "", "", ""});
    QString error;
    EXPECT_FALSE(database->ExecutePrepared(c.statement, params, error)) << c.statement;
    EXPECT_TRUE(error.contains("parameter markers but")) << error.toStdString();
    CMorvelRecordset recordset;
    EXPECT_FALSE(recordset.ExecutePrepared(database->GetActiveConnection(), c.statement, params, error)) << c.statement;
  }
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM items"), "0");
}

TEST_F(CommandTest, TheCommandTimeoutIsThirtySecondsUnlessSet) {
  auto database = OpenDatabase();
  EXPECT_EQ(database->GetCommandTimeout(), 30);
  database->SetCommandTimeout(0);
  EXPECT_EQ(CMorvelCommand(database.get(), "SELECT 1", ado::adCmdText).GetTimeout(), 0);
  database->SetCommandTimeout(5);
  EXPECT_EQ(database->GetActiveConnection()->CommandTimeout(), 5);
  CMorvelCommand command(database.get(), "SELECT 1", ado::adCmdText);
  EXPECT_EQ(command.GetTimeout(), 5);
  command.SetTimeout(0);
  EXPECT_EQ(command.GetTimeout(), 0);
  EXPECT_THROW(database->SetCommandTimeout(-1), ado::ComError);
  EXPECT_EQ(database->GetCommandTimeout(), 5);
}

}  // namespace
