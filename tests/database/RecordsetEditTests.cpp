// Adding, editing and deleting rows through a recordset, written back to the table.
#include "DriverFixture.h"

namespace {

class EditTest : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    if (IsSkipped() || HasFailure()) return;
    CreateItems(3);
    database_ = OpenDatabase();
  }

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
  ASSERT_TRUE(recordset.SetFieldValue(1, "it's new"));
  ASSERT_TRUE(recordset.SetFieldValue("amount", 2.25));
  ASSERT_TRUE(recordset.Update()) << recordset.GetLastErrorString().toStdString();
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
  recordset.MoveNext();
  recordset.Edit();
  ASSERT_TRUE(recordset.SetFieldValue("name", QString("renamed")));
  ASSERT_TRUE(recordset.SetFieldEmpty("amount"));
  ASSERT_TRUE(recordset.Update()) << recordset.GetLastErrorString().toStdString();
  EXPECT_EQ(Scalar("SELECT name FROM items WHERE id = 2"), "renamed");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM items WHERE id = 2 AND amount IS NULL"), "1");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM items WHERE name = 'renamed'"), "1");
}

TEST_F(EditTest, AnIntIsCarriedInTwoBytes) {
  CMorvelRecordset recordset;
  OpenItems(recordset);
  recordset.Edit();
  ASSERT_TRUE(recordset.SetFieldValue("amount", 70000));
  ASSERT_TRUE(recordset.Update()) << recordset.GetLastErrorString().toStdString();
  EXPECT_EQ(Scalar("SELECT amount FROM items WHERE id = 1"), IsPostgres() ? "4464." : "4464");
}

TEST_F(EditTest, DeleteRemovesTheRowAndMovesOn) {
  CMorvelRecordset recordset;
  OpenItems(recordset);
  recordset.MoveNext();
  ASSERT_TRUE(recordset.Delete());
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM items"), "2");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM items WHERE id = 2"), "0");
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
  ASSERT_TRUE(recordset.SetFieldValue("id", 1L));  // the key already exists
  EXPECT_FALSE(recordset.Update());
  EXPECT_TRUE(recordset.GetLastErrorString().startsWith("Query = SELECT id, name, amount FROM items ORDER BY id\n"
                                                        "CFerrantDatabase Error\n\tCode = "))
      << recordset.GetLastErrorString().toStdString();
  EXPECT_EQ(recordset.GetRecordCount(), 3);
  EXPECT_FALSE(recordset.SetFieldValue("id", 2L));  // the edit was cancelled
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM items"), "3");
}

TEST_F(EditTest, RowsChangedElsewhereAreNotOverwritten) {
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

TEST_F(EditTest, ReadOnlyResultsRefuseEdits) {
  CMorvelRecordset recordset;
  CPreparedParamArray params;
  params.Add({"", "1", "", "", ""});
  QString error;
  ASSERT_TRUE(recordset.ExecutePrepared(database_->GetActiveConnection(), "SELECT id FROM items WHERE id = ?", params, error));
  EXPECT_THROW(recordset.AddNew(), ado::ComError);
}

TEST_F(EditTest, CloseCancelsAPendingEdit) {
  {
    CMorvelRecordset recordset;
    OpenItems(recordset);
    recordset.Edit();
    ASSERT_TRUE(recordset.SetFieldValue("name", QString("never")));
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
  std::vector<CADOBoundField> GetBoundFields() override { return {{0, &id}, {1, &name}}; }
};

TEST_F(EditTest, BoundMembersFollowTheCurrentRowAndAddRows) {
  CMorvelRecordset recordset;
  OpenItems(recordset);
  ItemBinding binding;
  ASSERT_TRUE(recordset.RecordBinding(binding));
  EXPECT_EQ(binding.name.TextValue(), "name1");
  recordset.MoveNext();
  EXPECT_EQ(binding.id.ToPlainText(), "2");
  EXPECT_EQ(binding.name.TextValue(), "name2");

  ItemBinding added;
  added.id = ado::Variant::FromI4(50);
  added.name = ado::Variant::FromText("bound");
  ASSERT_TRUE(recordset.AddNew(added)) << recordset.GetLastErrorString().toStdString();
  EXPECT_EQ(Scalar("SELECT name FROM items WHERE id = 50"), "bound");
  EXPECT_FALSE(recordset.AddNew(added));  // the same key again
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM items"), "4");
}

}  // namespace
