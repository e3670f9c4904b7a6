// Every update and delete a recordset writes changes exactly the one row it came from, or nothing:
// a write whose WHERE matches a second row is undone and refused, and a transaction the caller
// has open keeps its own work and stays the caller's to end.
#include "DriverFixture.h"

#include <functional>

namespace {

struct WriteCase {
  const char* what;
  bool inCallersTransaction;
  std::function<bool(CMorvelRecordset&)> write;
};

std::vector<WriteCase> WriteCases() {
  const auto edit = [](CMorvelRecordset& r) {
    r.Edit();
    return r.SetFieldValue("tag", QString("changed")) && r.Update();
  };
  const auto remove = [](CMorvelRecordset& r) { return r.Delete(); };
  return {{"Edit", false, edit}, {"Delete", false, remove}, {"Edit in the caller's transaction", true, edit},
          {"Delete in the caller's transaction", true, remove}};
}

class OneRowWriteTest : public DriverTest {};

TEST_F(OneRowWriteTest, AWriteWhoseRowHasATwinIsUndoneAndRefused) {
  for (const WriteCase& c : WriteCases()) {
    SCOPED_TRACE(c.what);
    Run("DROP TABLE IF EXISTS twin");
    Run("DROP TABLE IF EXISTS mine");
    Run("CREATE TABLE twin (a INTEGER, tag VARCHAR(20))");
    Run("CREATE TABLE mine (n INTEGER)");
    Run("INSERT INTO twin VALUES (1, 'one')");
    Run("INSERT INTO twin VALUES (2, 'two')");
    auto database = OpenDatabase();
    CMorvelRecordset recordset;
    QString error;
    ASSERT_TRUE(recordset.Open(error, database->GetActiveConnection(), "SELECT a, tag FROM twin ORDER BY a", 0))
        << error.toStdString();
    // Another user makes the second row the first one's twin: the values read now match both.
    Run("UPDATE twin SET a = 1, tag = 'one' WHERE a = 2");
    if (c.inCallersTransaction) {
      database->BeginTransaction();
      ASSERT_TRUE(database->Execute("INSERT INTO mine VALUES (7)", error)) << error.toStdString();
    }

    EXPECT_FALSE(c.write(recordset));
    EXPECT_TRUE(recordset.GetLastErrorString().contains("2 rows of the table match the row to change"))
        << recordset.GetLastErrorString().toStdString();
    EXPECT_EQ(PlainValue("SELECT COUNT(*) FROM twin WHERE a = 1 AND tag = 'one'"), QByteArray("2"));
    EXPECT_EQ(PlainValue("SELECT COUNT(*) FROM twin"), QByteArray("2"));

    // The caller's own work is still pending in its transaction, and lands when it commits.
    if (c.inCallersTransaction) {
      EXPECT_EQ(PlainValue("SELECT COUNT(*) FROM mine"), QByteArray("0"));
      EXPECT_EQ(database->CommitTransaction(), 0) << database->GetLastErrorString().toStdString();
    } else {
      ASSERT_TRUE(database->Execute("INSERT INTO mine VALUES (7)", error)) << error.toStdString();
    }
    EXPECT_EQ(PlainValue("SELECT COUNT(*) FROM mine WHERE n = 7"), QByteArray("1"));
  }
}

}  // namespace

namespace {

// A write the server refuses inside the caller's transaction is undone to its savepoint: the
// transaction goes on (PostgreSQL would otherwise refuse every later statement of it).
TEST_F(OneRowWriteTest, AWriteTheServerRefusesLeavesTheCallersTransactionUsable) {
  Run("CREATE TABLE checked (id INTEGER PRIMARY KEY, tag VARCHAR(20) CHECK (tag <> 'bad'))");
  Run("CREATE TABLE mine (n INTEGER)");
  Run("INSERT INTO checked VALUES (1, 'good')");
  auto database = OpenDatabase();
  CMorvelRecordset recordset;
  QString error;
  ASSERT_TRUE(recordset.Open(error, database->GetActiveConnection(), "SELECT id, tag FROM checked", 0)) << error.toStdString();
  database->BeginTransaction();
  ASSERT_TRUE(database->Execute("INSERT INTO mine VALUES (7)", error)) << error.toStdString();
  recordset.Edit();
  ASSERT_TRUE(recordset.SetFieldValue("tag", QString("bad")));
  EXPECT_FALSE(recordset.Update());
  ASSERT_TRUE(database->Execute("INSERT INTO mine VALUES (8)", error)) << error.toStdString();
  EXPECT_EQ(database->CommitTransaction(), 0);
  EXPECT_EQ(PlainValue("SELECT COUNT(*) FROM mine"), QByteArray("2"));
  EXPECT_EQ(PlainValue("SELECT tag FROM checked"), QByteArray("good"));
}

}  // namespace
