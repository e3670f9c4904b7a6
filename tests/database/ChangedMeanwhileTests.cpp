// An edit never overwrites a value another user stored after the row was read, whatever the
// column's type; and a value nobody changed (a real in all its digits, long text, bytes) is no
// conflict.
#include "DriverFixture.h"

#include <functional>

namespace {

QString LongText(char last) { return QString(300, QChar('w')) + QChar(last); }

// A column type, the value the row starts with, the value another user stores meanwhile (both
// as SQL), and our edit's own value.
struct KindCase {
  const char* what;
  QString type;
  QString original;
  QString theirs;
  std::function<bool(CMorvelRecordset&)> setOurs;
};

std::vector<KindCase> KindCases() {
  using ado::Variant;
  return {
      {"int", "INTEGER", "7", "8", [](CMorvelRecordset& r) { return r.SetFieldValue("c", 9L); }},
      {"bigint", "BIGINT", "9007199254740993", "9007199254740995",
       [](CMorvelRecordset& r) { return r.SetFieldValue("c", Variant::FromI8(9007199254740997LL)); }},
      // SQLite's driver reads 0.30000000000000004 as 0.3, so that there it cannot be told unchanged.
      {"double", "DOUBLE PRECISION", DriverTest::IsSqlite() ? "0.25" : "0.30000000000000004", "3300.25",
       [](CMorvelRecordset& r) { return r.SetFieldValue("c", 3100.5); }},
      {"double changed past its 15th digit", "DOUBLE PRECISION", "0.1", "0.1000000000000001",
       [](CMorvelRecordset& r) { return r.SetFieldValue("c", 3100.5); }},
      {"numeric", DecimalType(), "1.25", "3.5",
       [](CMorvelRecordset& r) { return r.SetFieldValue("c", Variant::FromDecimal(*ado::Decimal::Parse("2.75"))); }},
      {"date", "DATE", "'2024-01-02'", "'2024-02-03'",
       [](CMorvelRecordset& r) { return r.SetFieldValue("c", QDateTime(QDate(2024, 3, 4), QTime(0, 0))); }},
      {"time", TimeType(), "'06:00:00'", "'07:00:00'", [](CMorvelRecordset& r) { return r.SetFieldValue("c", TimeOfDay(8, 0, 0, 0)); }},
      {"timestamp", TimestampType(), "'2024-01-02 10:00:00'", "'2024-01-02 11:00:00'",
       [](CMorvelRecordset& r) { return r.SetFieldValue("c", QDateTime(QDate(2024, 1, 2), QTime(12, 0))); }},
      {"timestamp changed by a microsecond", DriverTest::IsMaria() ? "DATETIME(6)" : "TIMESTAMP", "'2024-01-02 10:00:00.000001'",
       "'2024-01-02 10:00:00.000002'",
       [](CMorvelRecordset& r) { return r.SetFieldValue("c", QDateTime(QDate(2024, 1, 2), QTime(12, 0))); }},
      {"text", "VARCHAR(40)", "'abc'", "'abd'", [](CMorvelRecordset& r) { return r.SetFieldValue("c", QString("abe")); }},
      // Texts a collation may take for equal to the one read.
      {"text changed in case", "VARCHAR(40)", "'cafe'", "'CAFE'", [](CMorvelRecordset& r) { return r.SetFieldValue("c", QString("abe")); }},
      {"text changed in an accent", "VARCHAR(40)", "'cafe'", "'caf\u00e9'",
       [](CMorvelRecordset& r) { return r.SetFieldValue("c", QString("abe")); }},
      {"text given a trailing blank", "VARCHAR(40)", "'cafe'", "'cafe '",
       [](CMorvelRecordset& r) { return r.SetFieldValue("c", QString("abe")); }},
      {"long text", "TEXT", "'" + LongText('a') + "'", "'" + LongText('b') + "'",
       [](CMorvelRecordset& r) { return r.SetFieldValue("c", LongText('c')); }},
      {"binary", BlobType(), BinaryLiteral("0102"), BinaryLiteral("0103"),
       [](CMorvelRecordset& r) { return r.SetFieldValue("c", Variant::FromBytes(QByteArray("\x01\x04", 2))); }},
  };
}

class ChangedMeanwhileTest : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    if (IsSkipped() || HasFailure()) return;
    database_ = OpenDatabase();
  }

  void Open(CMorvelRecordset& recordset, const QString& query) {
    QString error;
    ASSERT_TRUE(recordset.Open(error, database_->GetActiveConnection(), query, 0)) << error.toStdString();
  }

  // A table of its own for each case, holding one row; its name.
  QString CreateTable(const char* kind, size_t k, const QString& columns, const QString& row) {
    const QString table = QStringLiteral("%1%2").arg(kind).arg(k);
    Run(QStringLiteral("CREATE TABLE %1 (%2)").arg(table, columns));
    Run(QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(table, row));
    return table;
  }

  std::unique_ptr<CMorvelDatabase> database_;
};

TEST_F(ChangedMeanwhileTest, AnEditOfAColumnAnotherUserChangedIsRefused) {
  const std::vector<KindCase> cases = KindCases();
  for (size_t k = 0; k < cases.size(); ++k) {
    const KindCase& c = cases[k];
    SCOPED_TRACE(c.what);
    const QString table = CreateTable("keyed", k, "id INTEGER PRIMARY KEY, c " + c.type, "1, " + c.original);
    const QString query = QStringLiteral("SELECT id, c FROM %1").arg(table);
    const QString stored = QStringLiteral("SELECT c FROM %1 WHERE id = 1").arg(table);
    const bool binary = QString(c.what) == "binary";
    const std::optional<QByteArray> original = PlainValue(stored, binary);

    // Nobody else wrote: the value read still locates the row and ours is written.
    CMorvelRecordset first;
    Open(first, query);
    first.Edit();
    ASSERT_TRUE(c.setOurs(first)) << first.GetLastErrorString().toStdString();
    EXPECT_TRUE(first.Update()) << first.GetLastErrorString().toStdString();
    const std::optional<QByteArray> ours = PlainValue(stored, binary);
    EXPECT_NE(ours, original);

    // Another user writes after our read: our edit is refused, theirs stays.
    CMorvelRecordset second;
    Open(second, query);
    Run(QStringLiteral("UPDATE %1 SET c = %2 WHERE id = 1").arg(table, c.theirs));
    const std::optional<QByteArray> theirs = PlainValue(stored, binary);
    second.Edit();
    ASSERT_TRUE(c.setOurs(second)) << second.GetLastErrorString().toStdString();
    EXPECT_FALSE(second.Update());
    EXPECT_EQ(second.GetLastError(), ado::kRowChanged) << second.GetLastErrorString().toStdString();
    EXPECT_EQ(PlainValue(stored, binary), theirs);
    EXPECT_NE(theirs, ours);
  }
}

TEST_F(ChangedMeanwhileTest, AKeylessRowWhoseColumnAnotherUserChangedIsNotWritten) {
  const std::vector<KindCase> cases = KindCases();
  for (size_t k = 0; k < cases.size(); ++k) {
    const KindCase& c = cases[k];
    SCOPED_TRACE(c.what);
    const QString table = CreateTable("keyless", k, "c " + c.type + ", tag VARCHAR(10)", c.original + ", 'a'");
    const QString query = QStringLiteral("SELECT c, tag FROM %1").arg(table);

    CMorvelRecordset first;
    Open(first, query);
    first.Edit();
    ASSERT_TRUE(first.SetFieldValue("tag", QString("b")));
    EXPECT_TRUE(first.Update()) << first.GetLastErrorString().toStdString();
    EXPECT_EQ(PlainValue(QStringLiteral("SELECT tag FROM %1").arg(table)), QByteArray("b"));

    CMorvelRecordset second;
    Open(second, query);
    Run(QStringLiteral("UPDATE %1 SET c = %2").arg(table, c.theirs));
    second.Edit();
    ASSERT_TRUE(second.SetFieldValue("tag", QString("c")));
    EXPECT_FALSE(second.Update());
    EXPECT_EQ(second.GetLastError(), ado::kRowChanged) << second.GetLastErrorString().toStdString();
    EXPECT_EQ(PlainValue(QStringLiteral("SELECT tag FROM %1").arg(table)), QByteArray("b"));
  }
}

}  // namespace
