// Moving through a recordset: bookmarks, pages, find, filter, sort, clone, requery, text export
// and XML persistence.
#include "DriverFixture.h"

#include "OdbcTestEnv.h"

#include <QFile>
#include <QXmlStreamReader>

#include <csignal>

#include <sys/resource.h>

namespace {

// Every test starts with 25 items open in id order, positioned on id 1.
class NavigationTest : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    if (IsSkipped() || HasFailure()) return;
    CreateItems(25);
    database_ = OpenDatabase();
    QString error;
    ASSERT_TRUE(recordset_.Open(error, database_->GetActiveConnection(), "SELECT id, name, amount FROM items ORDER BY id", 0))
        << error.toStdString();
  }

  // id starts at -1, and a failed read keeps it, so a missing current row shows as -1.
  int CurrentId() {
    long id = -1;
    EXPECT_TRUE(recordset_.GetFieldValue("id", id));
    return static_cast<int>(id);
  }

  std::unique_ptr<CMorvelDatabase> database_;
  CMorvelRecordset recordset_;
};

TEST_F(NavigationTest, MovesBothWaysAndStopsAtTheEnds) {
  EXPECT_EQ(recordset_.GetRecordCount(), 25);
  EXPECT_EQ(CurrentId(), 1);
  recordset_.MoveLast();
  EXPECT_EQ(CurrentId(), 25);
  recordset_.MovePrevious();
  EXPECT_EQ(CurrentId(), 24);
  recordset_.MoveFirst();
  recordset_.MovePrevious();
  EXPECT_TRUE(recordset_.IsBOF());
  EXPECT_FALSE(recordset_.IsEOF());
  // Moving past BOF throws a ComError; it does not return false.
  EXPECT_THROW(recordset_.MovePrevious(), ado::ComError);
  recordset_.MoveNext();
  EXPECT_EQ(CurrentId(), 1);
  QString text = "kept";
  recordset_.MoveLast();
  recordset_.MoveNext();
  EXPECT_TRUE(recordset_.IsEof());
  EXPECT_FALSE(recordset_.GetFieldValue("id", text, ""));  // no current row: recorded, text kept
  EXPECT_EQ(text, "kept");
  // With no current row, the read fails and records this code.
  EXPECT_EQ(recordset_.GetLastError(), 0x800A0BCDu);
}

TEST_F(NavigationTest, BookmarksReturnToTheirRow) {
  // No bookmark has been taken yet, so there is nothing to return to.
  EXPECT_FALSE(recordset_.SetBookmark());
  recordset_.SetAbsolutePosition(5);
  // Saves the position of row 5 inside the recordset, and SetBookmark later returns there from the
  // last row.
  recordset_.GetBookmark();
  recordset_.MoveLast();
  ASSERT_TRUE(recordset_.SetBookmark());
  EXPECT_EQ(CurrentId(), 5);
  EXPECT_EQ(recordset_.GetAbsolutePosition(), 5);
}

TEST_F(NavigationTest, PagesSplitTheRows) {
  // With the default size of 10, the 25 rows make 3 pages, and page 3 starts at row 21.
  EXPECT_EQ(recordset_.GetPageSize(), 10);
  EXPECT_EQ(recordset_.GetPageCount(), 3);
  recordset_.SetAbsolutePage(3);
  EXPECT_EQ(CurrentId(), 21);
  EXPECT_EQ(recordset_.GetAbsolutePage(), 3);
  recordset_.SetPageSize(5);
  // With a size of 5 there are 5 pages; the current row, 21, is on page (21 - 1) / 5 + 1 = 5.
  EXPECT_EQ(recordset_.GetPageCount(), 5);
  EXPECT_EQ(recordset_.GetAbsolutePage(), 5);
  recordset_.SetAbsolutePosition(6);
  EXPECT_EQ(recordset_.GetAbsolutePage(), 2);
  // Page 6 and position 26 lie beyond the rows, so both throw.
  EXPECT_THROW(recordset_.SetAbsolutePage(6), ado::ComError);
  EXPECT_THROW(recordset_.SetAbsolutePosition(26), ado::ComError);
  recordset_.MoveLast();
  recordset_.MoveNext();
  EXPECT_EQ(recordset_.GetAbsolutePosition(), ado::adPosEOF);
}

TEST_F(NavigationTest, FindsForwardBackwardAndNext) {
  // amount is 1.5 times id here, so id 6 holds 9 and id 7 is the first above 10, at 10.5.
  ASSERT_TRUE(recordset_.FindFirst("amount > 10"));
  EXPECT_EQ(CurrentId(), 7);
  ASSERT_TRUE(recordset_.FindNext());
  EXPECT_EQ(CurrentId(), 8);
  // Searching forward from id 8 with the * wildcard, name2 (id 2) lies behind, so name20 is the
  // first match.
  ASSERT_TRUE(recordset_.Find("name LIKE 'name2*'", 1));
  EXPECT_EQ(CurrentId(), 20);
  // Searching backward from id 20, the first match is 4.
  ASSERT_TRUE(recordset_.Find("id < 5", -1));
  EXPECT_EQ(CurrentId(), 4);
  ASSERT_TRUE(recordset_.FindNext());
  EXPECT_EQ(CurrentId(), 3);  // backward from 4, skipping the found row itself
  EXPECT_FALSE(recordset_.Find("id = 99", 1));
  EXPECT_TRUE(recordset_.IsEOF());
  // Only 1 and -1 are directions; the stored direction goes back to forward.
  EXPECT_FALSE(recordset_.Find("id < 5", 0));
  ASSERT_TRUE(recordset_.FindNext());  // from the last found row, id 3
  EXPECT_EQ(CurrentId(), 4);
  EXPECT_FALSE(recordset_.Find("no_such_field = 1", 1));
  EXPECT_TRUE(recordset_.GetLastErrorString().contains("no_such_field")) << recordset_.GetLastErrorString().toStdString();
}

TEST_F(NavigationTest, BigIntegersSharingADoubleAreFoundFilteredAndDeletedApart) {
  // 9007199254740992 is 2^53, and the next integer rounds to the same double, so the two keys must
  // be compared as integers.
  Run("CREATE TABLE bign (id BIGINT PRIMARY KEY)");
  Run("INSERT INTO bign VALUES (9007199254740992)");
  Run("INSERT INTO bign VALUES (9007199254740993)");
  CMorvelRecordset recordset;
  QString error, id;
  ASSERT_TRUE(recordset.Open(error, database_->GetActiveConnection(), "SELECT id FROM bign ORDER BY id", 0)) << error.toStdString();
  ASSERT_TRUE(recordset.Find("id = 9007199254740993"));
  ASSERT_TRUE(recordset.GetFieldValue(0, id, ""));
  EXPECT_EQ(id, "9007199254740993");
  // Only ...993 is deleted; the equal-looking ...992 stays.
  ASSERT_TRUE(recordset.Delete());
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM bign WHERE id = 9007199254740992"), "1");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM bign"), "1");
  ASSERT_TRUE(recordset.SetFilter("id = 9007199254740993"));
  EXPECT_EQ(recordset.GetRecordCount(), 0);
  ASSERT_TRUE(recordset.SetFilter("id >= 9007199254740992"));
  EXPECT_EQ(recordset.GetRecordCount(), 1);
}

TEST_F(NavigationTest, FilterAndSortReorderTheRows) {
  // Ids 21 to 25 and id 3, whose name is NULL, give 6 rows, and id 3 comes first in id order.
  ASSERT_TRUE(recordset_.SetFilter("id > 20 OR name IS NULL"));
  EXPECT_EQ(recordset_.GetRecordCount(), 6);
  EXPECT_EQ(CurrentId(), 3);
  ASSERT_TRUE(recordset_.SetSort("id DESC"));
  EXPECT_EQ(CurrentId(), 25);
  recordset_.MoveLast();
  EXPECT_EQ(CurrentId(), 3);
  // Clearing the filter brings back all 25 rows but keeps the DESC sort.
  ASSERT_TRUE(recordset_.SetFilter(""));
  EXPECT_EQ(recordset_.GetRecordCount(), 25);
  EXPECT_EQ(CurrentId(), 25);  // still sorted
  // The unfinished criteria are refused with that reason, and sorting by an unknown field fails.
  EXPECT_FALSE(recordset_.SetFilter("id >"));
  EXPECT_TRUE(recordset_.GetLastErrorString().contains("The criteria cannot be read"));
  EXPECT_FALSE(recordset_.SetSort("nothing"));
}

TEST_F(NavigationTest, ClonesShareRowsButNotPosition) {
  CMorvelRecordset clone;
  // The clone shares the rows but has its own position, so it stays on id 1 while the original
  // moves.
  ASSERT_TRUE(recordset_.Clone(clone));
  recordset_.MoveLast();
  long id = 0;
  ASSERT_TRUE(clone.GetFieldValue("id", id));
  EXPECT_EQ(id, 1);
  EXPECT_EQ(clone.GetRecordCount(), 25);
}

TEST_F(NavigationTest, RequeryReadsChangesAgain) {
  Run("DELETE FROM items WHERE id > 10");
  // The rows were read at open, so the recordset still counts 25 until Requery reads the table
  // again.
  EXPECT_EQ(recordset_.GetRecordCount(), 25);  // the rows were read at open
  ASSERT_TRUE(recordset_.Requery());
  EXPECT_EQ(recordset_.GetRecordCount(), 10);
}

TEST_F(NavigationTest, GetStringJoinsRowsFromTheCurrentOne) {
  recordset_.SetAbsolutePosition(2);
  // Two rows starting from position 2; the NULL name becomes the given text, and the current row
  // moves past both rows to id 4.
  EXPECT_EQ(recordset_.GetString(",", "\n", "NULL", 2),
            IsSqlite() ? "2,name2,3\n3,NULL,4.5\n" : "2,name2,3.00\n3,NULL,4.50\n");
  EXPECT_EQ(CurrentId(), 4);
  recordset_.SetAbsolutePosition(24);
  // Empty delimiters fall back to a tab between fields and a carriage return after each row, and a
  // count of 0 takes every row left, ending at EOF.
  QString rest = recordset_.GetString("", "", "", 0);
  EXPECT_EQ(rest, IsSqlite() ? "24\tname24\t36\r25\tname25\t37.5\r" : "24\tname24\t36.00\r25\tname25\t37.50\r");
  EXPECT_TRUE(recordset_.IsEOF());
}

TEST_F(NavigationTest, SavedRowsOpenAgainWithoutAConnection) {
  const QString path = QString::fromStdString(testenv::newTempPath(".xml"));
  ASSERT_TRUE(recordset_.SetFilter("id <= 3"));
  // Only the 3 rows the filter lets through are saved.
  ASSERT_TRUE(recordset_.SaveAsXML(path)) << recordset_.GetLastErrorString().toStdString();

  CMorvelRecordset loaded;
  ASSERT_TRUE(loaded.OpenXML(path)) << loaded.GetLastErrorString().toStdString();
  EXPECT_FALSE(loaded.IsOpen());  // no connection behind it
  EXPECT_EQ(loaded.GetRecordCount(), 3);
  QStringList rows;
  while (!loaded.IsEOF()) {
    QString id, name, amount;
    loaded.GetFieldValue(0, id, "");
    loaded.GetFieldValue(1, name, "");
    loaded.GetFieldValue(2, amount, "");
    // Row 3's NULL name comes back as NULL, not as an empty text.
    rows << id + "|" + name + "|" + amount + "|" + (loaded.IsFieldNull(1) ? "null" : "value");
    loaded.MoveNext();
  }
  EXPECT_EQ(rows, QStringList({"1|name1|1.5|value", "2|name2|" + QString(IsSqlite() ? "3" : "3.") + "|value",
                               "3||4.5|null"}));
  CMorvelFieldInfo info;
  loaded.GetFieldInfo(0, &info);
  // The saved file keeps the field's type as well as its values.
  EXPECT_EQ(info.type, ado::adInteger);
  loaded.Close();  // nothing to close without a connection
  EXPECT_EQ(loaded.GetRecordCount(), 3);
}

// A strict XML reader's verdict, independent of the writer's own library: empty when the file is
// well-formed XML (characters, references, names, namespaces), else the reader's complaint.
std::string XmlProblem(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return file.errorString().toStdString();
  QXmlStreamReader reader(&file);
  while (!reader.atEnd()) reader.readNext();
  if (!reader.hasError()) return {};
  return QStringLiteral("line %1: %2").arg(reader.lineNumber()).arg(reader.errorString()).toStdString();
}

TEST_F(NavigationTest, HostileTextsSaveAsWellFormedXmlAndComeBackWhole) {
  // Control characters, NUL, a non-character, XML markup, surrounding blanks, text beyond the
  // Basic Multilingual Plane and an empty text, each to go in a name.
  const QString hostile[] = {
      QString("bell\x07and\x01start"),
      QString("nul") + QChar(0) + QString("inside"),
      QString(QChar(0)),
      QString("tab\tline\nreturn\r\nend"),
      QString("<&>\"' ]]> &amp;"),
      QString("escape\x1b[0m"),
      QString("not a character: ") + QChar(0xFFFE),
      QString("  blanks around  "),
      QString::fromUtf8("caf\xc3\xa9 \xf0\x9f\x98\x80"),
      QString(""),
  };
  const QString first = QString::fromStdString(testenv::newTempPath(".xml"));
  ASSERT_TRUE(recordset_.SaveAsXML(first)) << recordset_.GetLastErrorString().toStdString();
  CMorvelRecordset edited;
  // The edits apply to rows loaded from the file, with no connection.
  ASSERT_TRUE(edited.OpenXML(first));
  // The ten values go into the first ten rows, one per row.
  for (const QString& value : hostile) {
    edited.Edit();
    ASSERT_TRUE(edited.SetFieldValue("name", value));
    ASSERT_TRUE(edited.Update());
    edited.MoveNext();
  }
  const QString saved = QString::fromStdString(testenv::newTempPath(".xml"));
  ASSERT_TRUE(edited.SaveAsXML(saved)) << edited.GetLastErrorString().toStdString();
  EXPECT_EQ(XmlProblem(saved), "");
  CMorvelRecordset loaded;
  ASSERT_TRUE(loaded.OpenXML(saved)) << loaded.GetLastErrorString().toStdString();
  for (const QString& value : hostile) {
    QString text;
    ASSERT_TRUE(loaded.GetFieldValue("name", text, ""));
    EXPECT_EQ(text, value);
    // The empty text comes back as an empty value, not NULL.
    EXPECT_FALSE(loaded.IsFieldNull("name"));
    loaded.MoveNext();
  }
}

TEST_F(NavigationTest, AFailedSaveLeavesTheOldFileWhole) {
  const QString path = QString::fromStdString(testenv::newTempPath(".xml"));
  ASSERT_TRUE(recordset_.SetFilter("id = 1"));
  ASSERT_TRUE(recordset_.SaveAsXML(path));
  QFile before(path);
  ASSERT_TRUE(before.open(QIODevice::ReadOnly));
  const QByteArray old = before.readAll();
  before.close();
  ASSERT_TRUE(recordset_.SetFilter(""));
  // Files may grow only a little past the old one: the full save cannot be written.
  struct rlimit saved {};
  getrlimit(RLIMIT_FSIZE, &saved);
  // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
  // process.
  auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  // Allows only 512 bytes beyond the one-row file, too little for all 25 rows.
  small.rlim_cur = static_cast<rlim_t>(old.size() + 512);
  setrlimit(RLIMIT_FSIZE, &small);
  bool written = recordset_.SaveAsXML(path);
  // The limit and the handler are restored before any check, so a failing check cannot leave them
  // in place.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);
  EXPECT_FALSE(written);
  QFile after(path);
  ASSERT_TRUE(after.open(QIODevice::ReadOnly));
  // The failed save must leave the earlier file byte for byte.
  EXPECT_EQ(after.readAll(), old);
}

TEST_F(NavigationTest, UnreadableRowsetFilesAreReported) {
  const QString path = QString::fromStdString(testenv::newTempPath(".xml"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("<xml><broken");
  file.close();
  CMorvelRecordset loaded;
  EXPECT_FALSE(loaded.OpenXML(path));
  EXPECT_TRUE(loaded.GetLastErrorString().contains("cannot be read")) << loaded.GetLastErrorString().toStdString();
  // A file that does not exist is also refused.
  EXPECT_FALSE(loaded.OpenXML(path + ".missing"));
}

}  // namespace
