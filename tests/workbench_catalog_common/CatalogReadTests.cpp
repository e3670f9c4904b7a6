// Catalog reads against a real driver on the fixture schema; every suite runs these on its driver.
#include "CatalogFixture.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <set>

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAreArray;

namespace {

// Base tables of the common schema; each driver adds its own through ExtraTables.
const std::vector<std::string> kTables = {"Customers", "NoKey", "Orders", "my_tab", "myXtab"};
const std::vector<std::string> kViews = {"BigOrders"};

// Writes each name in the driver's owner-qualified form, so expectations match what the catalog
// reads return.
std::vector<std::string> QualifiedAll(const CatalogDriver& driver,
                                      const std::vector<std::string>& names) {
  std::vector<std::string> result;
  for (const auto& name : names) result.push_back(driver.Qualified(name));
  return result;
}

// Filter 0 reads tables only, 1 views only, and 4 both. TableType 0 marks a table, and any other
// value is counted as a view. A freshly read record has its keys pending, is selected, and has no
// field or index list yet.
TEST_F(CatalogTest, TableFilterSelectsTablesViewsOrBoth) {
  struct Case {
    int filter;
    std::vector<std::string> tables;
    std::vector<std::string> views;
  };
  std::vector<std::string> allTables = kTables;
  for (const auto& extra : driver->ExtraTables()) allTables.push_back(extra);
  const Case cases[] = {{0, allTables, {}}, {1, {}, kViews}, {4, allTables, kViews}};
  for (const Case& c : cases) {
    SCOPED_TRACE("filter " + std::to_string(c.filter));
    TDBTableList list;
    ASSERT_TRUE(db->GetTableList(c.filter, list, driver->Owner(), ""));
    std::vector<std::string> tables, views;
    for (const auto& record : list) {
      (record->TableType == 0 ? tables : views).push_back(driver->Qualified(record->Name));
      EXPECT_EQ(record->Owner, driver->Owner());
      EXPECT_TRUE(record->KeysPending);
      EXPECT_TRUE(record->Selected);
      EXPECT_FALSE(record->FieldList.has_value());
      EXPECT_FALSE(record->IndexList.has_value());
    }
    EXPECT_THAT(tables, UnorderedElementsAreArray(QualifiedAll(*driver, c.tables)));
    EXPECT_THAT(views, UnorderedElementsAreArray(QualifiedAll(*driver, c.views)));
  }
}

// GetTableList appends, so two reads of the single view give two records. GetTableNames empties
// its list first, so "left over" is gone.
TEST_F(CatalogTest, TableListIsAppendedToAndNamesListIsEmptiedFirst) {
  TDBTableList list;
  ASSERT_TRUE(db->GetTableList(1, list, driver->Owner(), ""));
  ASSERT_TRUE(db->GetTableList(1, list, driver->Owner(), ""));
  EXPECT_EQ(list.size(), 2u);

  std::vector<std::string> names = {"left over"};
  ASSERT_TRUE(db->GetTableNames(1, &names, driver->Owner(), ""));
  EXPECT_THAT(names, ElementsAre(driver->Qualified("BigOrders")));
}

// Patterns use catalog wildcards: "my%" matches both my_tab and myXtab, and a pattern with no
// match gives an empty list.
TEST_F(CatalogTest, TablePatternMatchesNamesThatStartWithIt) {
  struct Case {
    std::string pattern;
    std::vector<std::string> names;
  };
  const Case cases[] = {{"my%", {"my_tab", "myXtab"}}, {"Cust%", {"Customers"}}, {"Nothing%", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    std::vector<std::string> names;
    ASSERT_TRUE(db->GetTableNames(4, &names, driver->Owner(), c.pattern));
    EXPECT_THAT(names, UnorderedElementsAreArray(QualifiedAll(*driver, c.names)));
  }
}

// Each record that is read sends the owner one "Retrieving info for: " text with its qualified
// name. The pattern limits these to two texts.
TEST_F(CatalogTest, EveryTableReadIsAnnouncedToTheOwner) {
  TDBTableList list;
  ASSERT_TRUE(db->GetTableList(4, list, driver->Owner(), "my%"));
  std::vector<std::string> expected;
  for (const auto& name : {"my_tab", "myXtab"}) {
    expected.push_back("Retrieving info for: " + driver->Qualified(name));
  }
  EXPECT_THAT(progress.texts, UnorderedElementsAreArray(expected));
}

// Columns come back in table order. For a catalog read, DisplaySize equals ColumnSize, CType stays
// 0 and IsLong stays false.
TEST_F(CatalogTest, ColumnsCarryTypesSizesAndNullability) {
  TDBTableList list;
  ASSERT_TRUE(db->GetTableList(0, list, driver->Owner(), "Orders"));
  TDBTables* orders = db->GetTableFromList(list, driver->Qualified("Orders"));
  ASSERT_NE(orders, nullptr);
  db->FillColumnInformation(*orders);
  ASSERT_TRUE(orders->FieldList.has_value());
  const auto expected = driver->OrdersColumns();
  ASSERT_EQ(orders->FieldList->size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const TDBFields& field = (*orders->FieldList)[i];
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(field.Name, expected[i].name);
    EXPECT_EQ(field.TypeName, expected[i].typeName);
    EXPECT_EQ(field.SQLType, expected[i].sqlType);
    EXPECT_EQ(field.ColumnSize, expected[i].columnSize);
    EXPECT_EQ(field.DisplaySize, expected[i].columnSize);
    EXPECT_EQ(field.Decimals, expected[i].decimals);
    EXPECT_EQ(field.Nullable, expected[i].nullable);
    EXPECT_EQ(field.CType, 0);
    EXPECT_FALSE(field.IsLong);
  }
}

// The underscore in my_tab is matched literally, so only "x" comes back and myXtab's y and z do
// not. A second read replaces the field list rather than adding to it.
TEST_F(CatalogTest, ColumnReadsMatchTheNameLiterallyAndStartOver) {
  TDBTables table;
  table.Name = "my_tab";
  table.Owner = driver->Owner();
  for (int read = 0; read < 2; ++read) {
    db->FillColumnInformation(table);
    ASSERT_TRUE(table.FieldList.has_value());
    std::vector<std::string> names;
    for (const auto& field : *table.FieldList) names.push_back(field.Name);
    EXPECT_THAT(names, ElementsAre("x")) << "read " << read;
  }

  // The overload that takes names empties the list first. The one that takes fields appends:
  // myXtab's two columns plus my_tab's x give three.
  std::vector<std::string> names = {"left over"};
  ASSERT_TRUE(db->getColumnInfo(driver->Qualified("my_tab"), &names));
  EXPECT_THAT(names, ElementsAre("x"));

  std::vector<TDBFields> fields;
  ASSERT_TRUE(db->getColumnInfo(driver->Qualified("myXtab"), &fields));
  ASSERT_TRUE(db->getColumnInfo(driver->Qualified("my_tab"), &fields));
  ASSERT_EQ(fields.size(), 3u);
  EXPECT_EQ(fields[2].Name, "x");
}

// Each call with a null output list returns false. Only two boxes appear, in the order shown.
TEST_F(CatalogTest, MissingListsAreRefused) {
  EXPECT_FALSE(db->getColumnInfo(driver->Qualified("Orders"), static_cast<std::vector<TDBFields>*>(nullptr)));
  EXPECT_FALSE(db->getColumnInfo(driver->Qualified("Orders"), static_cast<std::vector<std::string>*>(nullptr)));
  EXPECT_FALSE(db->GetTableNames(4, nullptr, driver->Owner(), ""));
  EXPECT_FALSE(db->GetForeignKeyFields(driver->Qualified("Orders"), nullptr));
  EXPECT_THAT(BoxTexts(), ElementsAre("Memory for TableList is not allocated",
                                      "Memory for fList is not allocated"));
}

// An index's columns are joined with ", " in key order. Name lookup respects case, so "IX1" is not
// found. A second read replaces the list, so the count stays at the driver's OrdersIndexCount.
TEST_F(CatalogTest, IndexesJoinTheirColumnsAndAreReadAfresh) {
  TDBTables orders;
  orders.Name = "Orders";
  orders.Owner = driver->Owner();
  for (int read = 0; read < 2; ++read) {
    SCOPED_TRACE("read " + std::to_string(read));
    db->FillIndexInformation(&orders);
    ASSERT_TRUE(orders.IndexList.has_value());
    EXPECT_TRUE(TDereviDB::IsIndexInList(*orders.IndexList, "ix1"));
    EXPECT_FALSE(TDereviDB::IsIndexInList(*orders.IndexList, "IX1"));
    TDBIndex* ix1 = db->GetIndexFromList(&orders, "ix1");
    ASSERT_NE(ix1, nullptr);
    EXPECT_EQ(ix1->Columns, "a, b");
    EXPECT_TRUE(ix1->Unique);
    EXPECT_TRUE(ix1->Ascending);
    EXPECT_EQ(ix1->Pages, 0);
    TDBIndex* amount = db->GetIndexFromList(&orders, "ixAmount");
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->Columns, "Amount");
    EXPECT_FALSE(amount->Unique);
    // Whether ixAmount reads as descending depends on the driver.
    EXPECT_EQ(amount->Ascending, !driver->ReportsDescendingIndexes());
    EXPECT_EQ(orders.IndexList->size(), driver->OrdersIndexCount());
  }
  // A missing index name or a null table gives nullptr without showing a box.
  EXPECT_EQ(db->GetIndexFromList(&orders, "missing"), nullptr);
  EXPECT_EQ(db->GetIndexFromList(nullptr, "ix1"), nullptr);
  EXPECT_THAT(BoxTexts(), IsEmpty());
}

// PrimaryKeys lists key columns. ForeignKeys writes each key as "column (table.column)".
// DependentTables writes each referring column as "table.column". Each is empty when there is
// nothing to list, and KeysPending is cleared after the read.
TEST_F(CatalogTest, KeysNameColumnsReferencedTablesAndDependents) {
  struct Case {
    std::string table;
    std::string primaryKeys;
    std::string foreignKeys;
    std::string dependents;
  };
  const Case cases[] = {
      {"Orders", "OrderID", "CustID (Customers.ID)", driver->OrdersDependents()},
      {"Customers", "ID", "", "Orders.CustID"},
      {"NoKey", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    TDBTables table;
    table.Name = c.table;
    table.Owner = driver->Owner();
    table.KeysPending = true;
    db->FillKeyInformation(table);
    EXPECT_EQ(table.PrimaryKeys, c.primaryKeys);
    EXPECT_EQ(table.ForeignKeys, c.foreignKeys);
    EXPECT_EQ(table.DependentTables, c.dependents);
    EXPECT_FALSE(table.KeysPending);
  }
}

// With KeysPending false, FillKeyInformation reads nothing, so the key texts stay empty.
TEST_F(CatalogTest, KeysAreReadOnlyWhilePending) {
  TDBTables orders;
  orders.Name = "Orders";
  orders.Owner = driver->Owner();
  orders.KeysPending = false;
  db->FillKeyInformation(orders);
  EXPECT_EQ(orders.PrimaryKeys, "");
  EXPECT_EQ(orders.ForeignKeys, "");
}

TEST_F(CatalogTest, ForeignKeyFieldsNameBothSides) {
  std::vector<TFKField> fields;
  ASSERT_TRUE(db->GetForeignKeyFields(driver->Qualified("Orders"), &fields));
  ASSERT_EQ(fields.size(), 1u);
  EXPECT_EQ(fields[0].FKColumn, "CustID");
  EXPECT_EQ(fields[0].PKTable, "Customers");
  EXPECT_EQ(fields[0].PKColumn, "ID");
  EXPECT_EQ(fields[0].PKOwner, driver->Owner());

  // NoKey has no foreign keys, and the entry read for Orders is still there: the list is not
  // emptied before the read.
  ASSERT_TRUE(db->GetForeignKeyFields(driver->Qualified("NoKey"), &fields));
  EXPECT_EQ(fields.size(), 1u);
}

// Lookups take the qualified name and match it exactly. Each failed lookup shows a box, except for
// the cases the final expectation allows for.
TEST_F(CatalogTest, LookupsFindExactNamesAndSayWhenThereIsNone) {
  TDBTableList tables;
  ASSERT_TRUE(db->GetTableList(4, tables, driver->Owner(), ""));
  TDBTables* orders = db->GetTableFromList(tables, driver->Qualified("Orders"));
  ASSERT_NE(orders, nullptr);
  EXPECT_EQ(orders->Name, "Orders");
  EXPECT_EQ(db->GetTableFromList(tables, driver->Qualified("orders_missing")), nullptr);

  // index starts at 7 so the test can show it is overwritten. A hit sets the zero-based position:
  // OrderID 0, CustID 1, Amount 2. A miss, including a difference in case, sets -1.
  int index = 7;
  EXPECT_EQ(db->GetFieldFromList(orders, "Amount", index), nullptr) << "no FieldList yet";
  db->FillColumnInformation(*orders);
  TDBFields* amount = db->GetFieldFromList(orders, "Amount", index);
  ASSERT_NE(amount, nullptr);
  EXPECT_EQ(amount->Name, "Amount");
  EXPECT_EQ(index, 2);
  EXPECT_EQ(db->GetFieldFromList(orders, "amount", index), nullptr);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(db->GetFieldFromList(nullptr, "Amount", index), nullptr);

  TDBProcList procedures;
  EXPECT_EQ(db->GetProcFromList(procedures, driver->Qualified("nothing")), nullptr);

  // Of the three failed field lookups, only two show "Field not found".
  EXPECT_THAT(BoxTexts(), ElementsAre("Table not found", "Field not found", "Field not found",
                                      "Procedure not found"));
}

// Each type row's CreateParams must be read afresh. The type directly after one that has create
// parameters must show an empty string, not carry over the earlier row's value.
TEST_F(CatalogTest, TypeListKeepsNoValueOfAnEarlierRow) {
  ASSERT_FALSE(db->TypeInfoList.empty());
  const TDBTypeInfo* previous = nullptr;
  const TDBTypeInfo* checked = nullptr;
  for (const TDBTypeInfo& type : db->TypeInfoList) {
    if (previous && std::string(type.TypeName) == driver->TypeAfterCreateParams()) {
      checked = &type;
      EXPECT_STRNE(previous->CreateParams, "") << previous->TypeName;
      EXPECT_STREQ(type.CreateParams, "") << type.TypeName;
    }
    previous = &type;
  }
  EXPECT_NE(checked, nullptr) << "fixture type not in the driver's list";
}

// Within a data type, a name match ignores case. An unknown name falls back to the last list entry
// of that data type, and an unknown data type gives nullptr.
TEST_F(CatalogTest, FindTypeInfoPrefersTheNamedTypeThenTheLastOfItsDataType) {
  const TDBTypeInfo* lastVarchar = nullptr;
  for (const TDBTypeInfo& type : db->TypeInfoList) {
    if (type.DataType == SQL_VARCHAR) lastVarchar = &type;
  }
  ASSERT_NE(lastVarchar, nullptr);
  const TDBTypeInfo* named = db->FindTypeInfo(SQL_VARCHAR, lastVarchar->TypeName);
  EXPECT_EQ(named, lastVarchar);
  EXPECT_EQ(db->FindTypeInfo(SQL_VARCHAR, "no such type"), lastVarchar);
  EXPECT_EQ(db->FindTypeInfo(12345, "varchar"), nullptr);

  std::string upper = lastVarchar->TypeName;
  std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
  EXPECT_EQ(db->FindTypeInfo(SQL_VARCHAR, upper), lastVarchar);
}

// The column's type is found through TypeInfoList. Once that list is cleared, even an existing
// column fails to resolve.
TEST_F(CatalogTest, ColumnTypeComesFromTheTypeList) {
  TDBTypeInfo type;
  ASSERT_TRUE(db->getColumnInfo(driver->Qualified("Customers"), "ID", type));
  EXPECT_EQ(type.DataType, SQL_INTEGER);
  ASSERT_TRUE(db->getColumnInfo(driver->Qualified("Customers"), "Name", type));
  EXPECT_EQ(type.DataType, SQL_VARCHAR);
  EXPECT_FALSE(db->getColumnInfo(driver->Qualified("Customers"), "NoSuchColumn", type));
  EXPECT_FALSE(db->getColumnInfo(driver->Qualified("NoSuchTable"), "ID", type));

  db->TypeInfoList.clear();
  EXPECT_FALSE(db->getColumnInfo(driver->Qualified("Customers"), "ID", type));
}

// The first Execute closes its cursor, which lets hStmt run the select. A null statement argument
// makes GetResultColumns describe db->hStmt. Name keeps its declared size of 40, and its display
// size may exceed that.
TEST_F(CatalogTest, ResultColumnsDescribeAnExecutedStatement) {
  ASSERT_TRUE(CatalogDriver::Execute(*db, "SELECT 1"));  // leaves no cursor behind
  const std::string select = R"(SELECT "Name", "ID", "Amount" FROM "Customers", "Orders")";
  ASSERT_TRUE(SQL_SUCCEEDED(SQLExecDirect(
      db->hStmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(select.c_str())), SQL_NTS)));
  std::vector<TDBFields> fields;
  ASSERT_TRUE(db->GetResultColumns(fields, nullptr));
  // Closes the cursor after describing it, so later statements can use hStmt.
  SQLFreeStmt(db->hStmt, SQL_CLOSE);
  ASSERT_EQ(fields.size(), 3u);
  EXPECT_EQ(fields[0].Name, "Name");
  EXPECT_EQ(fields[0].SQLType, SQL_VARCHAR);
  EXPECT_EQ(fields[0].CType, SQL_C_CHAR);
  EXPECT_EQ(fields[0].ColumnSize, 40);
  EXPECT_GE(fields[0].DisplaySize, 40);
  EXPECT_FALSE(fields[0].TypeName.empty());
  EXPECT_EQ(fields[1].Name, "ID");
  EXPECT_EQ(fields[1].SQLType, SQL_INTEGER);
  EXPECT_EQ(fields[1].CType, SQL_C_LONG);
  for (const auto& field : fields) {
    EXPECT_FALSE(field.Nullable);
    EXPECT_FALSE(field.IsLong);
  }
}

// The update runs on its own handle from hDbc. Because it produces no result set, GetResultColumns
// fails and leaves the list empty.
TEST_F(CatalogTest, ResultColumnsOfAStatementWithoutResultAreRefused) {
  std::vector<TDBFields> fields;
  OdbcStatementHandle statement;
  ASSERT_TRUE(SQL_SUCCEEDED(statement.Allocate(db->hDbc)));
  const std::string update = R"(UPDATE "NoKey" SET "x" = 1)";
  ASSERT_TRUE(SQL_SUCCEEDED(SQLExecDirect(
      statement, reinterpret_cast<SQLCHAR*>(const_cast<char*>(update.c_str())), SQL_NTS)));
  EXPECT_FALSE(db->GetResultColumns(fields, statement));
  EXPECT_THAT(fields, IsEmpty());
}

// ---- Drivers that lack a catalog function ----

class UnsupportedFunctionTest : public CatalogTest {};

// Functions placed in UnsupportedFunctions count as absent. Without SQLStatistics,
// FillIndexInformation leaves IndexList unset and shows no box.
TEST_F(UnsupportedFunctionTest, IndexesAreNotReadWithoutStatistics) {
  db->UnsupportedFunctions.insert(SQL_API_SQLSTATISTICS);
  TDBTables orders;
  orders.Name = "Orders";
  orders.Owner = driver->Owner();
  db->FillIndexInformation(&orders);
  EXPECT_FALSE(orders.IndexList.has_value());
  EXPECT_THAT(BoxTexts(), IsEmpty());
}

// The key texts must match the notice exactly. A missing SQLPrimaryKeys puts the notice in
// PrimaryKeys while foreign keys are still read. A missing SQLForeignKeys puts it in both
// ForeignKeys and DependentTables.
TEST_F(UnsupportedFunctionTest, KeyTextsSayWhatTheDriverLacks) {
  struct Case {
    std::set<SQLUSMALLINT> missing;
    std::string primaryKeys;
    std::string foreignKeys;
  };
  const std::string notSupported = "Capablity not supported by driver.";
  const Case cases[] = {
      {{SQL_API_SQLPRIMARYKEYS}, notSupported, "CustID (Customers.ID)"},
      {{SQL_API_SQLFOREIGNKEYS}, "", notSupported},
      {{SQL_API_SQLPRIMARYKEYS, SQL_API_SQLFOREIGNKEYS}, notSupported, notSupported},
  };
  for (const Case& c : cases) {
    // Assignment replaces the whole set on each pass, so one case's missing functions do not carry
    // into the next.
    db->UnsupportedFunctions = c.missing;
    TDBTables orders;
    orders.Name = "Orders";
    orders.Owner = driver->Owner();
    orders.KeysPending = true;
    db->FillKeyInformation(orders);
    EXPECT_EQ(orders.PrimaryKeys, c.primaryKeys);
    EXPECT_EQ(orders.ForeignKeys, c.foreignKeys);
    if (c.missing.count(SQL_API_SQLFOREIGNKEYS)) {
      EXPECT_EQ(orders.DependentTables, notSupported);
    }
    EXPECT_FALSE(orders.KeysPending);
  }
  db->UnsupportedFunctions = {SQL_API_SQLFOREIGNKEYS};
  std::vector<TFKField> fields;
  EXPECT_FALSE(db->GetForeignKeyFields(driver->Qualified("Orders"), &fields));
  EXPECT_THAT(fields, IsEmpty());
}

// Without SQLProcedures, GetProcedures fails and leaves the list empty. Without
// SQLProcedureColumns, FillProcedureDetail replaces any existing fields with a single notice row
// whose type and sizes are zero or empty.
TEST_F(UnsupportedFunctionTest, ProceduresWithoutTheirFunctions) {
  db->UnsupportedFunctions = {SQL_API_SQLPROCEDURES};
  TDBProcList procedures;
  EXPECT_FALSE(db->GetProcedures(procedures, ""));
  EXPECT_THAT(procedures, IsEmpty());

  db->UnsupportedFunctions = {SQL_API_SQLPROCEDURECOLUMNS};
  TDBProcs procedure;
  procedure.Name = "anything";
  // Two entries are added first to show that they are replaced, not kept.
  procedure.Fields.emplace(2);
  db->FillProcedureDetail(&procedure);
  ASSERT_TRUE(procedure.Fields.has_value());
  ASSERT_EQ(procedure.Fields->size(), 1u);
  const TDBProcFields& notice = procedure.Fields->front();
  EXPECT_EQ(notice.Name, "Capablity not supported by driver.");
  EXPECT_EQ(notice.TypeName, "");
  EXPECT_EQ(notice.ColumnType, 0);
  EXPECT_EQ(notice.ColumnSize, 0);
}

// Without SQLGetTypeInfo, FillTypeInfo leaves the list empty. IsFunctionSupported reflects the
// UnsupportedFunctions set.
TEST_F(UnsupportedFunctionTest, TypeListStaysEmptyWithoutGetTypeInfo) {
  db->UnsupportedFunctions = {SQL_API_SQLGETTYPEINFO};
  db->TypeInfoList.clear();
  db->FillTypeInfo();
  EXPECT_THAT(db->TypeInfoList, IsEmpty());
  EXPECT_FALSE(db->IsFunctionSupported(SQL_API_SQLGETTYPEINFO));
  EXPECT_TRUE(db->IsFunctionSupported(SQL_API_SQLTABLES));
}

}  // namespace
