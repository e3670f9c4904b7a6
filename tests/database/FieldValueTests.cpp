// Values of every kind of column read through the text form and the typed forms.
#include "DriverFixture.h"

#include <QByteArray>

#include <string_view>

namespace {

using FieldValueTest = DriverTest;

struct TextCase {
  const char* column;
  QString expected;
};

// The row puts a NULL in z and an empty text in e, so that the two can be told apart. The decimal
// and timestamp column types come from the fixture's DecimalType() and TimestampType().
TEST_F(FieldValueTest, EveryColumnTypeBecomesItsText) {
  Run(QStringLiteral("CREATE TABLE kinds (i INTEGER, s SMALLINT, b BIGINT, r REAL, d DOUBLE PRECISION, "
                     "exact %1, ts %2, dt DATE, t VARCHAR(20), z VARCHAR(5), e VARCHAR(5))")
          .arg(DecimalType(), TimestampType()));
  Run("INSERT INTO kinds VALUES (-42, 7, 9000000000123, 0.1, 12345678901, 1234567890.12, "
      "'2018-01-27 13:05:09', '2018-01-27', 'text', NULL, '')");
  auto database = OpenDatabase();
  CMorvelRecordset recordset;
  QString error;
  ASSERT_TRUE(recordset.Open(error, database->GetActiveConnection(), "SELECT * FROM kinds", 0)) << error.toStdString();
  // Each expected text is exact: the DATE column comes back with a midnight time, and the double
  // comes back in exponent form with a three-digit exponent.
  const TextCase cases[] = {
      {"i", "-42"},
      {"s", "7"},
      {"b", "9000000000123"},
      // SQLite keeps REAL as an 8-byte real, PostgreSQL as a 4-byte one: both read back as 0.1.
      {"r", "0.1"},
      {"d", "1.2345678901e+010"},
      // Exact, not through a double: 1234567890.12 keeps its cents.
      {"exact", "1234567890.12"},
      {"ts", "2018-01-27 13:05:09"},
      {"dt", "2018-01-27 00:00:00"},
      {"t", "text"},
      {"z", ""},
      {"e", ""},
  };
  // One text takes every value in turn, as a caller reading a row into one string does: each
  // read replaces all of the value before, and a NULL stays apart from an empty text.
  QString value = "a stale text longer than any value";
  // The same QString is reused for every case, so a read that only overwrote a prefix would leave
  // stale characters behind.
  for (const TextCase& c : cases) {
    EXPECT_TRUE(recordset.GetFieldValue(c.column, value, "")) << c.column;
    EXPECT_EQ(value, c.expected) << c.column;
    // QString's == treats a null text and an empty one as equal, so null-ness is checked on its
    // own here: only z, the SQL NULL, may give a null QString, while e, stored as '', must be
    // empty but not null.
    EXPECT_EQ(value.isNull(), c.column == std::string_view("z")) << c.column;
  }
  QString day;
  // A non-empty third argument is a format for the value. Here it keeps only the date part of the
  // timestamp.
  ASSERT_TRUE(recordset.GetFieldValue("ts", day, "%Y-%m-%d"));
  EXPECT_EQ(day, "2018-01-27");
  // A NULL counts as both null and empty.
  EXPECT_TRUE(recordset.IsFieldNull("z"));
  EXPECT_TRUE(recordset.IsFieldEmpty("z"));
  EXPECT_FALSE(recordset.IsFieldNull("t"));
  // An unknown field is not reported as null. It sets the last error instead, whose text starts
  // with the query and then the error source and code.
  EXPECT_FALSE(recordset.IsFieldNull("no_such_field"));
  EXPECT_TRUE(recordset.GetLastErrorString().startsWith("Query = SELECT * FROM kinds\nCFerrantDatabase Error\n\tCode = 800a0cc1"))
      << recordset.GetLastErrorString().toStdString();
}

// Each case reads a value as text and writes that text back through a prepared statement into a
// table of the same type. The two tables are then joined on equality, so a count of 1 means the
// text kept the exact value. For example, the BIGINT -9007199254740993 would become ...992 if it
// passed through a double.
TEST_F(FieldValueTest, NumberAndTimeTextsCopiedThroughPreparedStatementsKeepTheirValues) {
  struct Case {
    const char* type;
    const char* literal;
  };
  std::vector<Case> cases = {
      {"DOUBLE PRECISION", "12345678901"},
      {"DOUBLE PRECISION", "-2.5e-7"},
      {"DOUBLE PRECISION", "1e300"},
      {"REAL", "0.1"},
      {"BIGINT", "-9007199254740993"},
      {"TIMESTAMP", "'2018-01-27 13:05:09.123456'"},
      {"TIMESTAMP", "'2018-01-27 13:05:09.5'"},
  };
  // The SQLite driver hands reals over with 15 digits and SQLite keeps DECIMAL as a real;
  // PostgreSQL keeps and gives every digit.
  if (!IsSqlite()) {
    cases.push_back({"DOUBLE PRECISION", "0.12345678901234567"});
    cases.push_back({"DECIMAL(30,10)", "12345678901234567890.0123456789"});
  }
  auto database = OpenDatabase();
  // The counter gives each case its own pair of tables, source<n> and copy<n>, so no case sees
  // another's rows.
  int table = 0;
  for (const Case& c : cases) {
    QString source = QStringLiteral("source%1").arg(++table), copy = QStringLiteral("copy%1").arg(table);
    Run(QStringLiteral("CREATE TABLE %1 (v %2)").arg(source, c.type));
    Run(QStringLiteral("CREATE TABLE %1 (v %2)").arg(copy, c.type));
    Run(QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(source, c.literal));
    CMorvelRecordset recordset;
    QString error, text;
    ASSERT_TRUE(recordset.Open(error, database->GetActiveConnection(), "SELECT v FROM " + source, 0)) << error.toStdString();
    ASSERT_TRUE(recordset.GetFieldValue(0, text, ""));
    CPreparedParamArray params;
    // The text read back is the only non-empty entry of the single parameter bound to the marker.
    params.Add({"", text, "", "", ""});
    ASSERT_TRUE(database->ExecutePrepared("INSERT INTO " + copy + " VALUES (?)", params, error)) << error.toStdString();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM %1, %2 WHERE %1.v = %2.v").arg(source, copy)), "1")
        << c.type << " " << c.literal << " became " << text.toStdString();
  }
}

// The typed overloads convert when the value fits and return false when it does not. A NULL reads
// as the type's empty value.
TEST_F(FieldValueTest, TypedFormsConvertAndRefuseWhatTheyCannotHold) {
  Run(QStringLiteral("CREATE TABLE typed (i INTEGER, b BIGINT, ts %1, t VARCHAR(10), n INTEGER)").arg(TimestampType()));
  Run("INSERT INTO typed VALUES (70000, 9000000000123, '2018-01-27 13:05:09', 'abc', NULL)");
  auto database = OpenDatabase();
  CMorvelRecordset recordset;
  QString error;
  ASSERT_TRUE(recordset.Open(error, database->GetActiveConnection(), "SELECT * FROM typed", 0)) << error.toStdString();
  int small = 0;
  // 70000 is outside the 16-bit range but fits an int, so it must come through unchanged.
  ASSERT_TRUE(recordset.GetFieldValue("i", small));
  EXPECT_EQ(small, 70000);
  EXPECT_FALSE(recordset.GetFieldValue("b", small));  // too large for an int: refused, not cut
  long big = 0;
  // Index 1 is column b.
  ASSERT_TRUE(recordset.GetFieldValue(1, big));
  EXPECT_EQ(big, 9000000000123L);
  double real = 0;
  // Worked number: 13:05:09 is 47109 seconds, and 47109 / 86400 = 0.5452430556. That fraction is
  // added to the 43127 whole days of 2018-01-27.
  ASSERT_TRUE(recordset.GetFieldValue("ts", real));
  EXPECT_NEAR(real, 43127.5452430556, 1e-9);  // days since 30 December 1899
  QDateTime when;
  ASSERT_TRUE(recordset.GetFieldValue("ts", when));
  EXPECT_EQ(when, QDateTime(QDate(2018, 1, 27), QTime(13, 5, 9)));
  // The text "abc" cannot become a date, so this read fails.
  EXPECT_FALSE(recordset.GetFieldValue("t", when));
  // A NULL read into a QDateTime succeeds and gives a null QDateTime.
  ASSERT_TRUE(recordset.GetFieldValue("n", when));
  EXPECT_TRUE(when.isNull());
  long fromNull = 5;
  // A NULL read into a long succeeds and overwrites the 5 with 0.
  ASSERT_TRUE(recordset.GetFieldValue("n", fromNull));
  EXPECT_EQ(fromNull, 0);
  ado::Variant raw;
  // The ado::Variant overload gives the value without conversion.
  ASSERT_TRUE(recordset.GetFieldValue("t", raw));
  EXPECT_EQ(raw.TextValue(), "abc");
}

TEST_F(FieldValueTest, ByteArraysHaveNoTextButComeInChunks) {
  Run(QStringLiteral("CREATE TABLE blobs (id INTEGER, data %1, body TEXT)").arg(BlobType()));
  QByteArray bytes;
  // The bytes run from 0 to 249 and include zero bytes, so any handling that stops at a NUL would
  // show up as a short read.
  for (int i = 0; i < 250; ++i) bytes.append(static_cast<char>(i));
  const QString body = QString(120, QChar(0x00E9)) + QString(130, 'x');  // 250 characters, 370 bytes
  {
    auto database = OpenDatabase();
    CMorvelRecordset recordset;
    QString error;
    ASSERT_TRUE(recordset.Open(error, database->GetActiveConnection(), "blobs", 2)) << error.toStdString();
    ASSERT_TRUE(recordset.AddNew());
    // The 1L literal selects the long overload.
    ASSERT_TRUE(recordset.SetFieldValue("id", 1L));
    // Appended in two pieces: the second continues the first.
    ASSERT_TRUE(recordset.AppendChunk("data", bytes.constData(), 100));
    // Index 1 is the data column (id 0, data 1, body 2). The second chunk starts at byte 100,
    // where the first one ended.
    ASSERT_TRUE(recordset.AppendChunk(1, bytes.constData() + 100, 150));
    ASSERT_TRUE(recordset.SetFieldValue("body", body));
    // The write happens inside its own block, so the first database object is gone before the row
    // is read back on a fresh one.
    ASSERT_TRUE(recordset.Update()) << recordset.GetLastErrorString().toStdString();
  }
  auto database = OpenDatabase();
  CMorvelRecordset recordset;
  QString error;
  ASSERT_TRUE(recordset.Open(error, database->GetActiveConnection(), "SELECT * FROM blobs", 0)) << error.toStdString();
  QString text = "unchanged";
  // A binary column has no text form: the read fails and leaves the text untouched.
  EXPECT_FALSE(recordset.GetFieldValue("data", text, ""));
  EXPECT_EQ(text, "unchanged");
  CMorvelFieldInfo info;
  recordset.GetFieldInfo("data", &info);
  // An actualSize of 250, the sum of both chunks, shows that the second chunk extended the first
  // instead of replacing it.
  EXPECT_EQ(info.actualSize, 250);
  QByteArray read;
  ASSERT_TRUE(recordset.GetChunk("data", read));
  EXPECT_EQ(read, bytes);
  QString longText;
  // Index 2 is body. Reading it into a QString decodes the whole text, all 250 characters.
  ASSERT_TRUE(recordset.GetChunk(2, longText));
  EXPECT_EQ(longText, body);
  // In bytes a text's chunks hold whole characters, none cut or dropped.
  CMorvelRecordset again;
  ASSERT_TRUE(again.Open(error, database->GetActiveConnection(), "SELECT body FROM blobs", 0)) << error.toStdString();
  QByteArray textBytes;
  // Read as bytes, the same text gives its UTF-8 encoding, the 370 bytes.
  ASSERT_TRUE(again.GetChunk("body", textBytes));
  EXPECT_EQ(textBytes, body.toUtf8());
  // A missing field fails and leaves the previous contents of longText as they were.
  EXPECT_FALSE(recordset.GetChunk("missing", longText));
  EXPECT_EQ(longText, body);
}

// Characters of one to four UTF-8 bytes, in turn: a cut at any byte splits each kind somewhere.
QString MixedText(int repeats) {
  // Each repeat is 1 + 2 + 3 + 4 = 10 bytes holding 4 characters, so 40 repeats make 400 bytes.
  return QString::fromUtf8("x\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80").repeated(repeats);
}

TEST_F(FieldValueTest, TextAppendedInChunksKeepsTheCharactersCutBetweenThem) {
  Run("CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT)");
  const QByteArray text = MixedText(40).toUtf8();  // 400 bytes
  // Sizes 3, 7 and 100 do not divide the 10-byte pattern, so their cuts land inside each kind of
  // character, with 4093 passing the 400 bytes as a single chunk. The std::min trims the last
  // piece: with size 7, the 400 bytes become 57 pieces of 7 and one of 1.
  const int pieceSizes[] = {1, 2, 3, 5, 7, 100, 4093};
  auto database = OpenDatabase();
  for (int size : pieceSizes) {
    SCOPED_TRACE(size);
    CMorvelRecordset recordset;
    QString error;
    ASSERT_TRUE(recordset.Open(error, database->GetActiveConnection(), "notes", 2)) << error.toStdString();
    ASSERT_TRUE(recordset.AddNew());
    // The piece size doubles as the id, so each pass adds its own row, which the check below reads
    // back by that id.
    ASSERT_TRUE(recordset.SetFieldValue("id", static_cast<long>(size)));
    for (int at = 0; at < text.size(); at += size) {
      ASSERT_TRUE(recordset.AppendChunk("body", text.constData() + at, std::min<int>(size, text.size() - at)))
          << recordset.GetLastErrorString().toStdString();
    }
    ASSERT_TRUE(recordset.Update()) << recordset.GetLastErrorString().toStdString();
    // PlainValue returns raw bytes, so the comparison is byte for byte.
    EXPECT_EQ(PlainValue(QStringLiteral("SELECT body FROM notes WHERE id = %1").arg(size)), text);
  }
  // An edit's chunks follow what it set before them, their first character completing its last.
  Run("INSERT INTO notes VALUES (0, 'old')");
  CMorvelRecordset recordset;
  QString error;
  ASSERT_TRUE(recordset.Open(error, database->GetActiveConnection(), "SELECT id, body FROM notes WHERE id = 0", 0))
      << error.toStdString();
  recordset.Edit();
  ASSERT_TRUE(recordset.SetFieldValue("body", QString("x")));
  // Neither one-byte chunk is a character alone. Only joined after the "x" do they make one
  // two-byte character.
  ASSERT_TRUE(recordset.AppendChunk("body", "\xC3", 1));
  ASSERT_TRUE(recordset.AppendChunk("body", "\xA9", 1));
  ASSERT_TRUE(recordset.Update()) << recordset.GetLastErrorString().toStdString();
  EXPECT_EQ(PlainValue("SELECT body FROM notes WHERE id = 0"), QByteArray("x\xC3\xA9"));
}

TEST_F(FieldValueTest, ChunksThatAreNoTextAreRefusedAndTheEditKeepsWhatCameBefore) {
  Run("CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT)");
  Run("INSERT INTO notes VALUES (1, 'old')");
  auto database = OpenDatabase();
  CMorvelRecordset recordset;
  QString error;
  ASSERT_TRUE(recordset.Open(error, database->GetActiveConnection(), "SELECT id, body FROM notes", 0)) << error.toStdString();
  recordset.Edit();
  // The chunk ends two bytes into a three-byte character. It is accepted because a later chunk may
  // complete it.
  ASSERT_TRUE(recordset.AppendChunk("body", "ab\xE2\x82", 4));
  // A byte that cannot follow the first two of a character, and a byte no character starts with.
  EXPECT_FALSE(recordset.AppendChunk("body", "c", 1));
  EXPECT_TRUE(recordset.GetLastErrorString().contains("not UTF-8")) << recordset.GetLastErrorString().toStdString();
  EXPECT_FALSE(recordset.AppendChunk("body", "\xFF", 1));
  // Ending inside a character, the edit is not written and stays open for the rest.
  EXPECT_FALSE(recordset.Update());
  EXPECT_TRUE(recordset.GetLastErrorString().contains("inside a character")) << recordset.GetLastErrorString().toStdString();
  // The refused Update left the stored value untouched.
  EXPECT_EQ(PlainValue("SELECT body FROM notes WHERE id = 1"), QByteArray("old"));
  // The bytes held before the refusals are still pending, so this byte completes the character and
  // the next Update writes it.
  ASSERT_TRUE(recordset.AppendChunk("body", "\xAC", 1)) << recordset.GetLastErrorString().toStdString();
  ASSERT_TRUE(recordset.Update()) << recordset.GetLastErrorString().toStdString();
  EXPECT_EQ(PlainValue("SELECT body FROM notes WHERE id = 1"), QByteArray("ab\xE2\x82\xAC"));
}

TEST_F(FieldValueTest, TextReadInChunksComesWholeAtEveryRead) {
  Run("CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT)");
  // A four-byte character across the first chunk's edge, characters of every size across each
  // edge, and nothing at all.
  const QString texts[] = {QString(99, 'a') + QString::fromUtf8("\xF0\x9F\x98\x80") + "z",
                           QString(98, 'a') + QString::fromUtf8("\xE2\x82\xAC\xC3\xA9") + "z", MixedText(40), QString()};
  auto database = OpenDatabase();
  // Each id indexes texts, and the fourth text is a null QString that must read back as empty.
  for (int id = 0; id < 4; ++id) {
    CMorvelRecordset adding;
    QString error;
    ASSERT_TRUE(adding.Open(error, database->GetActiveConnection(), "notes", 2)) << error.toStdString();
    ASSERT_TRUE(adding.AddNew());
    ASSERT_TRUE(adding.SetFieldValue("id", static_cast<long>(id)));
    ASSERT_TRUE(adding.SetFieldValue("body", texts[id]));
    ASSERT_TRUE(adding.Update()) << adding.GetLastErrorString().toStdString();
  }
  CMorvelRecordset recordset;
  QString error;
  ASSERT_TRUE(recordset.Open(error, database->GetActiveConnection(), "SELECT id, body FROM notes ORDER BY id", 0))
      << error.toStdString();
  // MoveNext runs in the loop's step, so each pass stays on the row whose id it checks, in ORDER
  // BY id order.
  for (int id = 0; id < 4; ++id, recordset.MoveNext()) {
    SCOPED_TRACE(id);
    // The stored bytes are checked first, so a failed chunk read is not mistaken for a bad write.
    ASSERT_EQ(PlainValue(QStringLiteral("SELECT body FROM notes WHERE id = %1").arg(id)), texts[id].toUtf8());
    // Each read of the field starts at its beginning, whatever form read it before.
    for (int read = 0; read < 2; ++read) {
      // The "stale" contents must be replaced, not appended to.
      QByteArray bytes = "stale";
      ASSERT_TRUE(recordset.GetChunk("body", bytes));
      EXPECT_EQ(bytes, texts[id].toUtf8());
      QString text = "stale";
      ASSERT_TRUE(recordset.GetChunk(1, text));
      EXPECT_EQ(text, texts[id]);
    }
  }
}

TEST_F(FieldValueTest, AppendChunkOutsideAnEditIsRefusedAndCloseWritesNothing) {
  Run(QStringLiteral("CREATE TABLE blobs (id INTEGER PRIMARY KEY, data %1)").arg(BlobType()));
  Run("INSERT INTO blobs (id) VALUES (1)");
  {
    auto database = OpenDatabase();
    CMorvelRecordset recordset;
    QString error;
    ASSERT_TRUE(recordset.Open(error, database->GetActiveConnection(), "SELECT id, data FROM blobs", 0)) << error.toStdString();
    // With no Edit or AddNew open, a chunk is refused with kIllegalOperation.
    EXPECT_FALSE(recordset.AppendChunk("data", "abc", 3));
    EXPECT_EQ(recordset.GetLastError(), ado::kIllegalOperation);
    EXPECT_FALSE(recordset.AppendChunk(1, "abc", 3));
    // The field is still null: the refused chunks left nothing pending.
    EXPECT_TRUE(recordset.IsFieldNull("data"));
    recordset.Close();
  }
  // This is read after the recordset and database are gone, so it shows Close wrote nothing.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM blobs WHERE data IS NULL"), "1");
}

}  // namespace
