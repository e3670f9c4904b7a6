// How the query scanner reads a statement's text: shapes it knows whole, with their tables and
// select items, and every other text refused with the reason, in each server's dialect.
#include "QStringPrinter.h"
#include "ado/AdoQueryShape.h"

#include <gtest/gtest.h>

namespace {

using ado::QueryShape;
using ado::ReadQueryShape;
using ado::SelectItem;

const SqlDialect kStandard{};
const SqlDialect kMariaDb{true, true, true, true};
const SqlDialect kMariaDbAnsiQuotes{true, false, true, false};

// The items as letters: C a plain column, S a star, E anything else.
QString ItemKinds(const QueryShape& shape) {
  QString kinds;
  // Each item adds one letter in select-list order; for "SELECT *, t.*, boss AS id" the star, the
  // qualified star and the aliased column give "SSC".
  for (const SelectItem& item : shape.items)
    kinds += item.kind == SelectItem::Column ? u'C' : item.kind == SelectItem::Star ? u'S' : u'E';
  return kinds;
}

// One row of the table-driven test below; a row is a refusal case exactly when refusal is
// non-empty, and then items and tables are not checked.
struct ShapeText {
  const char* what;
  QString text;
  SqlDialect dialect;
  const char* refusal;  // part of the reason; empty for a known shape
  const char* items;    // the item kinds of a known shape
  // The number of entries expected in shape.tables for a known shape; the joins case expects 4
  // (emp, dept, pairs, twins), so a query nested in WHERE adds no table.
  int tables;
};

TEST(QueryShapeText, KnownShapesAreReadWholeAndOthersRefusedWithTheReason) {
  // The same text can land on either side depending on the dialect: the "x\\'" literal closes on
  // MariaDB, exposing the self-join, but in the standard dialect the backslash does not escape, so
  // the quote stays open; an E'' string still reads the backslash as an escape.
  const std::vector<ShapeText> cases = {
      {"one table", "SELECT id, name FROM emp", kStandard, "", "CC", 1},
      {"aliases with and without AS", "SELECT e.id AS k, name n FROM emp AS e", kStandard, "", "CC", 1},
      {"stars", "SELECT *, t.*, boss AS id FROM emp t", kStandard, "", "SSC", 1},
      {"expressions", "SELECT id + 1 AS id, COUNT(*), 'x' FROM emp", kStandard, "", "EEE", 1},
      {"plain joins and a nested query in WHERE",
       "SELECT e.id FROM emp e JOIN dept d ON d.id = e.dept LEFT OUTER JOIN pairs p USING (x), twins "
       "WHERE x IN (SELECT 1 UNION SELECT 2) ORDER BY 1",
       kStandard, "", "C", 4},
      {"LEFT( as a function in ON", "SELECT emp.id FROM emp LEFT JOIN dept ON LEFT(emp.name, 1) = dept.title", kStandard, "", "C",
       2},
      {"one closing semicolon", "SELECT id FROM emp;", kStandard, "", "C", 1},
      {"ONLY", "SELECT id FROM ONLY parent", kStandard, "", "C", 1},
      {"a UNION inside a literal and a comment", "SELECT 'a UNION b' -- UNION\n, id /* UNION */ FROM emp", kStandard, "", "EC", 1},
      {"a dollar-quoted body", "SELECT $$ FROM x $$ AS q, id FROM emp", kStandard, "", "EC", 1},
      {"names holding a doubled quote", "SELECT \"we\"\"ird\" FROM \"we\"\"ird tab\"", kStandard, "", "C", 1},
      {"a hash comment on MariaDB", "SELECT id FROM emp # UNION SELECT 1\nORDER BY id", kMariaDb, "", "C", 1},
      {"an escaped quote on MariaDB", "SELECT 'it\\'s a UNION' AS q, id FROM emp", kMariaDb, "", "EC", 1},
      {"a double-quoted string on MariaDB", "SELECT \"id\", name FROM emp", kMariaDb, "", "EC", 1},
      {"a double-quoted name under ANSI_QUOTES", "SELECT \"id\", name FROM emp", kMariaDbAnsiQuotes, "", "CC", 1},
      {"a backquoted name holding a doubled quote", "SELECT id FROM `we``ird tab`", kMariaDb, "", "C", 1},

      {"a self-join", "SELECT e.id FROM emp e JOIN emp b ON b.id = e.boss", kStandard, "appears 2 times", "", 0},
      {"tables of one name in two schemas, taken for one", "SELECT e.id FROM emp e, other.emp b", kStandard, "appears 2 times", "", 0},
      {"a self-join after an escaped quote on MariaDB", "SELECT 'x\\'' AS q, e.id FROM emp e JOIN emp b ON b.id = e.boss",
       kMariaDb, "appears 2 times", "", 0},
      {"that text read without backslash escapes", "SELECT 'x\\'' AS q, e.id FROM emp e JOIN emp b ON b.id = e.boss", kStandard,
       "ends inside a quote", "", 0},
      {"an escape string", "SELECT E'x\\'' AS q, e.id FROM emp e JOIN emp b ON b.id = e.boss", kStandard, "appears 2 times", "",
       0},
      {"a parenthesised join", "SELECT e.id FROM (emp e JOIN dept d ON d.id = e.dept)", kStandard, "parentheses", "", 0},
      {"a derived table", "SELECT id FROM (SELECT id FROM emp) t", kStandard, "parentheses", "", 0},
      {"a common table expression", "WITH p AS (SELECT id FROM emp) SELECT id FROM p", kStandard, "common table expression", "",
       0},
      {"a query in parentheses", "(SELECT id FROM emp)", kStandard, "parentheses", "", 0},
      {"UNION", "SELECT id FROM emp UNION SELECT id FROM dept", kStandard, "combine the results", "", 0},
      {"UNION inside the select list", "SELECT id UNION SELECT 1 FROM emp", kStandard, "combine the results", "", 0},
      {"a second statement", "SELECT id FROM emp; DELETE FROM emp", kStandard, "more than one statement", "", 0},
      {"a function as a table", "SELECT x FROM generate_series(1, 3) x", kStandard, "function", "", 0},
      {"LATERAL", "SELECT e.id FROM emp e CROSS JOIN LATERAL f(e.id)", kStandard, "names no table", "", 0},
      {"column aliases of a table", "SELECT a FROM emp e(a, b)", kStandard, "renames", "", 0},
      {"INTO", "SELECT id INTO @x FROM emp", kStandard, "INTO", "", 0},
      {"an open parenthesis", "SELECT id FROM emp WHERE (id = 1", kStandard, "not closed", "", 0},
      {"no FROM clause", "SELECT 1", kStandard, "no FROM clause", "", 0},
      {"not a SELECT", "DELETE FROM emp", kStandard, "not a SELECT", "", 0},
      {"an executable comment on MariaDB", "SELECT id /*!, boss */ FROM emp", kMariaDb, "runs as code", "", 0},
      {"an index hint", "SELECT id FROM emp USE INDEX (PRIMARY)", kMariaDb, "FROM clause holds", "", 0},
  };
  // SCOPED_TRACE tags every failure with the case's description, since all cases share these few
  // EXPECT lines.
  for (const ShapeText& c : cases) {
    SCOPED_TRACE(c.what);
    const QueryShape shape = ReadQueryShape(c.text, c.dialect);
    // The first character decides: an empty refusal string marks a known shape.
    if (*c.refusal) {
      // The check is a substring match, so the reason may carry more words, such as the table's
      // name, around the expected fragment.
      EXPECT_TRUE(shape.unknown.contains(QString::fromUtf8(c.refusal))) << shape.unknown.toStdString();
      continue;
    }
    // A known shape leaves unknown empty; any reason there would mean the scanner refused it.
    EXPECT_EQ(shape.unknown, QString());
    EXPECT_EQ(ItemKinds(shape), QString::fromUtf8(c.items));
    EXPECT_EQ(static_cast<int>(shape.tables.size()), c.tables);
  }
}

TEST(QueryShapeText, NamesAreReadWithoutTheirQuotes) {
  // A doubled double quote inside a quoted name reads as one quote character, and the three dotted
  // parts of the table name stay apart in one list.
  const QueryShape shape = ReadQueryShape("SELECT t.\"we\"\"ird\" AS k FROM cat.\"sch\".\"we\"\"ird tab\" AS t", kStandard);
  ASSERT_EQ(shape.unknown, QString());
  ASSERT_EQ(shape.items.size(), 1u);
  EXPECT_EQ(shape.items[0].qualifier, "t");
  EXPECT_EQ(shape.items[0].column, "we\"ird");
  ASSERT_EQ(shape.tables.size(), 1u);
  EXPECT_EQ(shape.tables[0].name, QStringList({"cat", "sch", "we\"ird tab"}));
  EXPECT_EQ(shape.tables[0].alias, "t");
  // The ONLY keyword is kept as a flag on the table, not as part of its name.
  EXPECT_TRUE(ReadQueryShape("SELECT id FROM ONLY parent", kStandard).tables.at(0).only);
}

}  // namespace
