// Results read in blocks of rows with bound buffers, as a recordset opens them: values that
// outgrow their buffers (a driver that reports a column's size loosely, long text and binary),
// NULLs and empty values at a block's edges, the last partial block and an empty result, read
// whole and forward, with the driver reading everything at once or row by row.
#include "DriverFixture.h"

#include <QByteArray>

#include <optional>

namespace {

constexpr int kBlock = static_cast<int>(ado::RowStream::kRowsPerBlock);
constexpr int kRows = 2 * kBlock + 7;

// One row of blocks(id, short, note, data, tail); each column's cases fall on a block's first
// and last rows, inside a block and in the last, partial block.
struct BlockRow {
  std::optional<QString> shortText;  // declared VARCHAR(5) where the driver lets more in
  std::optional<QString> note;       // TEXT
  std::optional<QByteArray> data;    // binary
  std::optional<long> tail;          // a bound column after the long ones
};

bool IsEdge(int id) { return id == 1 || id == kBlock || id == kBlock + 1 || id == kBlock + 100 || id == kRows; }

BlockRow RowOf(int id) {
  BlockRow row;
  if (IsEdge(id)) {
    row.shortText = QString(2500, QChar(0x00E9)) + QString::number(id);  // far past the reported size
  } else if (id % 11 == 0) {
    row.shortText = QString();
  } else if (id % 13 == 0) {
    row.shortText = QString(5, QChar(0x00E9));
  } else if (id % 7 != 0) {
    row.shortText = QStringLiteral("s%1").arg(id % 1000);
  }
  if (IsEdge(id) || id == kBlock - 1) {
    row.note = QStringLiteral("n%1 ").arg(id) + QString(3000, 'x');
  } else if (id % 17 == 0) {
    row.note = QString();
  } else if (id % 5 != 0) {
    row.note = QStringLiteral("note %1").arg(id);
  }
  if (id % 3 != 0) {
    QByteArray bytes;
    const int size = IsEdge(id) || id % 9 == 1 ? 2000 + id : id % 50;
    for (int i = 0; i < size; ++i) bytes.append(static_cast<char>((i * 7 + id) % 256));  // NUL bytes included
    row.data = bytes;
  }
  if (id % 19 != 0) row.tail = id * 3L;
  return row;
}

QString TextLiteral(const std::optional<QString>& text) {
  if (!text) return QStringLiteral("NULL");
  return QLatin1Char('\'') + *text + QLatin1Char('\'');
}

QString BinaryLiteral(const std::optional<QByteArray>& bytes) {
  if (!bytes) return QStringLiteral("NULL");
  const QString hex = QString::fromLatin1(bytes->toHex());
  return DriverTest::IsPostgres() ? QStringLiteral("decode('%1', 'hex')").arg(hex) : QStringLiteral("X'%1'").arg(hex);
}

// SQLite keeps more than a VARCHAR's declared length; PostgreSQL's VARCHAR without a length is
// reported at the driver's default size; MariaDB refuses what does not fit, so its column is just
// wide enough.
QString ShortTextType() {
  if (DriverTest::IsPostgres()) return QStringLiteral("VARCHAR");
  return DriverTest::IsMaria() ? QStringLiteral("VARCHAR(2600)") : QStringLiteral("VARCHAR(5)");
}

class BlockRead : public DriverTest {
 protected:
  void CreateBlocks() {
    Run(QStringLiteral("CREATE TABLE blocks (id INTEGER PRIMARY KEY, short %1, note TEXT, data %2, tail INTEGER)")
            .arg(ShortTextType(), BlobType()));
    QStringList values;
    for (int id = 1; id <= kRows; ++id) {
      const BlockRow row = RowOf(id);
      values << QStringLiteral("(%1, %2, %3, %4, %5)")
                    .arg(id)
                    .arg(TextLiteral(row.shortText), TextLiteral(row.note), BinaryLiteral(row.data),
                         row.tail ? QString::number(*row.tail) : QStringLiteral("NULL"));
    }
    Run("INSERT INTO blocks VALUES " + values.join(", "));
  }

  bool Open(CMorvelRecordset& recordset, const QString& connection, bool forwardOnly, const QString& query) {
    database_ = std::make_unique<CMorvelDatabase>();
    QString error;
    EXPECT_TRUE(database_->Open(&error, connection, "", "")) << error.toStdString();
    recordset.SetForwardOnly(forwardOnly);
    const bool opened = recordset.Open(error, database_->GetActiveConnection(), query, 0);
    EXPECT_TRUE(opened) << error.toStdString();
    return opened;
  }

  std::unique_ptr<CMorvelDatabase> database_;
};

void ExpectText(CMorvelRecordset& recordset, int field, const std::optional<QString>& expected, int id) {
  ASSERT_EQ(recordset.IsFieldNull(field), !expected) << "row " << id << " field " << field;
  if (!expected) return;
  QString text;
  ASSERT_TRUE(recordset.GetFieldValue(field, text, ""));
  EXPECT_EQ(text, *expected) << "row " << id << " field " << field;
}

void ExpectRow(CMorvelRecordset& recordset, int id) {
  const BlockRow expected = RowOf(id);
  long readId = 0;
  ASSERT_TRUE(recordset.GetFieldValue(0, readId));
  ASSERT_EQ(readId, id);
  ExpectText(recordset, 1, expected.shortText, id);
  ExpectText(recordset, 2, expected.note, id);
  ASSERT_EQ(recordset.IsFieldNull(3), !expected.data) << "row " << id;
  if (expected.data) {
    QByteArray bytes;
    ASSERT_TRUE(recordset.GetChunk(3, bytes));
    EXPECT_EQ(bytes, *expected.data) << "row " << id;
  }
  ASSERT_EQ(recordset.IsFieldNull(4), !expected.tail) << "row " << id;
  long tail = 0;
  if (expected.tail) {
    ASSERT_TRUE(recordset.GetFieldValue(4, tail));
    EXPECT_EQ(tail, *expected.tail) << "row " << id;
  }
}

// Rows 1..rows in order, then the end.
void ExpectRows(CMorvelRecordset& recordset, int rows) {
  int id = 1;
  for (; !recordset.IsEof(); recordset.MoveNext(), ++id) {
    ExpectRow(recordset, id);
    if (::testing::Test::HasFatalFailure()) return;
  }
  EXPECT_EQ(id - 1, rows);
  EXPECT_EQ(recordset.GetRecordCount(), rows);
}

struct Reading {
  const char* name;
  bool lazyDriver;
  bool forwardOnly;
};
const Reading kReadings[] = {
    {"whole", false, false},
    {"whole, driver row by row", true, false},
    {"forward", false, true},
    {"forward, driver row by row", true, true},
};

TEST_F(BlockRead, EveryValueComesBackWholeAcrossBlocks) {
  CreateBlocks();
  for (const Reading& reading : kReadings) {
    SCOPED_TRACE(reading.name);
    CMorvelRecordset recordset;
    const QString connection = reading.lazyDriver ? ReadLazily(connectionString_) : connectionString_;
    ASSERT_TRUE(Open(recordset, connection, reading.forwardOnly, "SELECT id, short, note, data, tail FROM blocks ORDER BY id"));
    ExpectRows(recordset, kRows);
    if (HasFatalFailure()) return;
  }
}

TEST_F(BlockRead, AnEmptyResultAndOneOfExactlyABlockEndCleanly) {
  CreateBlocks();
  for (const Reading& reading : kReadings) {
    SCOPED_TRACE(reading.name);
    const QString connection = reading.lazyDriver ? ReadLazily(connectionString_) : connectionString_;
    CMorvelRecordset none;
    ASSERT_TRUE(Open(none, connection, reading.forwardOnly, "SELECT id, short, note, data, tail FROM blocks WHERE id < 0"));
    EXPECT_TRUE(none.IsEof());
    EXPECT_EQ(none.GetRecordCount(), 0);

    CMorvelRecordset block;
    ASSERT_TRUE(Open(block, connection, reading.forwardOnly,
                     QStringLiteral("SELECT id, short, note, data, tail FROM blocks WHERE id <= %1 ORDER BY id").arg(kBlock)));
    ExpectRows(block, kBlock);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
