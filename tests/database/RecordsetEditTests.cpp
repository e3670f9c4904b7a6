// Adding, editing and deleting rows through a recordset, written back to the table.
#include "DriverFixture.h"

#include <functional>

namespace {

// Every test starts with items holding three rows, read in id order as 1, 2 and 3, and with
// database_ open on the driver under test.
class EditTest : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    // When the base fixture skipped the driver or already failed, no table is made and database_
    // stays empty, so the test body must not run.
    if (IsSkipped() || HasFailure()) return;
    CreateItems(3);
    database_ = OpenDatabase();
  }

  // A failed ASSERT here returns only from this helper, so the calling test goes on with an
  // unopened recordset and fails at its next check.
  void OpenItems(CMorvelRecordset& recordset) {
    QString error;
    ASSERT_TRUE(recordset.Open(error, database_->GetActiveConnection(), "SELECT id, name, amount FROM items ORDER BY id", 0))
        << error.toStdString();
  }

  std::unique_ptr<CMorvelDatabase> database_;
};

TEST_F(EditTest, AddNewWritesARow) {
  CMorvelRecordset recordset;
  OpenItems(recordset);
  EXPECT_FALSE(recordset.SetFieldValue("name", QString("x")));  // nothing is being edited
  ASSERT_TRUE(recordset.AddNew());
  ASSERT_TRUE(recordset.SetFieldValue("id", 10L));
  // Index 1 is the second column of the select list, name; the text holds a quote the written
  // statement must carry intact.
  ASSERT_TRUE(recordset.SetFieldValue(1, "it's new"));
  ASSERT_TRUE(recordset.SetFieldValue("amount", 2.25));
  ASSERT_TRUE(recordset.Update()) << recordset.GetLastErrorString().toStdString();
  // The added row joins the recordset, so the count goes from 3 to 4, and it becomes the current
  // row, as the next read shows.
  EXPECT_EQ(recordset.GetRecordCount(), 4);
  QString name;
  ASSERT_TRUE(recordset.GetFieldValue("name", name, ""));
  EXPECT_EQ(name, "it's new");
  EXPECT_EQ(Scalar("SELECT name FROM items WHERE id = 10"), "it's new");
  EXPECT_EQ(Scalar("SELECT amount FROM items WHERE id = 10"), "2.25");
  EXPECT_TRUE(recordset.Update());  // nothing pending any more
}

TEST_F(EditTest, EditChangesOnlyTheCurrentRow) {
  CMorvelRecordset recordset;
  OpenItems(recordset);
  // From id 1 to id 2; Edit then applies to that row only, and the last check shows no other row
  // took the new name.
  recordset.MoveNext();
  recordset.Edit();
  ASSERT_TRUE(recordset.SetFieldValue("name", QString("renamed")));
  // SetFieldEmpty stores NULL, which the IS NULL count confirms.
  ASSERT_TRUE(recordset.SetFieldEmpty("amount"));
  ASSERT_TRUE(recordset.Update()) << recordset.GetLastErrorString().toStdString();
  EXPECT_EQ(Scalar("SELECT name FROM items WHERE id = 2"), "renamed");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM items WHERE id = 2 AND amount IS NULL"), "1");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM items WHERE name = 'renamed'"), "1");
}

TEST_F(EditTest, AnEditThatKeepsTheValuesIsNoConflict) {
  // MariaDB counts only the rows an UPDATE changed, so writing a value back unchanged counts none.
  CMorvelRecordset recordset;
  OpenItems(recordset);
  recordset.MoveNext();  // id 2
  recordset.Edit();
  ASSERT_TRUE(recordset.SetFieldValue("name", QString("name2")));
  // This Update writes back the value the row already holds, which must succeed even where the
  // server counts no row as changed.
  ASSERT_TRUE(recordset.Update()) << recordset.GetLastErrorString().toStdString();
  recordset.Edit();
  ASSERT_TRUE(recordset.SetFieldValue("name", QString("name2")));
  // Another writer now changes the row, so the same unchanged write must be refused as a conflict;
  // a zero count alone decides neither case.
  Run("UPDATE items SET name = 'theirs' WHERE id = 2");
  EXPECT_FALSE(recordset.Update());
  EXPECT_EQ(recordset.GetLastError(), ado::kRowChanged);
  EXPECT_EQ(Scalar("SELECT name FROM items WHERE id = 2"), "theirs");
}

TEST_F(EditTest, AnIntIsWrittenWhole) {
  CMorvelRecordset recordset;
  OpenItems(recordset);
  recordset.Edit();
  // 70000 does not fit in 16 bits, so a narrowed write would store a different number.
  ASSERT_TRUE(recordset.SetFieldValue("amount", 70000));
  ASSERT_TRUE(recordset.Update()) << recordset.GetLastErrorString().toStdString();
  EXPECT_EQ(Scalar("SELECT amount FROM items WHERE id = 1"), IsSqlite() ? "70000" : "70000.");
}

TEST_F(EditTest, DeleteRemovesTheRowAndMovesOn) {
  CMorvelRecordset recordset;
  OpenItems(recordset);
  recordset.MoveNext();
  // Delete acts on the current row, id 2, and leaves two rows.
  ASSERT_TRUE(recordset.Delete());
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM items"), "2");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM items WHERE id = 2"), "0");
  // After the delete, one MoveNext lands on id 3, the row that followed the deleted one.
  recordset.MoveNext();
  long id = 0;
  ASSERT_TRUE(recordset.GetFieldValue("id", id));
  EXPECT_EQ(id, 3);
  EXPECT_EQ(recordset.GetRecordCount(), 2);
}

TEST_F(EditTest, AFailedUpdateIsCancelledAndRecorded) {
  CMorvelRecordset recordset;
  OpenItems(recordset);
  ASSERT_TRUE(recordset.AddNew());
  // id 1 already exists, so the insert is refused by the table's key.
  ASSERT_TRUE(recordset.SetFieldValue("id", 1L));  // the key already exists
  EXPECT_FALSE(recordset.Update());
  // The kept error text begins with the recordset's own query, then the error heading and its
  // code.
  EXPECT_TRUE(recordset.GetLastErrorString().startsWith("Query = SELECT id, name, amount FROM items ORDER BY id\n"
                                                        "CFerrantDatabase Error\n\tCode = "))
      << recordset.GetLastErrorString().toStdString();
  // The refused row is not counted, and no row is added to the table.
  EXPECT_EQ(recordset.GetRecordCount(), 3);
  EXPECT_FALSE(recordset.SetFieldValue("id", 2L));  // the edit was cancelled
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM items"), "3");
}

TEST_F(EditTest, RowsChangedElsewhereAreNotOverwritten) {
  // The table has no key, so a row can be found only by all its values.
  Run("CREATE TABLE keyless (a INTEGER, b VARCHAR(10))");
  Run("INSERT INTO keyless VALUES (1, 'x')");
  Run("INSERT INTO keyless VALUES (1, 'x')");
  Run("INSERT INTO keyless VALUES (2, 'y')");
  CMorvelRecordset recordset;
  QString error;
  ASSERT_TRUE(recordset.Open(error, database_->GetActiveConnection(), "SELECT a, b FROM keyless ORDER BY a", 0));
  // Two identical rows without a key: changing "one" of them would change both.
  recordset.Edit();
  ASSERT_TRUE(recordset.SetFieldValue("b", QString("z")));
  EXPECT_FALSE(recordset.Update());
  // The raw code of this failure is compared as a number.
  EXPECT_EQ(recordset.GetLastError(), 0x80040E38u);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM keyless WHERE b = 'x'"), "2");
  // A unique row is found by all its values.
  recordset.MoveLast();
  recordset.Edit();
  ASSERT_TRUE(recordset.SetFieldValue("b", QString("w")));
  ASSERT_TRUE(recordset.Update()) << recordset.GetLastErrorString().toStdString();
  EXPECT_EQ(Scalar("SELECT b FROM keyless WHERE a = 2"), "w");
  // Changed by someone else since it was read: not found, nothing written.
  Run("UPDATE keyless SET b = 'other' WHERE a = 2");
  recordset.Edit();
  ASSERT_TRUE(recordset.SetFieldValue("b", QString("v")));
  EXPECT_FALSE(recordset.Update());
  EXPECT_EQ(Scalar("SELECT b FROM keyless WHERE a = 2"), "other");
}

// The row is found by its key together with the values the edit changes, as read at open, so
// another user's change to name makes the write fail.
TEST_F(EditTest, AKeyedRowChangedByAnotherUserIsNotOverwritten) {
  CMorvelRecordset recordset;
  OpenItems(recordset);
  recordset.MoveNext();  // id 2
  Run("UPDATE items SET name = 'theirs' WHERE id = 2");
  recordset.Edit();
  ASSERT_TRUE(recordset.SetFieldValue("name", QString("mine")));
  EXPECT_FALSE(recordset.Update());
  EXPECT_EQ(recordset.GetLastError(), ado::kRowChanged);
  EXPECT_TRUE(recordset.GetLastErrorString().contains("the row was changed by another user"))
      << recordset.GetLastErrorString().toStdString();
  EXPECT_EQ(Scalar("SELECT name FROM items WHERE id = 2"), "theirs");
  // The edit is kept, to be written again or cancelled.
  QString pending;
  ASSERT_TRUE(recordset.GetFieldValue("name", pending, ""));
  EXPECT_EQ(pending, "mine");
  // After the failure the edit is still pending and can take new values, until CancelUpdate ends
  // it.
  EXPECT_TRUE(recordset.SetFieldValue("name", QString("mine again")));
  recordset.CancelUpdate();
  EXPECT_FALSE(recordset.SetFieldValue("name", QString("no edit")));
  // A column the edit does not change may have been changed meanwhile.
  Run("UPDATE items SET amount = 99 WHERE id = 2");
  // Setting name back to name2, the value read at open, lets the edited column match again.
  Run("UPDATE items SET name = 'name2' WHERE id = 2");
  recordset.Edit();
  ASSERT_TRUE(recordset.SetFieldValue("name", QString("mine")));
  ASSERT_TRUE(recordset.Update()) << recordset.GetLastErrorString().toStdString();
  EXPECT_EQ(Scalar("SELECT name FROM items WHERE id = 2"), "mine");
  EXPECT_EQ(Scalar("SELECT amount FROM items WHERE id = 2"), IsSqlite() ? "99" : "99.");
}

TEST_F(EditTest, AnAddedRowGetsItsGeneratedKeyAndDefaultsAndCanBeEditedAtOnce) {
  // GeneratedKeyType() gives each driver its own text for a column whose value the server
  // generates.
  Run(QStringLiteral("CREATE TABLE auto (id %1, name VARCHAR(20), note VARCHAR(20) DEFAULT 'fresh')").arg(GeneratedKeyType()));
  Run("INSERT INTO auto (name) VALUES ('first')");
  CMorvelRecordset recordset;
  QString error;
  ASSERT_TRUE(recordset.Open(error, database_->GetActiveConnection(), "SELECT id, name, note FROM auto", 0)) << error.toStdString();
  // Each pass adds a row with only a name; the server supplies id and note.
  for (const char* name : {"second", "third"}) {
    ASSERT_TRUE(recordset.AddNew());
    ASSERT_TRUE(recordset.SetFieldValue("name", QString(name)));
    ASSERT_TRUE(recordset.Update()) << recordset.GetLastErrorString().toStdString();
  }
  QString id, note;
  // The current row is the last one added, and it shows the generated id 3 (after 1 and 2) and the
  // column default.
  ASSERT_TRUE(recordset.GetFieldValue("id", id, ""));
  ASSERT_TRUE(recordset.GetFieldValue("note", note, ""));
  EXPECT_EQ(id, "3");
  EXPECT_EQ(note, "fresh");
  // The new row can be edited at once because its generated key was read back.
  recordset.Edit();
  ASSERT_TRUE(recordset.SetFieldValue("name", QString("renamed")));
  ASSERT_TRUE(recordset.Update()) << recordset.GetLastErrorString().toStdString();
  EXPECT_EQ(Scalar("SELECT name FROM auto WHERE id = 3"), "renamed");
  // Back to the row named "second", id 2, which is then deleted.
  recordset.MovePrevious();
  ASSERT_TRUE(recordset.Delete());
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM auto WHERE id = 2"), "0");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM auto"), "2");
}

TEST_F(EditTest, AKeylessRowIsLocatedOnlyByValuesThatCompareExactly) {
  // SQLite keeps 1.5 in an INTEGER column; read as 1 it would locate the row holding 1.
  const char* loose = IsSqlite() ? "1.5" : "1";
  Run("CREATE TABLE keyless2 (n INTEGER, b VARCHAR(10))");
  Run(QStringLiteral("INSERT INTO keyless2 VALUES (%1, 'x')").arg(loose));
  Run("INSERT INTO keyless2 VALUES (1, 'x')");
  Run("INSERT INTO keyless2 VALUES (2, 'y')");
  CMorvelRecordset recordset;
  QString error;
  ASSERT_TRUE(recordset.Open(error, database_->GetActiveConnection(), "SELECT n, b FROM keyless2 ORDER BY n DESC", 0));
  // In DESC order the second row is the one holding the loose value on SQLite; on the other
  // servers both rows there are (1, 'x').
  recordset.MoveNext();  // (1.5, 'x'), or the first (1, 'x') on PostgreSQL
  recordset.Edit();
  ASSERT_TRUE(recordset.SetFieldValue("b", QString("z")));
  // The row's values as read match more than one row, or compare inexactly, so Update refuses and
  // both 'x' rows stay as they were.
  EXPECT_FALSE(recordset.Update());
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM keyless2 WHERE b = 'x'"), "2");
  // Where the other values single the row out, it is changed, and only it.
  recordset.MoveFirst();  // (2, 'y')
  recordset.Edit();
  ASSERT_TRUE(recordset.SetFieldValue("b", QString("w")));
  ASSERT_TRUE(recordset.Update()) << recordset.GetLastErrorString().toStdString();
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM keyless2 WHERE b = 'w' AND n = 2"), "1");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM keyless2 WHERE b = 'x'"), "2");
}

TEST_F(EditTest, ReadOnlyResultsRefuseEdits) {
  CMorvelRecordset recordset;
  CPreparedParamArray params;
  // One parameter for the single "?" in the query.
  params.Add({"", "1", "", "", ""});
  QString error;
  ASSERT_TRUE(recordset.ExecutePrepared(database_->GetActiveConnection(), "SELECT id FROM items WHERE id = ?", params, error));
  // A prepared statement's result cannot be edited, so AddNew fails and records that the feature
  // is not available.
  EXPECT_FALSE(recordset.AddNew());
  EXPECT_EQ(recordset.GetLastError(), ado::kFeatureNotAvailable);
  EXPECT_TRUE(recordset.GetLastErrorString().contains("read-only")) << recordset.GetLastErrorString().toStdString();
}

// A failing bool member answers false and keeps the error; a caller without try/catch goes on.
TEST_F(EditTest, FailingBoolMembersReturnFalseWithTheErrorKept) {
  Run("CREATE TABLE twins (a INTEGER, b VARCHAR(10))");
  Run("INSERT INTO twins VALUES (1, 'x')");
  Run("INSERT INTO twins VALUES (1, 'x')");
  // One failing call: the query to open, whether to open forward-only, an optional action run
  // after Open, the call itself and the code it must record.
  struct Case {
    const char* what;
    const char* query;
    bool forwardOnly;
    std::function<void()> meanwhile;
    std::function<bool(CMorvelRecordset&)> call;
    ado::HResult error;
  };
  const std::vector<Case> cases = {
      {"Delete of one of two equal keyless rows", "SELECT a, b FROM twins", false, nullptr,
       [](CMorvelRecordset& r) { return r.Delete(); }, ado::kRowNotLocated},
      {"Delete of a row another user deleted", "SELECT id, name FROM items ORDER BY id", false,
       [this] { Run("DELETE FROM items WHERE id = 1"); }, [](CMorvelRecordset& r) { return r.Delete(); },
       ado::kRowNotLocated},
      {"Delete on a forward-only recordset", "SELECT id, name FROM items ORDER BY id", true, nullptr,
       [](CMorvelRecordset& r) { return r.Delete(); }, ado::kFeatureNotAvailable},
      {"AddNew on a forward-only recordset", "SELECT id, name FROM items ORDER BY id", true, nullptr,
       [](CMorvelRecordset& r) { return r.AddNew(); }, ado::kFeatureNotAvailable},
      {"Find with criteria naming no field", "SELECT id, name FROM items ORDER BY id", false, nullptr,
       [](CMorvelRecordset& r) { return r.Find("nothing = 1"); }, ado::kInvalidArgument},
      {"FindFirst on a forward-only recordset", "SELECT id, name FROM items ORDER BY id", true, nullptr,
       [](CMorvelRecordset& r) { return r.FindFirst("id = 2"); }, ado::kFeatureNotAvailable},
      {"GetFieldInfo of a field that does not exist", "SELECT id, name FROM items ORDER BY id", false, nullptr,
       [](CMorvelRecordset& r) {
         CMorvelFieldInfo info;
         return r.GetFieldInfo("nothing", &info);
       },
       ado::kItemNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CMorvelRecordset recordset;
    // Forward-only mode must be set before Open to govern the result.
    recordset.SetForwardOnly(c.forwardOnly);
    QString error;
    ASSERT_TRUE(recordset.Open(error, database_->GetActiveConnection(), c.query, 0)) << error.toStdString();
    // Runs between Open and the call, so the recordset still holds a row the table no longer has.
    if (c.meanwhile) c.meanwhile();
    // result starts true, so if the call throws, EXPECT_FALSE also fails instead of passing on a
    // stale false.
    bool result = true;
    EXPECT_NO_THROW(result = c.call(recordset));
    EXPECT_FALSE(result);
    EXPECT_EQ(recordset.GetLastError(), c.error) << recordset.GetLastErrorString().toStdString();
    // Each kept error carries a description line.
    EXPECT_TRUE(recordset.GetLastErrorString().contains("Description = ")) << recordset.GetLastErrorString().toStdString();
  }
  // Nothing was deleted by the refused deletes.
  EXPECT_EQ(PlainValue("SELECT COUNT(*) FROM twins"), QByteArray("2"));
  // items went from 3 rows to 2 through the meanwhile step of the second case, which deleted id 1
  // directly; the refused deletes removed nothing.
  EXPECT_EQ(PlainValue("SELECT COUNT(*) FROM items"), QByteArray("2"));
}

TEST_F(EditTest, RequeryWritesAPendingEditFirst) {
  CMorvelRecordset recordset;
  OpenItems(recordset);
  recordset.Edit();
  ASSERT_TRUE(recordset.SetFieldValue("name", QString("kept")));
  // Requery writes the pending name before reading again, so both the table and the new result
  // show "kept".
  ASSERT_TRUE(recordset.Requery()) << recordset.GetLastErrorString().toStdString();
  EXPECT_EQ(PlainValue("SELECT name FROM items WHERE id = 1"), QByteArray("kept"));
  QString shown;
  ASSERT_TRUE(recordset.GetFieldValue("name", shown, ""));
  EXPECT_EQ(shown, "kept");
  // The edit ended with the write, so Update has nothing to do and succeeds.
  EXPECT_TRUE(recordset.Update());  // nothing pending any more
  EXPECT_FALSE(recordset.SetFieldValue("name", QString("no edit")));

  // A pending edit that cannot be written stops the requery and stays, to be written or cancelled.
  recordset.Edit();
  ASSERT_TRUE(recordset.SetFieldValue("name", QString("mine")));
  Run("UPDATE items SET name = 'theirs' WHERE id = 1");
  // The write fails because another user changed the row, so Requery stops with that error and
  // keeps the edit pending.
  EXPECT_FALSE(recordset.Requery());
  EXPECT_EQ(recordset.GetLastError(), ado::kRowChanged);
  ASSERT_TRUE(recordset.GetFieldValue("name", shown, ""));
  EXPECT_EQ(shown, "mine");
  EXPECT_EQ(PlainValue("SELECT name FROM items WHERE id = 1"), QByteArray("theirs"));
  recordset.CancelUpdate();
  // Once the edit is cancelled, Requery reads the other user's value.
  ASSERT_TRUE(recordset.Requery()) << recordset.GetLastErrorString().toStdString();
  ASSERT_TRUE(recordset.GetFieldValue("name", shown, ""));
  EXPECT_EQ(shown, "theirs");
}

TEST_F(EditTest, AnEditDroppedByANewResultIsNotReportedAsSaved) {
  // Two ways to leave an edit pending: Edit with a new name, and AddNew with a new row.
  const std::vector<std::pair<const char*, std::function<bool(CMorvelRecordset&)>>> starts = {
      {"Edit", [](CMorvelRecordset& r) {
         r.Edit();
         return r.SetFieldValue("name", QString("lost"));
       }},
      {"AddNew", [](CMorvelRecordset& r) { return r.AddNew() && r.SetFieldValue("id", 9L) && r.SetFieldValue("name", QString("lost")); }},
  };
  for (const auto& [what, start] : starts) {
    SCOPED_TRACE(what);
    // This recordset is built with the database, unlike the others in this file, and OpenSchema is
    // then called on it.
    CMorvelRecordset recordset(database_.get());
    OpenItems(recordset);
    ASSERT_TRUE(start(recordset));
    // OpenSchema replaces the result, which drops the pending edit without writing it.
    ASSERT_TRUE(recordset.OpenSchema(ado::adSchemaTables, QString())) << recordset.GetLastErrorString().toStdString();
    EXPECT_FALSE(recordset.Update());
    EXPECT_TRUE(recordset.GetLastErrorString().contains("There is no edit in progress"))
        << recordset.GetLastErrorString().toStdString();
    // The dropped edit is reported only once; the next Update has nothing pending and succeeds.
    EXPECT_TRUE(recordset.Update());  // told once; nothing is pending now
  }
  // Neither dropped edit reached the table.
  EXPECT_EQ(PlainValue("SELECT COUNT(*) FROM items WHERE name = 'lost'"), QByteArray("0"));
}

// Triggers that skip a row (SQLite, PostgreSQL) or undo a change (MariaDB, whose triggers cannot
// skip one): a statement that wrote nothing is a failure, and the recordset keeps what the table holds.
TEST_F(EditTest, AWriteTheDatabaseSkippedIsAFailure) {
  Run("CREATE TABLE guarded (id INTEGER PRIMARY KEY, name VARCHAR(10))");
  Run("INSERT INTO guarded VALUES (1, 'a')");
  Run("INSERT INTO guarded VALUES (2, 'keep')");
  if (IsSqlite()) {
    // RAISE(IGNORE) skips the row's write without an error, so the statement reports success yet
    // changes nothing.
    Run("CREATE TRIGGER skip_add BEFORE INSERT ON guarded WHEN NEW.name = 'skip' BEGIN SELECT RAISE(IGNORE); END");
    Run("CREATE TRIGGER skip_change BEFORE UPDATE ON guarded WHEN NEW.name = 'skip' BEGIN SELECT RAISE(IGNORE); END");
    Run("CREATE TRIGGER skip_delete BEFORE DELETE ON guarded WHEN OLD.name = 'keep' BEGIN SELECT RAISE(IGNORE); END");
  } else if (IsPostgres()) {
    // Returning NULL from a BEFORE row trigger skips that row; deletes of 'keep' and writes of
    // 'skip' are skipped, all others go ahead.
    Run("CREATE FUNCTION skip_row() RETURNS trigger AS $$ BEGIN "
        "IF TG_OP = 'DELETE' THEN IF OLD.name = 'keep' THEN RETURN NULL; END IF; RETURN OLD; END IF; "
        "IF NEW.name = 'skip' THEN RETURN NULL; END IF; RETURN NEW; END $$ LANGUAGE plpgsql");
    Run("CREATE TRIGGER skip_row BEFORE INSERT OR UPDATE OR DELETE ON guarded FOR EACH ROW EXECUTE FUNCTION skip_row()");
  } else {
    // Here the row is found and written, but the trigger puts the old name back, so the row still
    // holds 'a' instead of the 'skip' that was sent.
    Run("CREATE TRIGGER undo_change BEFORE UPDATE ON guarded FOR EACH ROW SET NEW.name = IF(NEW.name = 'skip', OLD.name, NEW.name)");
  }
  CMorvelRecordset recordset;
  QString error;
  ASSERT_TRUE(recordset.Open(error, database_->GetActiveConnection(), "SELECT id, name FROM guarded ORDER BY id", 0))
      << error.toStdString();

  recordset.Edit();
  ASSERT_TRUE(recordset.SetFieldValue("name", QString("skip")));
  EXPECT_FALSE(recordset.Update());
  EXPECT_TRUE(recordset.GetLastErrorString().contains("The row was not changed")) << recordset.GetLastErrorString().toStdString();
  EXPECT_EQ(PlainValue("SELECT name FROM guarded WHERE id = 1"), QByteArray("a"));
  QString shown;
  ASSERT_TRUE(recordset.GetFieldValue("name", shown, ""));
  // The recordset shows what the table holds, not the refused value.
  EXPECT_EQ(shown, "a");
  if (IsMaria()) return;  // its triggers can neither skip an added nor a deleted row

  ASSERT_TRUE(recordset.AddNew());
  ASSERT_TRUE(recordset.SetFieldValue("id", 3L));
  ASSERT_TRUE(recordset.SetFieldValue("name", QString("skip")));
  EXPECT_FALSE(recordset.Update());
  EXPECT_TRUE(recordset.GetLastErrorString().contains("The row was not added")) << recordset.GetLastErrorString().toStdString();
  EXPECT_EQ(PlainValue("SELECT COUNT(*) FROM guarded"), QByteArray("2"));
  // The skipped row is not added to the recordset either.
  EXPECT_EQ(recordset.GetRecordCount(), 2);

  recordset.MoveLast();  // 'keep'
  // The trigger skips the delete of 'keep', so the row stays in the table and in the recordset.
  EXPECT_FALSE(recordset.Delete());
  EXPECT_TRUE(recordset.GetLastErrorString().contains("The row was not deleted")) << recordset.GetLastErrorString().toStdString();
  EXPECT_EQ(PlainValue("SELECT COUNT(*) FROM guarded WHERE id = 2"), QByteArray("1"));
  EXPECT_EQ(recordset.GetRecordCount(), 2);
}

TEST_F(EditTest, AfterAnEditTheRowShowsWhatTheServerStored) {
  CMorvelRecordset recordset;
  OpenItems(recordset);
  recordset.Edit();
  ASSERT_TRUE(recordset.SetFieldValue("amount", 1.234));
  // The server may round 1.234 to the column's scale, so the value sent and the value stored can
  // differ.
  ASSERT_TRUE(recordset.Update()) << recordset.GetLastErrorString().toStdString();
  QString shown;
  ASSERT_TRUE(recordset.GetFieldValue("amount", shown, ""));
  // The server's own text of the stored value: 1.23 where the column rounds to its scale.
  const std::optional<QByteArray> stored = PlainValue("SELECT amount FROM items WHERE id = 1");
  ASSERT_TRUE(stored);
  EXPECT_EQ(shown, QString::fromUtf8(*stored));
  // So the next edit of the field finds the row as it is.
  recordset.Edit();
  ASSERT_TRUE(recordset.SetFieldValue("amount", 2.5));
  ASSERT_TRUE(recordset.Update()) << recordset.GetLastErrorString().toStdString();
  // The second edit locates the row by the value the server stored; had the recordset kept 1.234,
  // the row would not be found.
  EXPECT_EQ(PlainValue("SELECT COUNT(*) FROM items WHERE id = 1 AND amount = 2.5"), QByteArray("1"));
}

TEST_F(EditTest, ARowAddedWithoutItsGeneratedKeyBesideAnEqualRowGetsItsOwnKey) {
  // The new row has the same name as the existing one, so only its generated key tells the two
  // apart.
  Run(QStringLiteral("CREATE TABLE twin_auto (id %1, name VARCHAR(20))").arg(GeneratedKeyType()));
  Run("INSERT INTO twin_auto (name) VALUES ('same')");
  CMorvelRecordset recordset;
  QString error;
  ASSERT_TRUE(recordset.Open(error, database_->GetActiveConnection(), "SELECT id, name FROM twin_auto", 0)) << error.toStdString();
  ASSERT_TRUE(recordset.AddNew());
  ASSERT_TRUE(recordset.SetFieldValue("name", QString("same")));
  ASSERT_TRUE(recordset.Update()) << recordset.GetLastErrorString().toStdString();
  QString id;
  ASSERT_TRUE(recordset.GetFieldValue("id", id, ""));
  // The server gave the added row key 2, and the recordset read it back.
  EXPECT_EQ(id, "2");
  recordset.Edit();
  ASSERT_TRUE(recordset.SetFieldValue("name", QString("renamed")));
  ASSERT_TRUE(recordset.Update()) << recordset.GetLastErrorString().toStdString();
  // The edit changed only the new row; row 1 keeps 'same'.
  EXPECT_EQ(PlainValue("SELECT name FROM twin_auto WHERE id = 2"), QByteArray("renamed"));
  EXPECT_EQ(PlainValue("SELECT name FROM twin_auto WHERE id = 1"), QByteArray("same"));
}

TEST_F(EditTest, NamesThatNeedQuotesAreQuotedWithTheDriversQuote) {
  // MariaDB quotes with backquotes; there a double-quoted name would be a string.
  const QString q = IsMaria() ? "`" : "\"";
  // A space in the table name, a reserved word and a quote character in the column names all need
  // quoting; the a""b column is named a, quote, b.
  Run(QStringLiteral("CREATE TABLE %1odd table%1 (%1key%1 INTEGER PRIMARY KEY, %1select%1 VARCHAR(10), %1a%1%1b%1 VARCHAR(10))")
          .arg(q));
  Run(QStringLiteral("INSERT INTO %1odd table%1 VALUES (1, 'x', 'y')").arg(q));
  CMorvelRecordset recordset;
  QString error;
  // The source is the bare table name, so the recordset must quote it and the column names itself
  // in every statement it writes.
  ASSERT_TRUE(recordset.Open(error, database_->GetActiveConnection(), "odd table", 2)) << error.toStdString();
  recordset.Edit();
  ASSERT_TRUE(recordset.SetFieldValue("select", QString("chosen")));
  // This column name holds the driver's own quote character, which must be doubled inside the
  // quotes.
  ASSERT_TRUE(recordset.SetFieldValue(QStringLiteral("a%1b").arg(q), QString("both")));
  ASSERT_TRUE(recordset.Update()) << recordset.GetLastErrorString().toStdString();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT %1select%1 FROM %1odd table%1").arg(q)), "chosen");
  EXPECT_EQ(Scalar(QStringLiteral("SELECT %1a%1%1b%1 FROM %1odd table%1").arg(q)), "both");
  ASSERT_TRUE(recordset.AddNew());
  ASSERT_TRUE(recordset.SetFieldValue("key", 2L));
  ASSERT_TRUE(recordset.Update()) << recordset.GetLastErrorString().toStdString();
  // Deletes the row just added, id 2, leaving the original row.
  ASSERT_TRUE(recordset.Delete());
  EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM %1odd table%1").arg(q)), "1");
}

TEST_F(EditTest, CloseCancelsAPendingEdit) {
  {
    CMorvelRecordset recordset;
    OpenItems(recordset);
    recordset.Edit();
    ASSERT_TRUE(recordset.SetFieldValue("name", QString("never")));
    // Close drops the pending edit, so "never" is not written.
    recordset.Close();
  }
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM items WHERE name = 'never'"), "0");
}

}  // namespace

namespace {

// Binds the id and name of `items` to two members.
class ItemBinding : public CADORecordBinding {
 public:
  ado::Variant id;
  ado::Variant name;
  // Pairs column 0 with id and column 1 with name; the members are refreshed as the current row
  // changes.
  std::vector<CADOBoundField> GetBoundFields() override { return {{0, &id}, {1, &name}}; }
};

TEST_F(EditTest, BoundMembersFollowTheCurrentRowAndAddRows) {
  CMorvelRecordset recordset;
  OpenItems(recordset);
  ItemBinding binding;
  // Binding fills the members from the current row at once, here id 1.
  ASSERT_TRUE(recordset.RecordBinding(binding));
  EXPECT_EQ(binding.name.TextValue(), "name1");
  recordset.MoveNext();
  EXPECT_EQ(binding.id.ToPlainText(), "2");
  EXPECT_EQ(binding.name.TextValue(), "name2");

  ItemBinding added;
  added.id = ado::Variant::FromI4(50);
  added.name = ado::Variant::FromText("bound");
  // AddNew with a binding writes the members as a new row in one call, with no Update.
  ASSERT_TRUE(recordset.AddNew(added)) << recordset.GetLastErrorString().toStdString();
  EXPECT_EQ(Scalar("SELECT name FROM items WHERE id = 50"), "bound");
  // A second add with the same id breaks the key and fails, so the count stays at 4.
  EXPECT_FALSE(recordset.AddNew(added));  // the same key again
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM items"), "4");
}

}  // namespace
