// The new-table designer on PostgreSQL through its ODBC driver: precision and scale, a mixed-case
// plain name left to the server's folding, a default with an embedded quote, and two tables
// created before the designer closes.
#include "DesignerFixture.h"
#include "OdbcTestEnv.h"
#include "PgTestServer.h"

#include <QComboBox>
#include <QTableWidget>

namespace {

// Each test creates its own database and data source. SetUp leaves both empty when no server is
// configured, so every test calls REQUIRE_PG before using them.
class PostgresDesigner : public DesignerFixture {
 protected:
  void SetUp() override {
    DesignerFixture::SetUp();
    if (!testenv::pgServer()) return;
    loginUser = testenv::pgServer()->user;
    loginPassword = testenv::pgServer()->password;
    database = testenv::createPgDatabase("newtable");
    // The data source name follows the database name, so each test's database gets its own source.
    dsn = "pg_" + database;
    testenv::addPgDsn(dsn, database);
  }

  std::string database;
  std::string dsn;
};

TEST_F(PostgresDesigner, CreatesTwoTablesAndTheCatalogShowsThem) {
  REQUIRE_PG();
  TfrmWork* window = OpenWindow(dsn);
  ASSERT_TRUE(window->IsConnected());
  const bool created = DesignFrom(*window, [&](TfrmNewTable& designer) {
    TypeTableName(designer, "Parts");
    TypeCell(designer, 0, kColName, "id");
    Choose(designer, 0, kColType, "int4");
    Choose(designer, 0, kColNull, "not null");
    TypeCell(designer, 1, kColName, "price");
    Choose(designer, 1, kColType, "numeric");
    // After numeric is chosen, the cursor moves on to Precision.
    EXPECT_EQ(designer.grdMain->currentColumn(), kColPrecision);
    TypeCell(designer, 1, kColPrecision, "10");
    // A precision typed without its scale does not show yet: the type stays bare until the scale
    // is typed.
    EXPECT_EQ(Script(designer), "create table Parts(\n\tid\tint4 not null,\n\tprice\tnumeric\n)");
    TypeCell(designer, 1, kColScale, "2");
    TypeCell(designer, 2, kColName, "label");
    Choose(designer, 2, kColType, "varchar");
    TypeCell(designer, 2, kColSize, "20");
    TypeCell(designer, 2, kColDefault, "it's");
    // The blank null entry adds no null clause, which leaves label nullable, as checked below.
    Choose(designer, 2, kColNull, " ");
    EXPECT_EQ(Script(designer),
              "create table Parts(\n\tid\tint4 not null,\n\tprice\tnumeric(10, 2),\n"
              "\tlabel\tvarchar(20) default 'it''s'\n)");
    EXPECT_EQ(Create(designer), std::vector<std::string>{"Table successfully created"});

    // The same designer, emptied by the successful Create, designs a second table; the blank in
    // its name makes it quoted.
    TypeTableName(designer, "second table");
    TypeCell(designer, 0, kColName, "n");
    Choose(designer, 0, kColType, "int2");
    EXPECT_EQ(Script(designer), "create table \"second table\"(\n\tn\tint2\n)");
    EXPECT_EQ(Create(designer), std::vector<std::string>{"Table successfully created"});
  });
  EXPECT_TRUE(created);

  TDereviDB db(qEnvironmentVariable("SABREL_PG_USER").toStdString(),
               qEnvironmentVariable("SABREL_PG_PASSWORD").toStdString(), dsn, "");
  ASSERT_TRUE(db.Connected);
  std::vector<TDBFields> columns;
  // The unquoted name Parts was folded to lower case by the server, so the catalog finds it as
  // public.parts.
  ASSERT_TRUE(db.getColumnInfo("public.parts", &columns));
  ASSERT_EQ(columns.size(), 3u);
  EXPECT_EQ(columns[0].Name, "id");
  EXPECT_FALSE(columns[0].Nullable);
  EXPECT_EQ(columns[1].TypeName, "numeric");
  EXPECT_EQ(columns[1].ColumnSize, 10);
  EXPECT_EQ(columns[1].Decimals, 2);
  EXPECT_EQ(columns[2].TypeName, "varchar");
  EXPECT_EQ(columns[2].ColumnSize, 20);
  EXPECT_TRUE(columns[2].Nullable);
  // Inserting only id shows the default: the doubled quote in the script was stored as one.
  EXPECT_EQ(testenv::pgPsql(database, "insert into parts(id) values (1); select label from parts"), "it's\n");
  std::vector<std::string> names;
  // The part after the owner's dot is read whole, blank included.
  ASSERT_TRUE(db.getColumnInfo("public.second table", &names));
  EXPECT_EQ(names, std::vector<std::string>{"n"});
}

// The owner is chosen from the list; a dot typed into the name is part of the name.
TEST_F(PostgresDesigner, TheOwnerComesFromItsListAndADottedNameIsOneName) {
  REQUIRE_PG();
  // The schema exists before the window opens, so the designer's owner list can offer it.
  testenv::pgPsql(database, "create schema sales");
  TfrmWork* window = OpenWindow(dsn);
  ASSERT_TRUE(window->IsConnected());
  DesignFrom(*window, [&](TfrmNewTable& designer) {
    ASSERT_TRUE(designer.cmbOwner->isVisibleTo(&designer));
    const int sales = designer.cmbOwner->findText("sales");
    ASSERT_GE(sales, 0);
    designer.cmbOwner->setCurrentIndex(sales);
    // setCurrentIndex does not emit activated, so it is emitted here to run the designer's handler
    // as a user's pick would.
    emit designer.cmbOwner->activated(sales);
    TypeTableName(designer, "q1.parts");
    TypeCell(designer, 0, kColName, "id");
    Choose(designer, 0, kColType, "int4");
    // The chosen owner stays plain, while the typed dot keeps the table name in quotes as one
    // name.
    EXPECT_EQ(Script(designer), "create table sales.\"q1.parts\"(\n\tid\tint4\n)");
    EXPECT_EQ(Create(designer), std::vector<std::string>{"Table successfully created"});
  });
  // The catalog must show one table named q1.parts in schema sales, not a table parts in a schema
  // q1.
  EXPECT_EQ(testenv::pgPsql(database, "select table_schema || '|' || table_name from information_schema.tables "
                                      "where table_name like 'q1%'"),
            "sales|q1.parts\n");
}

// Type and null entries typed at a person's pace into the closed lists: a list is searched as the
// letters come, whatever the case of the driver's names, and the cell takes it when left.
TEST_F(PostgresDesigner, TypedListEntriesAreTakenWhenTheListIsLeft) {
  REQUIRE_PG();
  TfrmWork* window = OpenWindow(dsn);
  ASSERT_TRUE(window->IsConnected());
  DesignFrom(*window, [&](TfrmNewTable& designer) {
    TypeTableName(designer, "typelist");
    // The final Return leaves the last list, so its entry is taken before the script is read.
    TypeIntoGrid(designer, "nm\tvarchar\t20\t\tnot null\tamt\tint4\t\tnull\n");
    EXPECT_EQ(Script(designer), "create table typelist(\n\tnm\tvarchar(20) not null,\n\tamt\tint4 null\n)");
    EXPECT_EQ(Create(designer), std::vector<std::string>{"Table successfully created"});
  });
}

}  // namespace
