// Edit, Delete and AddNew through results of every shape of query: each either changes exactly
// the row the current row came from, or is refused with the reason and changes nothing.
#include "DriverFixture.h"

#include "MariaTestServer.h"
#include "OdbcTestEnv.h"

#include <functional>
#include <map>

namespace {

// Written and Refused are asserted; Either is driver-dependent, so only the consequences (one row
// changed, or nothing) are checked.
enum class Outcome { Written, Refused, Either };

struct Table {
  QString name;  // as the plain connection names it
  // A ", "-separated list; Rows splits it on exactly that separator.
  QString columns;
};

// A table name holding a doubled quote, as the server quotes it.
QString WeirdTable() { return DriverTest::IsMaria() ? QStringLiteral("`we``ird tab`") : QStringLiteral("\"we\"\"ird tab\""); }

struct ShapeCase {
  const char* what;
  QString query;  // %1: the other database
  int row;        // position of the row worked on
  QString table;  // the table that row came from (%1: the other database)
  // A WHERE term that picks the worked row out of its table.
  QString rowTerm;
  QString editField;
  // The expected outcome of Edit, Delete and AddNew in turn.
  Outcome edit, remove, add;
  // Fills the new row after AddNew; addedTerm then finds it in the table.
  std::function<bool(CMorvelRecordset&)> setAdded;
  QString addedTerm;
  const char* reason;  // part of the error text of a refusal, where it is ours
};

class QueryShapeTest : public DriverTest {
 protected:
  // Each server gets a second namespace holding its own emp: SQLite attaches a separate file,
  // MariaDB gets another database, PostgreSQL a schema.
  void SetUp() override {
    DriverTest::SetUp();
    if (IsSkipped() || HasFailure()) return;
    database_ = OpenDatabase();
    QString error;
    if (IsSqlite()) {
      // The file is also kept as otherConnection_, because a separate connection would not see the
      // attachment.
      const std::string path = testenv::newTempPath(".db");
      otherConnection_ = QString::fromStdString(testenv::sqliteConnectionString(path));
      other_ = QStringLiteral("other");
      ASSERT_TRUE(database_->Execute(QStringLiteral("ATTACH DATABASE '%1' AS other").arg(QString::fromStdString(path)), error))
          << error.toStdString();
    } else if (IsMaria()) {
      other_ = QString::fromStdString(testenv::createMariaDatabase("morvelshape"));
    } else {
      other_ = QStringLiteral("other");
      ASSERT_TRUE(database_->Execute("CREATE SCHEMA other", error)) << error.toStdString();
    }
    Run("CREATE TABLE emp (id INTEGER PRIMARY KEY, name VARCHAR(20), boss INTEGER, dept INTEGER)");
    Run("CREATE TABLE dept (id INTEGER PRIMARY KEY, title VARCHAR(20))");
    Run("CREATE TABLE pairs (x INTEGER, y INTEGER, name VARCHAR(20), PRIMARY KEY (x, y))");
    Run("CREATE TABLE twins (a INTEGER, name VARCHAR(20))");
    Run("CREATE VIEW emp_names AS SELECT id, name FROM emp");
    // Keys a comparison may take for equal though they differ: a real and a moment with microseconds.
    Run("CREATE TABLE dk (k DOUBLE PRECISION PRIMARY KEY, name VARCHAR(20), tag INTEGER)");
    // DATETIME(6) is needed for MariaDB to keep microseconds.
    Run(QStringLiteral("CREATE TABLE tk (k %1 PRIMARY KEY, name VARCHAR(20), tag INTEGER)").arg(IsMaria() ? "DATETIME(6)" : "TIMESTAMP"));
    Run(QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, name VARCHAR(20))").arg(WeirdTable()));
    if (IsPostgres()) {
      Run("CREATE TABLE parent (id INTEGER PRIMARY KEY, name VARCHAR(20))");
      // child takes parent's columns, and its rows show up when parent is read.
      Run("CREATE TABLE child () INHERITS (parent)");
    }
    // Execute goes through database_, the only connection on which SQLite's attachment exists; Run
    // would not see other_.
    Execute(QStringLiteral("CREATE TABLE %1.emp (id INTEGER PRIMARY KEY, name VARCHAR(20), boss INTEGER, dept INTEGER)").arg(other_));
  }

  void Execute(const QString& sql) {
    QString error;
    ASSERT_TRUE(database_->Execute(sql, error)) << sql.toStdString() << ": " << error.toStdString();
  }

  // Resets every table to the same rows before each operation, so no operation sees an earlier
  // one's change. twins holds two identical rows that no key separates; dk and tk hold keys that
  // differ in a double's last bit or by a microsecond.
  void FillTables() {
    // "ONLY parent" clears parent's own rows, and child is cleared through its own entry.
    for (const Table& table : Tables()) Execute(QStringLiteral("DELETE FROM ") + table.name);
    for (const char* sql : {"INSERT INTO emp VALUES (1, 'ann', NULL, 1)", "INSERT INTO emp VALUES (2, 'bob', 1, 1)",
                            "INSERT INTO emp VALUES (3, 'cid', 1, 2)", "INSERT INTO dept VALUES (1, 'sales')",
                            "INSERT INTO dept VALUES (2, 'labs')", "INSERT INTO pairs VALUES (1, 1, 'p11')",
                            "INSERT INTO pairs VALUES (1, 2, 'p12')", "INSERT INTO pairs VALUES (2, 1, 'p21')",
                            "INSERT INTO twins VALUES (1, 'tw')", "INSERT INTO twins VALUES (1, 'tw')",
                            "INSERT INTO twins VALUES (2, 'solo')"})
      Execute(QString::fromLatin1(sql));
    for (const char* sql : {"INSERT INTO %1.emp VALUES (1, 'x-ann', NULL, 1)", "INSERT INTO %1.emp VALUES (2, 'x-bob', 1, 1)"})
      Execute(QString::fromLatin1(sql).arg(other_));
    for (const char* sql : {"INSERT INTO dk VALUES (0.3, 'a', 1)", "INSERT INTO dk VALUES (0.30000000000000004, 'b', 2)",
                            "INSERT INTO tk VALUES ('2024-01-02 10:00:00.000001', 'a', 1)",
                            "INSERT INTO tk VALUES ('2024-01-02 10:00:00.000002', 'b', 2)", "INSERT INTO %1 VALUES (1, 'w1')",
                            "INSERT INTO %1 VALUES (2, 'w2')"})
      Execute(QString::fromLatin1(sql).arg(WeirdTable()));
    if (IsPostgres()) {
      // The parent's row 1 and a row 1 of the table inheriting from it, read through the parent.
      Execute("INSERT INTO parent VALUES (1, 'p')");
      Execute("INSERT INTO child VALUES (1, 'c')");
    }
  }

  // Every table whose rows Snapshot compares. parent is read as "ONLY parent" so its rows exclude
  // those of child.
  std::vector<Table> Tables() const {
    std::vector<Table> tables = {{"emp", "id, name, boss, dept"}, {"dept", "id, title"}, {"pairs", "x, y, name"},
                                 {"twins", "a, name"}, {other_ + ".emp", "id, name, boss, dept"}, {"dk", "k, name, tag"},
                                 {"tk", "k, name, tag"}, {WeirdTable(), "id, name"}};
    if (IsPostgres()) {
      tables.push_back({"ONLY parent", "id, name"});
      tables.push_back({"child", "id, name"});
    }
    return tables;
  }

  // A plain read of one value; the attached SQLite file is read on a connection of its own.
  std::optional<QByteArray> Plain(const QString& table, const QString& query) {
    // SQLite's attached tables are read through otherConnection_ with the prefix dropped, so "FROM
    // other.emp" becomes "FROM emp".
    if (IsSqlite() && table.startsWith(other_ + u'.')) {
      QString local = query;
      return PlainValueIn(otherConnection_, local.replace(other_ + u'.', QString()));
    }
    return PlainValue(query);
  }

  // Every row of the table matching `where`, as one text.
  std::optional<QByteArray> Rows(const Table& table, const QString& where) {
    QStringList parts;
    // Each column is cast to text, with NULL shown as '~', so NULL differs from an empty value and
    // the joined row is never NULL; emp's first row becomes "1:ann:~:1".
    for (const QString& column : table.columns.split(QStringLiteral(", ")))
      parts << QStringLiteral("COALESCE(CAST(%1 AS %2), '~')").arg(column, IsMaria() ? "CHAR" : "TEXT");
    // MariaDB uses CONCAT_WS because it treats || as logical OR by default.
    const QString row = IsMaria() ? QStringLiteral("CONCAT_WS(':', %1)").arg(parts.join(", ")) : parts.join(" || ':' || ");
    const QString rows = QStringLiteral("SELECT %1 AS r FROM %2 WHERE %3").arg(row, table.name, where);
    // Rows are sorted before joining, so the text depends only on their contents and not on the
    // order the server returns them.
    const QString all = IsSqlite()   ? QStringLiteral("SELECT group_concat(r, ';') FROM (%1 ORDER BY r)").arg(rows)
                        : IsMaria() ? QStringLiteral("SELECT GROUP_CONCAT(r ORDER BY r SEPARATOR ';') FROM (%1) t").arg(rows)
                                    : QStringLiteral("SELECT string_agg(r, ';' ORDER BY r) FROM (%1) t").arg(rows);
    return Plain(table.name, all);
  }

  // Maps each table name to its rows. For the except table only the rows outside exceptTerm are
  // kept, so the changed row drops out of the comparison; an empty except matches no name and
  // keeps all.
  std::map<QString, std::optional<QByteArray>> Snapshot(const QString& except, const QString& exceptTerm) {
    std::map<QString, std::optional<QByteArray>> rows;
    for (const Table& table : Tables())
      rows[table.name] = Rows(table, table.name == except ? QStringLiteral("NOT (%1)").arg(exceptTerm) : QStringLiteral("1 = 1"));
    return rows;
  }

  std::unique_ptr<CMorvelDatabase> database_;
  QString other_;
  QString otherConnection_;
};

// A literal ending in an escaped quote before the FROM clause of a self-join, as each server escapes it.
QString SelfJoinAfterEscapedQuote() {
  // Each form yields the text x' in its server's escaping. A scanner misreading the escape would
  // think the FROM clause is still inside the literal and miss that emp appears twice.
  const QString literal = DriverTest::IsMaria() ? "'x\\''" : DriverTest::IsPostgres() ? "E'x\\''" : "'x'''";
  return "SELECT e.id, e.name, " + literal + " AS q, b.name AS boss_name FROM emp e JOIN emp b ON b.id = e.boss ORDER BY e.id";
}

QString UnionInsideALiteral() {
  // PostgreSQL takes a dollar-quoted body here; the others take a quoted string with an escaped
  // quote.
  const QString literal = DriverTest::IsMaria() ? "'it\\'s a UNION'" : DriverTest::IsPostgres() ? "$$a UNION b$$" : "'it''s a UNION'";
  return "SELECT id, name, " + literal + " AS q FROM emp ORDER BY id";
}

std::vector<ShapeCase> ShapeCases() {
  // Id 10 is unused by FillTables, so the added row can be found by its key.
  const auto addEmp = [](CMorvelRecordset& r) { return r.SetFieldValue("id", 10L) && r.SetFieldValue("name", QString("added")); };
  using O = Outcome;
  std::vector<ShapeCase> cases = {
      {"single table", "SELECT id, name FROM emp ORDER BY id", 1, "emp", "id = 2", "name", O::Written, O::Written, O::Written, addEmp,
       "id = 10", ""},
      {"view", "SELECT id, name FROM emp_names ORDER BY id", 1, "emp", "id = 2", "name", O::Either, O::Either, O::Either, addEmp,
       "id = 10", ""},
      {"two-table join", "SELECT e.id, e.name, d.title FROM emp e JOIN dept d ON d.id = e.dept ORDER BY e.id", 1, "emp", "id = 2",
       "name", O::Either, O::Either, O::Either, addEmp, "id = 10", ""},
      // The boss's name shown beside the worker: the driver names emp as its table, not which of the two.
      {"self-join", "SELECT e.id, e.name, b.name AS boss_name FROM emp e JOIN emp b ON b.id = e.boss ORDER BY e.id", 0, "emp",
       "id = 1", "boss_name", O::Refused, O::Refused, O::Refused, addEmp, "id = 10", "appears 2 times in the query"},
      {"UNION ALL", "SELECT id, name FROM emp WHERE id = 1 UNION ALL SELECT id, name FROM %1.emp WHERE id = 2", 1, "%1.emp",
       "id = 2", "name", O::Refused, O::Refused, O::Refused, addEmp, "id = 10", "UNION, INTERSECT or EXCEPT"},
      {"computed column", "SELECT id, name, id * 2 AS twice FROM emp ORDER BY id", 1, "emp", "id = 2", "name", O::Written,
       O::Written, O::Written, addEmp, "id = 10", ""},
      {"keyless with duplicates", "SELECT a, name FROM twins ORDER BY a", 0, "twins", "a = 1", "name", O::Refused, O::Refused,
       O::Written, [](CMorvelRecordset& r) { return r.SetFieldValue("a", 3L) && r.SetFieldValue("name", QString("added")); },
       "a = 3", "2 rows of the table match"},
      {"composite key", "SELECT x, y, name FROM pairs ORDER BY x, y", 1, "pairs", "x = 1 AND y = 2", "name", O::Written, O::Written,
       O::Written,
       [](CMorvelRecordset& r) { return r.SetFieldValue("x", 3L) && r.SetFieldValue("y", 3L) && r.SetFieldValue("name", QString("added")); },
       "x = 3 AND y = 3", ""},
      {"another database's table of the same name", "SELECT id, name FROM %1.emp ORDER BY id", 1, "%1.emp", "id = 2", "name",
       O::Written, O::Written, O::Written, addEmp, "id = 10", ""},
      // Shapes the scanner cannot read whole are read-only, whatever the driver reports.
      {"parenthesised self-join",
       "SELECT e.id, e.name, b.name AS boss_name FROM (emp e JOIN emp b ON b.id = e.boss) ORDER BY e.id", 0, "emp", "id = 1",
       "boss_name", O::Refused, O::Refused, O::Refused, addEmp, "id = 10", "parentheses"},
      {"parenthesised join of two tables", "SELECT e.id, e.name FROM (emp e JOIN dept d ON d.id = e.dept) ORDER BY e.id", 1,
       "emp", "id = 2", "name", O::Refused, O::Refused, O::Refused, addEmp, "id = 10", "parentheses"},
      {"derived table", "SELECT id, name FROM (SELECT id, name FROM emp) t ORDER BY id", 1, "emp", "id = 2", "name", O::Refused,
       O::Refused, O::Refused, addEmp, "id = 10", "parentheses"},
      {"common table expression used once", "WITH p AS (SELECT id, name FROM emp) SELECT id, name FROM p ORDER BY id", 1, "emp",
       "id = 2", "name", O::Refused, O::Refused, O::Refused, addEmp, "id = 10", "common table expression"},
      {"common table expression used twice",
       "WITH p AS (SELECT id, name, boss FROM emp) SELECT e.id, e.name, b.name AS boss_name FROM p e JOIN p b ON b.id = e.boss "
       "ORDER BY e.id",
       0, "emp", "id = 1", "boss_name", O::Refused, O::Refused, O::Refused, addEmp, "id = 10", "common table expression"},
      {"self-join after a literal holding an escaped quote", SelfJoinAfterEscapedQuote(), 0, "emp", "id = 1", "boss_name",
       O::Refused, O::Refused, O::Refused, addEmp, "id = 10", "appears 2 times in the query"},
      // The boss's id under the key's name: SQLite's driver names it the key column.
      {"another column aliased as the key", "SELECT boss AS id, name FROM emp WHERE id = 2", 0, "emp", "id = 2", "name",
       O::Either, O::Either, O::Either, addEmp, "id = 10", ""},
      {"the key under another name", "SELECT id AS k, name FROM emp ORDER BY id", 1, "emp", "id = 2", "name", O::Written,
       O::Written, O::Either,
       [](CMorvelRecordset& r) { return r.SetFieldValue("k", 10L) && r.SetFieldValue("name", QString("added")); }, "id = 10",
       ""},
      // SQLite compares reals at 15 digits and moments to the millisecond: both rows match.
      {"real key beside its neighbour", "SELECT k, name, tag FROM dk ORDER BY tag", 0, "dk", "tag = 1", "name", O::Either,
       O::Either, O::Written,
       [](CMorvelRecordset& r) { return r.SetFieldValue("k", 0.5) && r.SetFieldValue("name", QString("added")); }, "k = 0.5",
       "2 rows of the table match"},
      {"timestamp key a microsecond from another", "SELECT k, name, tag FROM tk ORDER BY tag", 0, "tk", "tag = 1", "name",
       O::Either, O::Either, O::Written,
       [](CMorvelRecordset& r) {
         // The new moment is far from both stored ones. addedTerm uses "tag IS NULL" since tag is
         // left unset, which finds the row without comparing moments.
         return r.SetFieldValue("k", QDateTime(QDate(2024, 3, 4), QTime(5, 6, 7))) && r.SetFieldValue("name", QString("added"));
       },
       "tag IS NULL", ""},
      // Safe texts that only look like another shape stay editable.
      {"UNION inside a nested query of the WHERE clause", "SELECT id, name FROM emp WHERE id IN (SELECT 2 UNION SELECT 3) ORDER BY id",
       0, "emp", "id = 2", "name", O::Written, O::Written, O::Written, addEmp, "id = 10", ""},
      {"UNION inside a literal", UnionInsideALiteral(), 1, "emp", "id = 2", "name", O::Written, O::Written, O::Written, addEmp,
       "id = 10", ""},
      {"a table name holding a doubled quote", "SELECT id, name FROM " + WeirdTable() + " ORDER BY id", 1, WeirdTable(), "id = 2",
       "name", O::Written, O::Written, O::Written, addEmp, "id = 10", ""},
  };
  // '#' starts a comment only in MariaDB, so the UNION after it lies inside the comment.
  if (DriverTest::IsMaria()) {
    cases.push_back({"UNION after a hash comment", "SELECT id, name FROM emp # UNION SELECT 1, 2\nORDER BY id", 1, "emp", "id = 2",
                     "name", O::Written, O::Written, O::Written, addEmp, "id = 10", ""});
  }
  if (DriverTest::IsPostgres()) {
    // The parent's row 1 is changed alone where its old name singles it out; a delete by key
    // would take the inheriting table's row 1 along, and is undone.
    cases.push_back({"table with an inheriting table", "SELECT id, name FROM parent ORDER BY name DESC", 0, "ONLY parent",
                     "id = 1", "name", O::Written, O::Refused, O::Written, addEmp, "id = 10", "2 rows of the table match"});
  }
  return cases;
}

// One operation on the current row: its outcome, the row it should have changed, and how that
// row looks when it was changed.
struct Operation {
  const char* what;
  std::function<Outcome(const ShapeCase&)> expected;
  std::function<bool(const ShapeCase&, CMorvelRecordset&)> run;
  // The term for the row this operation touches, which Snapshot leaves out to compare the rest.
  std::function<QString(const ShapeCase&)> changedRow;
  // Rows of the table matching the changed row's term and its new look: 1 when written.
  std::function<QString(const ShapeCase&)> changedLook;
};

std::vector<Operation> Operations() {
  return {
      {"Edit", [](const ShapeCase& c) { return c.edit; },
       [](const ShapeCase& c, CMorvelRecordset& r) {
         // Update runs only if the field was set, since && stops at the first failure.
         r.Edit();
         return r.SetFieldValue(c.editField, QString("changed")) && r.Update();
       },
       [](const ShapeCase& c) { return c.rowTerm; },
       [](const ShapeCase& c) { return QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 AND name = 'changed'").arg(c.table, c.rowTerm); }},
      {"Delete", [](const ShapeCase& c) { return c.remove; }, [](const ShapeCase&, CMorvelRecordset& r) { return r.Delete(); },
       [](const ShapeCase& c) { return c.rowTerm; },
       [](const ShapeCase& c) { return QStringLiteral("SELECT 1 - COUNT(*) FROM %1 WHERE %2").arg(c.table, c.rowTerm); }},
      {"AddNew", [](const ShapeCase& c) { return c.add; },
       [](const ShapeCase& c, CMorvelRecordset& r) { return r.AddNew() && c.setAdded(r) && r.Update(); },
       [](const ShapeCase& c) { return c.addedTerm; },
       [](const ShapeCase& c) { return QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 AND name = 'added'").arg(c.table, c.addedTerm); }},
  };
}

TEST_F(QueryShapeTest, EachShapeChangesTheRowItCameFromOrIsRefusedWithTheReason) {
  for (const ShapeCase& shape : ShapeCases()) {
    for (const Operation& operation : Operations()) {
      SCOPED_TRACE(std::string(shape.what) + ", " + operation.what);
      FillTables();
      // The %1 placeholder is replaced by the second namespace's name, as in the query below.
      const QString table = QString(shape.table).replace("%1", other_);
      ShapeCase c = shape;
      c.table = table;
      const QString changedRow = operation.changedRow(c);
      // whole is the state a refusal must leave; others excludes the changed row, so after a write
      // every other row of every table must still match it.
      const auto whole = Snapshot(QString(), QString());
      const auto others = Snapshot(table, changedRow);

      CMorvelRecordset recordset;
      QString error;
      ASSERT_TRUE(recordset.Open(error, database_->GetActiveConnection(), QString(shape.query).replace("%1", other_), 0)) << error.toStdString();
      // MoveNext is called row times from the first row, so row is zero-based: row 1 is the second
      // row.
      for (int i = 0; i < shape.row; ++i) recordset.MoveNext();
      const bool written = operation.run(c, recordset);
      const Outcome expected = operation.expected(c);
      if (expected != Outcome::Either) {
        EXPECT_EQ(written, expected == Outcome::Written) << recordset.GetLastErrorString().toStdString();
      }
      if (written) {
        // The changed table must show the new look exactly once.
        EXPECT_EQ(Plain(table, operation.changedLook(c)), QByteArray("1"));
        EXPECT_EQ(Snapshot(table, changedRow), others);  // no other row of any table changed
      } else {
        const QString text = recordset.GetLastErrorString();
        // A refusal must set a nonzero error code as well as a text.
        EXPECT_NE(recordset.GetLastError(), 0u);
        // "Description = " followed at once by a line break would be a refusal with an empty
        // description.
        EXPECT_FALSE(text.contains("Description = \n")) << "a refusal without a reason";
        EXPECT_TRUE(text.contains(QString::fromUtf8(shape.reason))) << text.toStdString();
        // After a refusal every table, the worked one included, must match the state before the
        // operation.
        EXPECT_EQ(Snapshot(QString(), QString()), whole);
      }
    }
  }
}

}  // namespace
