// The new-table designer on the SQLite3 ODBC driver: a table with a name and a default that
// need quoting designed cell by cell, the cell rules on the way, refusals, a driver error that
// keeps the design, and the created table read back through the catalog.
#include "DesignerFixture.h"
#include "OdbcTestEnv.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTableWidget>
#include <QToolButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStatusBar>
#include <QStyle>

namespace {

class SqliteDesigner : public DesignerFixture {
 protected:
  void SetUp() override {
    DesignerFixture::SetUp();
    static int number = 0;
    dsn = "nt_sqlite_" + std::to_string(::getpid()) + "_" + std::to_string(++number);
    testenv::addSqliteDsn(dsn, testenv::newTempPath(".db"));
  }

  std::string dsn;
};

TEST_F(SqliteDesigner, DesignsAndCreatesATableWithQuotedNameAndDefault) {
  TfrmWork* window = OpenWindow(dsn);
  ASSERT_TRUE(window->IsConnected());
  const std::string script =
      "create table \"stock items\"(\n\tid\tinteger not null,\n"
      "\t\"part name\"\tvarchar(30) default 'O''Brien'\n)";
  const bool created = DesignFrom(*window, [&](TfrmNewTable& designer) {
    EXPECT_EQ(designer.windowTitle(), "New Table");
    EXPECT_EQ(designer.grdMain->rowCount(), 9);
    EXPECT_EQ(Create(designer), std::vector<std::string>{"More information required."});

    TypeCell(designer, 0, kColName, "id");
    EXPECT_TRUE(ShowsStatus(designer, "Table Name is empty. Cannot proceed"));
    Choose(designer, 0, kColType, "integer");
    EXPECT_EQ(designer.grdMain->currentColumn(), kColDefault);  // integer takes no size
    designer.grdMain->setCurrentCell(0, kColSize);
    Settle();
    EXPECT_NE(designer.grdMain->currentColumn(), kColSize);
    Choose(designer, 0, kColNull, "not null");
    EXPECT_EQ(designer.grdMain->currentRow(), 1);
    EXPECT_EQ(designer.grdMain->currentColumn(), kColName);

    TypeTableName(designer, "stock items");
    TypeCell(designer, 1, kColName, "part name");
    Choose(designer, 1, kColType, "varchar");
    EXPECT_EQ(designer.grdMain->currentColumn(), kColSize);
    EXPECT_TRUE(ShowsStatus(designer, "Max length: 255"));
    TypeCell(designer, 1, kColSize, "3x0");  // the letter is ignored
    designer.grdMain->setCurrentCell(1, kColPrecision);
    Settle();
    EXPECT_EQ(designer.grdMain->currentColumn(), kColDefault);  // a size was given
    TypeCell(designer, 1, kColDefault, "O'Brien");
    EXPECT_EQ(Script(designer), script);
    designer.btnCopyToClipboard->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), script);

    designer.grdMain->setCurrentCell(designer.grdMain->rowCount() - 1, kColName);
    Settle();
    EXPECT_EQ(designer.grdMain->rowCount(), 10);  // the last row's selection adds one

    EXPECT_EQ(Create(designer), std::vector<std::string>{"Table successfully created"});
    EXPECT_EQ(Script(designer), "");
    EXPECT_TRUE(designer.txtTableName->text().isEmpty());
    EXPECT_EQ(designer.grdMain->rowCount(), 9);
    EXPECT_EQ(CellTexts(designer, 0), std::vector<std::string>(7));
    EXPECT_EQ(Create(designer), std::vector<std::string>{"More information required."});
  });
  EXPECT_TRUE(created);

  TDereviDB db("sabrel", "", dsn, "");
  ASSERT_TRUE(db.Connected);
  std::vector<TDBFields> columns;
  ASSERT_TRUE(db.getColumnInfo("stock items", &columns));
  ASSERT_EQ(columns.size(), 2u);
  EXPECT_EQ(columns[0].Name, "id");
  EXPECT_FALSE(columns[0].Nullable);
  EXPECT_EQ(columns[1].Name, "part name");
  EXPECT_EQ(columns[1].TypeName, "varchar(30)");  // the driver reports the declared type
  EXPECT_EQ(columns[1].ColumnSize, 30);
  ASSERT_TRUE(db.ExecDerevi("insert into \"stock items\"(id) values (1)"));
  ASSERT_TRUE(db.ExecDerevi("select \"part name\" from \"stock items\""));
  ASSERT_TRUE(db.Fetch());
  EXPECT_EQ(db.GetData(1, 64), "O'Brien");
}

TEST_F(SqliteDesigner, DriverErrorKeepsTheDesignAndNothingIsReportedCreated) {
  TfrmWork* window = OpenWindow(dsn);
  ASSERT_TRUE(window->IsConnected());
  {
    TDereviDB db("sabrel", "", dsn, "");
    ASSERT_TRUE(db.ExecDerevi("create table parts(id integer)"));
  }
  const bool created = DesignFrom(*window, [&](TfrmNewTable& designer) {
    TypeTableName(designer, "parts");
    TypeCell(designer, 0, kColName, "id");
    Choose(designer, 0, kColType, "integer");
    TypeCell(designer, 1, kColName, "label");
    EXPECT_EQ(Create(designer), std::vector<std::string>{"More information required."});  // no type
    Choose(designer, 1, kColType, "text");
    const std::string script = Script(designer);
    EXPECT_EQ(script, "create table parts(\n\tid\tinteger,\n\tlabel\ttext\n)");
    const std::vector<std::string> boxes = Create(designer);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("already exists"), std::string::npos) << boxes[0];
    EXPECT_EQ(Script(designer), script);
    designer.btnCopyToClipboard->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), script);
    EXPECT_EQ(designer.txtTableName->text(), "parts");
    EXPECT_EQ(CellTexts(designer, 1)[kColName], "label");

    designer.grdMain->setCurrentCell(1, kColName);
    designer.DeleteRow1Click();
    Settle();
    EXPECT_EQ(CellTexts(designer, 1), std::vector<std::string>(7));
    designer.grdMain->setCurrentCell(0, kColDefault);
    Settle();
    EXPECT_EQ(Script(designer), "create table parts(\n\tid\tinteger\n)");
  });
  EXPECT_FALSE(created);
}

// The table's column names as the driver lists them.
std::vector<std::string> ColumnNames(const std::string& dsn, const std::string& table) {
  TDereviDB db("sabrel", "", dsn, "");
  std::vector<std::string> names;
  EXPECT_TRUE(db.getColumnInfo(table, &names));
  return names;
}

TEST_F(SqliteDesigner, CreateTakesTheCellStillBeingEdited) {
  TfrmWork* window = OpenWindow(dsn);
  ASSERT_TRUE(window->IsConnected());
  DesignFrom(*window, [&](TfrmNewTable& designer) {
    TypeTableName(designer, "parts");
    TypeCell(designer, 0, kColName, "label");
    Choose(designer, 0, kColType, "varchar");
    TypeCell(designer, 0, kColSize, "10");
    designer.grdMain->setCurrentCell(0, kColDefault);
    Settle();
    const QModelIndex cell = designer.grdMain->model()->index(0, kColDefault);
    designer.grdMain->edit(cell);
    auto* editor = qobject_cast<QLineEdit*>(designer.grdMain->indexWidget(cell));
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "bolt");  // neither Return nor Tab
    EXPECT_EQ(Create(designer), std::vector<std::string>{"Table successfully created"});
  });
  TDereviDB db("sabrel", "", dsn, "");
  ASSERT_TRUE(db.ExecDerevi("insert into parts default values"));
  ASSERT_TRUE(db.ExecDerevi("select label from parts"));
  ASSERT_TRUE(db.Fetch());
  EXPECT_EQ(db.GetData(1, 64), "bolt");
}

TEST_F(SqliteDesigner, ADeletedRowLeavesTheScriptAndTheRowsBelowStay) {
  TfrmWork* window = OpenWindow(dsn);
  ASSERT_TRUE(window->IsConnected());
  DesignFrom(*window, [&](TfrmNewTable& designer) {
    TypeTableName(designer, "parts");
    for (int row = 0; row < 3; ++row) {
      TypeCell(designer, row, kColName, std::string(1, char('a' + row)));
      Choose(designer, row, kColType, "integer");
    }
    designer.grdMain->setCurrentCell(1, kColName);
    Settle();
    designer.DeleteRow1Click();
    EXPECT_EQ(Script(designer), "create table parts(\n\ta\tinteger,\n\tc\tinteger\n)");
    EXPECT_EQ(designer.grdMain->rowCount(), 9);
    EXPECT_EQ(Create(designer), std::vector<std::string>{"Table successfully created"});
  });
  EXPECT_EQ(ColumnNames(dsn, "parts"), (std::vector<std::string>{"a", "c"}));
}

// Found by fuzzing the script builder: a name is one name, whatever it holds.
TEST_F(SqliteDesigner, AHostileTableNameNamesOneTable) {
  const std::string hostile = "t1 (id int); drop table people; create table \"t2\"";
  {
    TDereviDB db("sabrel", "", dsn, "");
    ASSERT_TRUE(db.ExecDerevi("create table people(id integer)"));
  }
  TfrmWork* window = OpenWindow(dsn);
  ASSERT_TRUE(window->IsConnected());
  DesignFrom(*window, [&](TfrmNewTable& designer) {
    EXPECT_FALSE(designer.cmbOwner->isVisibleTo(&designer));  // SQLite has no owners
    TypeTableName(designer, hostile);
    TypeCell(designer, 0, kColName, "a");
    Choose(designer, 0, kColType, "integer");
    EXPECT_EQ(Create(designer), std::vector<std::string>{"Table successfully created"});
  });
  EXPECT_EQ(ColumnNames(dsn, hostile), std::vector<std::string>{"a"});
  EXPECT_EQ(ColumnNames(dsn, "people"), std::vector<std::string>{"id"});
}

// The current column's header is drawn in bold: every header fits its column so, at the
// designer's own size without a scroll bar, and when the designer is made narrow or wide.
TEST_F(SqliteDesigner, EveryHeaderFitsItsColumnInBold) {
  TfrmWork* window = OpenWindow(dsn);
  ASSERT_TRUE(window->IsConnected());
  TfrmNewTable designer;
  designer.Prepare(window->Connection());
  designer.show();
  QHeaderView& header = *designer.grdMain->horizontalHeader();
  QFont bold = header.font();
  bold.setBold(true);
  const int margins = 2 * header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
  for (const int width : {0, 420, 900}) {
    SCOPED_TRACE(width);
    if (width) designer.resize(width, designer.height());
    Settle();
    int total = 0;
    for (int column = 0; column < designer.grdMain->columnCount(); ++column) {
      designer.grdMain->setCurrentCell(0, column);
      const QString text = designer.grdMain->horizontalHeaderItem(column)->text();
      EXPECT_GE(designer.grdMain->columnWidth(column), QFontMetrics(bold).horizontalAdvance(text) + margins)
          << text.toStdString();
      total += designer.grdMain->columnWidth(column);
    }
    if (width != 420) EXPECT_LE(total, designer.grdMain->viewport()->width());
  }
}

// "Max length" belongs to the Size cell it was shown for: it goes when the cursor leaves it, and
// comes back with the next Size cell.
TEST_F(SqliteDesigner, TheMaximumLengthGoesWithItsSizeCell) {
  TfrmWork* window = OpenWindow(dsn);
  ASSERT_TRUE(window->IsConnected());
  DesignFrom(*window, [&](TfrmNewTable& designer) {
    TypeTableName(designer, "parts");
    TypeCell(designer, 0, kColName, "code");
    Choose(designer, 0, kColType, "varchar");
    EXPECT_TRUE(ShowsStatus(designer, "Max length: 255"));
    TypeCell(designer, 0, kColSize, "12");
    TypeCell(designer, 1, kColName, "price");
    Choose(designer, 1, kColType, "numeric");
    designer.grdMain->setCurrentCell(1, kColPrecision);
    Settle();
    EXPECT_EQ(designer.grdMain->currentColumn(), kColPrecision);
    EXPECT_EQ(designer.stBar->currentMessage().toStdString(), "");
    designer.grdMain->setCurrentCell(0, kColSize);
    Settle();
    EXPECT_TRUE(ShowsStatus(designer, "Max length: 255"));
    host.QueueYesNoCancel(Answer::No);
  });
}

// Text the user put into the script pane is not dropped without a question, also when the grid
// is empty: No keeps the designer open with the text, Yes closes it. A pane holding only the
// script the grid made closes at once.
TEST_F(SqliteDesigner, ClosingAsksBeforeTextPastedIntoTheScriptGoes) {
  TfrmWork* window = OpenWindow(dsn);
  ASSERT_TRUE(window->IsConnected());
  const QString pasted = "create table pasted(id integer)";
  for (const bool discard : {false, true}) {
    SCOPED_TRACE(discard);
    TfrmNewTable designer;
    designer.Prepare(window->Connection());
    designer.show();
    QGuiApplication::clipboard()->setText(pasted);
    designer.txtMain->setFocus();
    designer.txtMain->paste();
    host.Clear();
    host.QueueYesNo(discard);
    designer.btnClose->click();
    Settle();
    EXPECT_EQ(host.Questions(), std::vector<std::string>{"The script holds text that is not in the design. "
                                                         "Would you like to close and discard it?"});
    EXPECT_EQ(designer.isVisible(), !discard);
    EXPECT_EQ(designer.txtMain->text(), pasted);
  }
  TfrmNewTable built;
  built.Prepare(window->Connection());
  built.show();
  TypeTableName(built, "only_a_name");
  built.grdMain->setCurrentCell(0, kColName);
  Settle();
  ASSERT_FALSE(Script(built).empty());
  host.Clear();
  built.btnClose->click();
  EXPECT_FALSE(built.isVisible());
  EXPECT_TRUE(host.Questions().empty());
}

// SQLite's numeric names no create parameters, yet takes a precision and scale.
TEST_F(SqliteDesigner, PrecisionAndScaleOfATypeWithoutParametersAreKept) {
  TfrmWork* window = OpenWindow(dsn);
  ASSERT_TRUE(window->IsConnected());
  DesignFrom(*window, [&](TfrmNewTable& designer) {
    TypeTableName(designer, "prices");
    TypeCell(designer, 0, kColName, "amount");
    Choose(designer, 0, kColType, "numeric");
    TypeCell(designer, 0, kColPrecision, "12");
    TypeCell(designer, 0, kColScale, "3");
    EXPECT_EQ(Script(designer), "create table prices(\n\tamount\tnumeric(12, 3)\n)");
    EXPECT_EQ(Create(designer), std::vector<std::string>{"Table successfully created"});
  });
  TDereviDB db("sabrel", "", dsn, "");
  std::vector<TDBFields> columns;
  ASSERT_TRUE(db.getColumnInfo("prices", &columns));
  ASSERT_EQ(columns.size(), 1u);
  EXPECT_EQ(columns[0].TypeName, "numeric(12, 3)");
}

// Closing a design that holds columns asks first, however it is closed: Cancel keeps the design
// open, No closes without a table, Yes creates the table and closes. An empty design closes at once.
TEST_F(SqliteDesigner, ClosingAFilledDesignAsksFirst) {
  TfrmWork* window = OpenWindow(dsn);
  ASSERT_TRUE(window->IsConnected());
  const std::string question = "The design holds columns of a table that was not created. Would you "
                               "like to create the table before closing?";
  struct Case {
    const char* table;
    bool escape;  // else the Close button
    Answer answer;
    bool staysOpen;
    bool created;
  };
  const Case cases[] = {
      {"kept1", false, Answer::Cancel, true, false}, {"kept2", true, Answer::Cancel, true, false},
      {"dropped1", false, Answer::No, false, false}, {"dropped2", true, Answer::No, false, false},
      {"made1", false, Answer::Yes, false, true},    {"made2", true, Answer::Yes, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    TfrmNewTable designer;
    designer.Prepare(window->Connection());
    designer.show();
    TypeTableName(designer, c.table);
    TypeCell(designer, 0, kColName, "id");
    Choose(designer, 0, kColType, "integer");
    host.Clear();
    host.QueueYesNoCancel(c.answer);
    // Escape leaves a cell's editor first; the next one is the designer's.
    if (QWidget* editor = designer.grdMain->indexWidget(designer.grdMain->currentIndex())) {
      QTest::keyClick(editor, Qt::Key_Escape);
      Settle();
    }
    EXPECT_TRUE(host.Questions().empty());
    if (c.escape)
      QTest::keyClick(designer.grdMain, Qt::Key_Escape);
    else
      designer.btnClose->click();
    Settle();
    EXPECT_EQ(host.Questions(), std::vector<std::string>{question});
    EXPECT_EQ(designer.isVisible(), c.staysOpen);
    EXPECT_EQ(CellTexts(designer, 0)[kColName], c.created ? "" : "id");
    EXPECT_EQ(ColumnNames(dsn, c.table), c.created ? std::vector<std::string>{"id"} : std::vector<std::string>{});
  }
  TfrmNewTable empty;
  empty.Prepare(window->Connection());
  empty.show();
  host.Clear();
  QTest::keyClick(empty.grdMain, Qt::Key_Escape);
  EXPECT_FALSE(empty.isVisible());
  EXPECT_TRUE(host.Questions().empty());
}

// Keys typed right after a click and Enter, faster than the double-click time, all land in the
// cell: on the current cell and on another one.
TEST_F(SqliteDesigner, KeysTypedRightAfterAClickAndEnterLandInTheCell) {
  TfrmWork* window = OpenWindow(dsn);
  ASSERT_TRUE(window->IsConnected());
  TfrmNewTable designer;
  designer.Prepare(window->Connection());
  designer.show();
  designer.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&designer));
  struct Case {
    int row;
    const char* keys;
  };
  for (const Case& c : {Case{0, "part"}, Case{1, "qty"}}) {
    SCOPED_TRACE(c.keys);
    QTableWidget& grid = *designer.grdMain;
    const QRect cell = grid.visualRect(grid.model()->index(c.row, kColName));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    for (const char* key = c.keys; *key; ++key) QTest::keyClick(QApplication::focusWidget(), *key);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    Settle();
    EXPECT_EQ(CellTexts(designer, c.row)[kColName], c.keys);
  }
}

// Letters typed into a closed list search it and the cell takes the list's text only when the
// list is left (Tab or Return); Up and Down only move through it. Typed at a person's pace, where
// each letter used to take the list's choice and the rest went to the next cell.
TEST_F(SqliteDesigner, TypingIntoAListSearchesItAndTheCellTakesItWhenLeft) {
  TfrmWork* window = OpenWindow(dsn);
  ASSERT_TRUE(window->IsConnected());
  DesignFrom(*window, [&](TfrmNewTable& designer) {
    TypeTableName(designer, "typelist");
    TypeIntoGrid(designer, "nm\tvarchar\t20\t\tnot null\tamt\tinteger\t\tnull\n");
    EXPECT_EQ(Script(designer), "create table typelist(\n\tnm\tvarchar(20) not null,\n\tamt\tinteger null\n)");
    EXPECT_EQ(designer.grdMain->currentRow(), 2);
    EXPECT_EQ(designer.grdMain->currentColumn(), kColName);

    // Down in the closed list of the third row's Null cell: the cell keeps its text until Tab.
    QTest::keyClicks(QApplication::focusWidget(), "qty\t");
    designer.grdMain->setCurrentCell(2, kColNull);
    Settle();
    QWidget* list = QApplication::focusWidget();
    ASSERT_NE(qobject_cast<QComboBox*>(list), nullptr);
    for (int press = 0; press < 2; ++press) QTest::keyClick(list, Qt::Key_Down, Qt::NoModifier, 150);
    Settle();
    EXPECT_EQ(QApplication::focusWidget(), list);
    EXPECT_EQ(CellTexts(designer, 2)[kColNull], "");
    QTest::keyClick(list, Qt::Key_Tab);
    Settle();
    EXPECT_EQ(CellTexts(designer, 2)[kColNull], "not null");
    EXPECT_EQ(designer.grdMain->currentRow(), 3);
  });
}

}  // namespace
