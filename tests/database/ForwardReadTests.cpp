// Forward-only recordsets, the broker's way of reading: a large result held a block at a time,
// the operations that need every row refused without losing the place, and a driver that fails
// part-way through.
#include "DriverFixture.h"

#include <QStringList>

#include <functional>

namespace {

constexpr long kBlock = static_cast<long>(ado::RowStream::kRowsPerBlock);

class ForwardRead : public DriverTest {
 protected:
  // seq(id, label): id 1..rows, label "L<id>".
  void CreateSequence(long rows) {
    Run("CREATE TABLE seq (id INTEGER PRIMARY KEY, label VARCHAR(20))");
    // One row list: MariaDB caps recursive queries at 1000 rows and reads || as OR.
    QStringList values;
    for (long id = 1; id <= rows; ++id) values << QStringLiteral("(%1, 'L%1')").arg(id);
    Run("INSERT INTO seq (id, label) VALUES " + values.join(','));
  }
  bool OpenForward(CMorvelRecordset& recordset, const QString& query) {
    QString error;
    const bool opened = TryOpenForward(recordset, query, error);
    EXPECT_TRUE(opened) << error.toStdString();
    return opened;
  }
  bool TryOpenForward(CMorvelRecordset& recordset, const QString& query, QString& error) {
    database_ = std::make_unique<CMorvelDatabase>();
    EXPECT_TRUE(database_->Open(&error, ReadLazily(connectionString_), "", "")) << error.toStdString();
    recordset.SetForwardOnly(true);
    return recordset.Open(error, database_->GetActiveConnection(), query, 0);
  }
  std::unique_ptr<CMorvelDatabase> database_;
};

long IdOf(CMorvelRecordset& recordset) {
  long id = 0;
  EXPECT_TRUE(recordset.GetFieldValue(0, id));
  return id;
}

TEST_F(ForwardRead, ALargeResultIsHeldABlockAtATimeAndReadWholeInOrder) {
  const int rows = 3000;
  CreateSequence(rows);
  CMorvelRecordset recordset;
  ASSERT_TRUE(OpenForward(recordset, "SELECT id, label FROM seq ORDER BY id"));
  EXPECT_EQ(recordset.GetRecordCount(), -1);  // not known before the last block
  long expected = 1;
  long mostHeld = 0;
  for (; !recordset.IsEof(); recordset.MoveNext(), ++expected) {
    mostHeld = std::max(mostHeld, recordset.GetRecordset()->RowsHeld());
    ASSERT_EQ(IdOf(recordset), expected);
    QString label;
    ASSERT_TRUE(recordset.GetFieldValue(1, label, ""));
    ASSERT_EQ(label, QStringLiteral("L%1").arg(expected));
  }
  EXPECT_EQ(expected - 1, rows);
  EXPECT_EQ(mostHeld, kBlock);
  EXPECT_EQ(recordset.GetRecordCount(), rows);
  EXPECT_THROW(recordset.MoveNext(), ado::ComError);
}

TEST_F(ForwardRead, AResultOfLessThanABlockIsCountedAtOnce) {
  CreateSequence(5);
  CMorvelRecordset recordset;
  ASSERT_TRUE(OpenForward(recordset, "SELECT id FROM seq WHERE id > 2 ORDER BY id"));
  EXPECT_EQ(recordset.GetRecordCount(), 3);
  CMorvelRecordset none;
  ASSERT_TRUE(OpenForward(none, "SELECT id FROM seq WHERE id > 99"));
  EXPECT_TRUE(none.IsEof());
  EXPECT_EQ(none.GetRecordCount(), 0);
}

TEST_F(ForwardRead, WhatNeedsEveryRowIsRefusedAndTheReadingGoesOn) {
  CreateSequence(kBlock + 10);
  CMorvelRecordset recordset;
  ASSERT_TRUE(OpenForward(recordset, "SELECT id, label FROM seq ORDER BY id"));
  recordset.MoveNext();
  CMorvelRecordset clone;
  // Each returns false or throws; none may move the recordset or drop its rows.
  const std::vector<std::pair<const char*, std::function<bool()>>> refused = {
      {"MovePrevious", [&] { recordset.MovePrevious(); return true; }},
      {"MoveFirst", [&] { recordset.MoveFirst(); return true; }},
      {"MoveLast", [&] { recordset.MoveLast(); return true; }},
      {"Find", [&] { return recordset.Find("id = 5"); }},
      {"SetAbsolutePosition", [&] { recordset.SetAbsolutePosition(1); return true; }},
      {"GetPageCount", [&] { return recordset.GetPageCount() >= 0; }},
      {"SetFilter", [&] { return recordset.SetFilter("id > 3"); }},
      {"SetSort", [&] { return recordset.SetSort("id DESC"); }},
      {"SaveAsXML", [&] { return recordset.SaveAsXML(QStringLiteral("/nonexistent-dir/never.xml")); }},
      {"Clone", [&] { return recordset.Clone(clone); }},
      {"GetString", [&] { return !recordset.GetString("", "", "").isEmpty(); }},
      {"Edit", [&] { recordset.Edit(); return recordset.SetFieldValue(1, QStringLiteral("changed")) && recordset.Update(); }},
  };
  for (const auto& [name, action] : refused) {
    bool done = false;
    try {
      done = action();
    } catch (const ado::ComError&) {
    }
    EXPECT_FALSE(done) << name;
    recordset.CancelUpdate();
    ASSERT_EQ(IdOf(recordset), 2) << name;
  }
  long expected = 2;
  for (; !recordset.IsEof(); recordset.MoveNext()) ASSERT_EQ(IdOf(recordset), expected++);
  EXPECT_EQ(expected - 1, kBlock + 10);
}

TEST_F(ForwardRead, AFailureInALaterBlockKeepsTheBlocksBeforeItAndEndsTheRows) {
  const long failingRow = 3 * kBlock + 40;
  CreateSequence(4 * kBlock);
  CMorvelRecordset recordset;
  // Only the failing row's value overflows a 64-bit integer.
  const QString query = QStringLiteral("SELECT id, CASE WHEN id = %1 THEN abs(-9223372036854775807 + (%2 - id)) "
                                       "ELSE id END AS n FROM seq ORDER BY id")
                            .arg(failingRow)
                            .arg(failingRow - 1);
  QString error;
  if (IsMaria()) {
    // This driver reads the whole result while executing, so the open meets the failure.
    EXPECT_FALSE(TryOpenForward(recordset, query, error));
    EXPECT_TRUE(error.contains("out of range")) << error.toStdString();
    EXPECT_FALSE(recordset.IsOpen());
    return;
  }
  // The other servers fail the fetch that reaches it, not the execution.
  ASSERT_TRUE(OpenForward(recordset, query));
  long read = 0;
  QString failure;
  try {
    for (; !recordset.IsEof(); recordset.MoveNext()) ASSERT_EQ(IdOf(recordset), ++read);
  } catch (const ado::ComError& error) {
    failure = error.Description();
  }
  EXPECT_FALSE(failure.isEmpty());
  EXPECT_EQ(read, 3 * kBlock);
  EXPECT_TRUE(recordset.IsEof());
  EXPECT_THROW(recordset.MoveNext(), ado::ComError);
}

}  // namespace
