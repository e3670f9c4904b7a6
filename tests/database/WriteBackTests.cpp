// Values written through a recordset's edits and through command parameters, read back on a
// plain ODBC connection and compared with the same values written as SQL literals.
#include "DriverFixture.h"

#include "MariaTestServer.h"
#include "OdbcTestEnv.h"

#include <climits>
#include <functional>

namespace {

// 28 integer digits and 10 fractional ones, which fill the NUMERIC(38,10) column exactly.
const char* const kDecimal38 = "1234567890123456789012345678.0123456789";

// Parsed again at each use; the dereference relies on kDecimal38 always parsing.
ado::Variant Decimal38() { return ado::Variant::FromDecimal(*ado::Decimal::Parse(kDecimal38)); }

// One value: the column it goes to, the same value as SQL, and how a recordset edit and a
// command parameter write it.
struct WriteCase {
  // The label SCOPED_TRACE shows for the case.
  const char* what;
  const char* column;
  // The same value as SQL text, inserted directly to give the reference row.
  QString literal;
  // Sets the column on a recordset in AddNew or Edit mode; it returns false on failure.
  std::function<bool(CMorvelRecordset&)> setField;
  // Adds the value as an input parameter to an INSERT command that has already bound id.
  std::function<bool(CMorvelCommand&)> addParameter;
};

// Each case is a value that is easy to get wrong: empty versus NULL text and binary, the int
// limits, Booleans, times with and without a fraction, a date and a 38-digit numeric.
std::vector<WriteCase> WriteCases() {
  using ado::Variant;
  const int in = ado::adParamInput;
  return {
      {"empty text", "t", "''", [](CMorvelRecordset& r) { return r.SetFieldValue("t", QString("")); },
       [=](CMorvelCommand& c) { return c.AddParameter("t", ado::adVarChar, in, 20, QString("")); }},
      {"empty text through a parameter object", "t", "''", [](CMorvelRecordset& r) { return r.SetFieldValue("t", ""); },
       [=](CMorvelCommand& c) {
         // Built with size 0 and given its value afterwards, unlike the cases that pass the value
         // to AddParameter.
         CMorvelParameter parameter(ado::adVarChar, 0, in, "t");
         return parameter.SetValue(QString("")) && c.AddParameter(&parameter);
       }},
      {"NULL text", "t", "NULL", [](CMorvelRecordset& r) { return r.SetFieldEmpty("t"); },
       [=](CMorvelCommand& c) { return c.AddParameter("t", ado::adVarChar, in, 20, Variant::Null(), 0, 0); }},
      {"empty binary", "b", BinaryLiteral(""),
       [](CMorvelRecordset& r) { return r.SetFieldValue("b", Variant::FromBytes(QByteArray())); },
       [=](CMorvelCommand& c) { return c.AddParameter("b", ado::adVarBinary, in, 0, Variant::FromBytes(QByteArray()), 0, 0); }},
      {"NULL binary", "b", "NULL", [](CMorvelRecordset& r) { return r.SetFieldEmpty("b"); },
       [=](CMorvelCommand& c) { return c.AddParameter("b", ado::adVarBinary, in, 0, Variant::Null(), 0, 0); }},
      {"largest int", "n", QString::number(INT_MAX), [](CMorvelRecordset& r) { return r.SetFieldValue("n", INT_MAX); },
       [=](CMorvelCommand& c) { return c.AddParameter("n", ado::adInteger, in, 4, INT_MAX); }},
      {"smallest int", "n", QString::number(INT_MIN), [](CMorvelRecordset& r) { return r.SetFieldValue("n", INT_MIN); },
       [=](CMorvelCommand& c) {
         CMorvelParameter parameter(ado::adInteger, 0, in, "n");
         return parameter.SetValue(INT_MIN) && c.AddParameter(&parameter);
       }},
      {"true", "f", "TRUE", [](CMorvelRecordset& r) { return r.SetFieldValue("f", true); },
       [=](CMorvelCommand& c) { return c.AddParameter("f", ado::adBoolean, in, 0, Variant::FromBool(true), 0, 0); }},
      {"false", "f", "FALSE", [](CMorvelRecordset& r) { return r.SetFieldValue("f", false); },
       [=](CMorvelCommand& c) { return c.AddParameter("f", ado::adBoolean, in, 0, Variant::FromBool(false), 0, 0); }},
      {"time", "tm", "'10:20:30'", [](CMorvelRecordset& r) { return r.SetFieldValue("tm", TimeOfDay(10, 20, 30, 0)); },
       [=](CMorvelCommand& c) { return c.AddParameter("tm", ado::adDBTime, in, 0, TimeOfDay(10, 20, 30, 0)); }},
      {"time with a fraction", "tm", "'23:59:58.5'",
       [](CMorvelRecordset& r) { return r.SetFieldValue("tm", TimeOfDay(23, 59, 58, 500)); },
       [=](CMorvelCommand& c) { return c.AddParameter("tm", ado::adDBTime, in, 0, TimeOfDay(23, 59, 58, 500)); }},
      {"date", "dt", "'2024-01-02'",
       [](CMorvelRecordset& r) { return r.SetFieldValue("dt", QDateTime(QDate(2024, 1, 2), QTime(0, 0))); },
       [=](CMorvelCommand& c) { return c.AddParameter("dt", ado::adDBDate, in, 0, QDateTime(QDate(2024, 1, 2), QTime(0, 0))); }},
      {"numeric of 38 digits", "d", kDecimal38, [](CMorvelRecordset& r) { return r.SetFieldValue("d", Decimal38()); },
       [=](CMorvelCommand& c) { return c.AddParameter("d", ado::adNumeric, in, 0, Decimal38(), 38, 10); }},
  };
}

class WriteBackTest : public DriverTest {
 protected:
  // Returns early when the fixture skipped or failed, so no table is made and database_ stays
  // null.
  void SetUp() override {
    DriverTest::SetUp();
    if (IsSkipped() || HasFailure()) return;
    // The binary and time column types come from the fixture.
    Run(QStringLiteral("CREATE TABLE rt (id INTEGER PRIMARY KEY, t VARCHAR(20), b %1, n INTEGER, f BOOLEAN, tm %2, "
                       "d NUMERIC(38,10), dt DATE)")
            .arg(BlobType(), TimeType()));
    // The connection that every recordset and command in these tests uses.
    database_ = OpenDatabase();
  }

  // Opens a recordset over the one row with the given id and all of rt's columns, failing the test
  // on error.
  void Open(CMorvelRecordset& recordset, int id) {
    QString error;
    ASSERT_TRUE(recordset.Open(error, database_->GetActiveConnection(),
                               QStringLiteral("SELECT id, t, b, n, f, tm, d, dt FROM rt WHERE id = %1").arg(id), 0))
        << error.toStdString();
  }

  // Reads the column's stored value on a plain ODBC connection, with nullopt for SQL NULL; the
  // binary column is flagged to PlainValue.
  std::optional<QByteArray> Stored(const char* column, int id) {
    return PlainValue(QStringLiteral("SELECT %1 FROM rt WHERE id = %2").arg(column).arg(id), column == QString("b"));
  }

  std::unique_ptr<CMorvelDatabase> database_;
};

TEST_F(WriteBackTest, EditsAddedRowsAndParametersStoreWhatTheSqlLiteralStores) {
  const std::vector<WriteCase> cases = WriteCases();
  for (size_t k = 0; k < cases.size(); ++k) {
    const WriteCase& c = cases[k];
    SCOPED_TRACE(c.what);
    // Each case gets four rows. For k = 2 these are 120 for the literal, 121 added, 122 edited and
    // 123 bound, so no two cases share an id.
    const int reference = 100 + 10 * static_cast<int>(k), added = reference + 1, edited = reference + 2, bound = reference + 3;
    // The reference row is written from the SQL literal; its stored value is what the three write
    // paths must match.
    Run(QStringLiteral("INSERT INTO rt (id, %1) VALUES (%2, %3)").arg(c.column).arg(reference).arg(c.literal));
    // The edited row starts with other values in every column.
    Run(QStringLiteral("INSERT INTO rt VALUES (%1, 'x', %2, 5, FALSE, '01:02:03', 1, '1999-09-09')").arg(edited).arg(BinaryLiteral("01")));

    // Path one writes a new row through AddNew, setting its id first.
    CMorvelRecordset adding;
    Open(adding, added);
    ASSERT_TRUE(adding.AddNew());
    ASSERT_TRUE(adding.SetFieldValue("id", static_cast<long>(added)));
    ASSERT_TRUE(c.setField(adding)) << adding.GetLastErrorString().toStdString();
    EXPECT_TRUE(adding.Update()) << adding.GetLastErrorString().toStdString();

    // Path two overwrites the prepared row through Edit and Update.
    CMorvelRecordset editing;
    Open(editing, edited);
    editing.Edit();
    ASSERT_TRUE(c.setField(editing)) << editing.GetLastErrorString().toStdString();
    EXPECT_TRUE(editing.Update()) << editing.GetLastErrorString().toStdString();

    // Path three is an INSERT whose placeholders take the id and then the case's parameter, in
    // that order.
    CMorvelCommand command(database_.get(), QStringLiteral("INSERT INTO rt (id, %1) VALUES (?, ?)").arg(c.column),
                           ado::adCmdText);
    ASSERT_TRUE(command.AddParameter("id", ado::adInteger, ado::adParamInput, 4, static_cast<long>(bound)));
    ASSERT_TRUE(c.addParameter(command));
    EXPECT_TRUE(command.Execute());

    const std::optional<QByteArray> expected = Stored(c.column, reference);
    // All three paths must store byte for byte what the literal stored.
    for (int id : {added, edited, bound}) EXPECT_EQ(Stored(c.column, id), expected) << "row " << id;
    // The server finds them by the value too.
    QString match = c.literal == "NULL" ? QStringLiteral("%1 IS NULL").arg(c.column) : QStringLiteral("%1 = %2").arg(c.column, c.literal);
    EXPECT_EQ(PlainValue(QStringLiteral("SELECT COUNT(*) FROM rt WHERE id BETWEEN %1 AND %2 AND %3").arg(reference).arg(bound).arg(match)),
              QByteArray("4"));
  }
  // '' stays apart from NULL, and an empty binary value from a NULL one.
  EXPECT_EQ(Stored("t", 100), QByteArray(""));
  EXPECT_EQ(Stored("b", 130), QByteArray(""));
  EXPECT_EQ(Stored("t", 120), std::nullopt);
  EXPECT_EQ(Stored("b", 140), std::nullopt);
}

// Exposes the error text the command keeps without an accessor.
class InspectedCommand : public CMorvelCommand {
 public:
  using CMorvelCommand::CMorvelCommand;
  // Exposes the protected error text of CMorvelCommand, which the NUL test checks.
  const QString& ErrorText() const { return lastErrorText_; }
};

// A text holding a NUL character goes to the driver with its whole length: stored whole where
// the server keeps such a text, refused with the reason (and nothing written) where it does not.
TEST_F(WriteBackTest, ATextHoldingANulIsStoredWholeOrRefused) {
  // The explicit length of 9 keeps the NUL and the characters after it, which a plain C string
  // would cut off.
  const QString text = QString::fromUtf8("nul\0after", 9);
  // Only the Edit path needs an existing row; AddNew and the command insert ids 1 and 3
  // themselves.
  Run("INSERT INTO rt (id, t) VALUES (2, 'before')");
  struct Path {
    const char* what;
    int id;
    std::function<bool(QString&)> write;
  };
  const std::vector<Path> paths = {
      {"AddNew", 1,
       [&](QString& error) {
         CMorvelRecordset r;
         Open(r, 1);
         const bool written = r.AddNew() && r.SetFieldValue("id", 1L) && r.SetFieldValue("t", text) && r.Update();
         error = r.GetLastErrorString();
         return written;
       }},
      {"Edit", 2,
       [&](QString& error) {
         CMorvelRecordset r;
         Open(r, 2);
         r.Edit();
         const bool written = r.SetFieldValue("t", text) && r.Update();
         error = r.GetLastErrorString();
         return written;
       }},
      {"command parameter", 3,
       [&](QString& error) {
         InspectedCommand command(database_.get(), "INSERT INTO rt (id, t) VALUES (3, ?)", ado::adCmdText);
         const bool written = command.AddParameter("t", ado::adVarChar, ado::adParamInput, 20, text) && command.Execute();
         error = command.ErrorText();
         return written;
       }},
  };
  for (const Path& path : paths) {
    SCOPED_TRACE(path.what);
    // Read before writing, so a refused write can be shown to leave the row as it was.
    const std::optional<QByteArray> before = PlainValue(QStringLiteral("SELECT t FROM rt WHERE id = %1").arg(path.id));
    QString error;
    const bool written = path.write(error);
    // A PostgreSQL text cannot hold a NUL, so the write must fail with a message naming it.
    if (IsPostgres()) {
      EXPECT_FALSE(written);
      EXPECT_TRUE(error.contains("NUL")) << error.toStdString();
      EXPECT_EQ(PlainValue(QStringLiteral("SELECT t FROM rt WHERE id = %1").arg(path.id)), before);
    } else {
      EXPECT_TRUE(written) << error.toStdString();
      // Other servers must hold all nine characters, compared as hex so the NUL is visible.
      EXPECT_EQ(PlainValue(QStringLiteral("SELECT HEX(t) FROM rt WHERE id = %1").arg(path.id)), QByteArray("6E756C006166746572"));
    }
  }
}

TEST_F(WriteBackTest, AComputedColumnIsReadOnlyAndSaysSo) {
  Run("INSERT INTO rt (id, t) VALUES (1, 'quiet')");
  // MariaDB concatenates with CONCAT; the other servers use ||.
  const QString loud = IsMaria() ? QStringLiteral("CONCAT(t, '!')") : QStringLiteral("t || '!'");
  CMorvelRecordset recordset;
  QString error;
  ASSERT_TRUE(recordset.Open(error, database_->GetActiveConnection(), QStringLiteral("SELECT id, t, %1 AS loud FROM rt").arg(loud), 0))
      << error.toStdString();
  recordset.Edit();
  // A computed column has no table column to write, so setting it fails and the error names it in
  // quotes.
  EXPECT_FALSE(recordset.SetFieldValue("loud", QString("LOUD")));
  EXPECT_TRUE(recordset.GetLastErrorString().contains("\"loud\"")) << recordset.GetLastErrorString().toStdString();
  QString shown;
  // Reading the column still works and shows the server's value.
  ASSERT_TRUE(recordset.GetFieldValue("loud", shown, ""));
  EXPECT_EQ(shown, "quiet!");
  // The table's own columns are still written.
  ASSERT_TRUE(recordset.SetFieldValue("t", QString("calm")));
  ASSERT_TRUE(recordset.Update()) << recordset.GetLastErrorString().toStdString();
  EXPECT_EQ(Scalar("SELECT t FROM rt WHERE id = 1"), "calm");
  ASSERT_TRUE(recordset.AddNew());
  // Index 2 is the computed column (id is 0, t is 1), refused in a new row too; CancelUpdate
  // leaves the added row unsaved.
  EXPECT_FALSE(recordset.SetFieldValue(2, QString("new")));
  recordset.CancelUpdate();
}

TEST_F(WriteBackTest, AKeylessRowHoldingATimeIsEditedAndFoundByIt) {
  // Without a primary key, the recordset must find a row for its update by the values it read.
  Run(QStringLiteral("CREATE TABLE shifts (starts %1, who VARCHAR(10))").arg(TimeType()));
  Run("INSERT INTO shifts VALUES ('06:00:00', 'ann')");
  Run("INSERT INTO shifts VALUES ('14:30:15.25', 'bob')");
  CMorvelRecordset recordset;
  QString error;
  ASSERT_TRUE(recordset.Open(error, database_->GetActiveConnection(), "SELECT starts, who FROM shifts ORDER BY starts", 0))
      << error.toStdString();
  // The first row in order is ann's at 06:00.
  recordset.Edit();
  ASSERT_TRUE(recordset.SetFieldValue("who", QString("cid")));
  ASSERT_TRUE(recordset.Update()) << recordset.GetLastErrorString().toStdString();
  recordset.MoveNext();
  recordset.Edit();
  // 750 becomes .75 of a second. The row is located by its old fractional time 14:30:15.25 and
  // stored with the new one.
  ASSERT_TRUE(recordset.SetFieldValue("starts", TimeOfDay(15, 0, 0, 750)));
  ASSERT_TRUE(recordset.Update()) << recordset.GetLastErrorString().toStdString();
  EXPECT_EQ(Scalar("SELECT who FROM shifts WHERE starts = '06:00:00'"), "cid");
  EXPECT_EQ(Scalar("SELECT who FROM shifts WHERE starts = '15:00:00.75'"), "bob");
  // Changed by someone else meanwhile: found no more, nothing written.
  Run("UPDATE shifts SET starts = '07:00:00' WHERE who = 'cid'");
  // The recordset still holds 06:00 while the table now has 07:00, so Update must report false
  // rather than succeed on zero rows.
  recordset.MoveFirst();
  recordset.Edit();
  ASSERT_TRUE(recordset.SetFieldValue("who", QString("dee")));
  EXPECT_FALSE(recordset.Update());
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM shifts WHERE who = 'dee'"), "0");
}

// Another database (an attached SQLite file, another MariaDB database) or schema holding a
// table of the same name as one in the default one.
class OtherTableTest : public WriteBackTest {
 protected:
  // Creates tw in the default place and a second tw with other contents in other_, so a write
  // aimed at the wrong table shows up.
  void SetUp() override {
    WriteBackTest::SetUp();
    if (IsSkipped() || HasFailure()) return;
    Run("CREATE TABLE tw (id INTEGER PRIMARY KEY, v VARCHAR(10))");
    Run("INSERT INTO tw VALUES (1, 'mine')");
    Run("INSERT INTO tw VALUES (2, 'mine too')");
    QString error;
    // SQLite attaches a fresh temporary file as the other database.
    if (IsSqlite()) {
      other_ = QStringLiteral("other");
      ASSERT_TRUE(database_->Execute(
          QStringLiteral("ATTACH DATABASE '%1' AS other").arg(QString::fromStdString(testenv::newTempPath(".db"))), error))
          << error.toStdString();
    } else if (IsMaria()) {
      // MariaDB uses a separate database, under the name the test environment returns.
      other_ = QString::fromStdString(testenv::createMariaDatabase("morvelother"));
    } else {
      // Any other server uses a schema named other.
      other_ = QStringLiteral("other");
      ASSERT_TRUE(database_->Execute("CREATE SCHEMA other", error)) << error.toStdString();
    }
    for (const char* sql : {"CREATE TABLE %1.tw (id INTEGER PRIMARY KEY, v VARCHAR(10))", "INSERT INTO %1.tw VALUES (1, 'theirs')",
                            "INSERT INTO %1.tw VALUES (2, 'theirs too')"})
      ASSERT_TRUE(database_->Execute(QString::fromLatin1(sql).arg(other_), error)) << error.toStdString();
  }

  // Read on the test's own connection, which sees the attached file.
  QString OtherValue(const QString& query) {
    // query takes other_ at %1; an empty result leaves the returned text empty.
    CMorvelRecordset recordset;
    QString error, value;
    EXPECT_TRUE(recordset.Open(error, database_->GetActiveConnection(), query.arg(other_), 0)) << error.toStdString();
    if (!recordset.IsEOF()) recordset.GetFieldValue(0, value, "");
    return value;
  }

  QString other_;
};

TEST_F(OtherTableTest, EditsAndDeletesLandInTheTableTheRowCameFrom) {
  CMorvelRecordset recordset;
  QString error;
  ASSERT_TRUE(recordset.Open(error, database_->GetActiveConnection(), QStringLiteral("SELECT id, v FROM %1.tw ORDER BY id").arg(other_), 0))
      << error.toStdString();
  // Edits row 1, then deletes row 2 and adds row 3, all in other_'s table.
  recordset.Edit();
  ASSERT_TRUE(recordset.SetFieldValue("v", QString("edited")));
  ASSERT_TRUE(recordset.Update()) << recordset.GetLastErrorString().toStdString();
  recordset.MoveNext();
  ASSERT_TRUE(recordset.Delete());
  ASSERT_TRUE(recordset.AddNew());
  ASSERT_TRUE(recordset.SetFieldValue("id", 3L));
  ASSERT_TRUE(recordset.SetFieldValue("v", QString("added")));
  ASSERT_TRUE(recordset.Update()) << recordset.GetLastErrorString().toStdString();

  EXPECT_EQ(OtherValue("SELECT v FROM %1.tw WHERE id = 1"), "edited");
  // COUNT(*) reads back as text, and it is 0 once the delete has landed.
  EXPECT_EQ(OtherValue("SELECT COUNT(*) FROM %1.tw WHERE id = 2"), "0");
  EXPECT_EQ(OtherValue("SELECT v FROM %1.tw WHERE id = 3"), "added");
  // The default database's table of the same name is untouched.
  EXPECT_EQ(Scalar("SELECT v FROM tw WHERE id = 1"), "mine");
  EXPECT_EQ(Scalar("SELECT v FROM tw WHERE id = 2"), "mine too");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM tw"), "2");
}

}  // namespace
