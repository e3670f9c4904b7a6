// The proposed CREATE TABLE: types from the target's list with the fallback chain, clauses,
// column names fitted to the target, quoting.
#include "CreateTable.h"
#include "ScriptedHost.h"

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <cstring>

namespace {

// Builds one row of a target's type list: the name and the create parameters are copied into fixed
// char arrays, each copy being at most one byte shorter than its array, so a longer name is cut. A
// nonzero autoUnique marks the type as one that numbers itself.
TDBTypeInfo Type(const char* name, std::int16_t sqlType, std::int32_t size = 0,
                 const char* params = "", std::int16_t autoUnique = 0) {
  TDBTypeInfo t;
  std::strncpy(t.TypeName, name, sizeof t.TypeName - 1);
  std::strncpy(t.CreateParams, params, sizeof t.CreateParams - 1);
  t.DataType = sqlType;
  t.ColumnSize = size;
  t.AutoUniqueValue = autoUnique;
  return t;
}

// The type name a driver gives a column of `sqlType`: a character or floating one names its kind.
std::string TypeNameOf(std::int16_t sqlType) {
  // Any other type gets an empty name. The tests that need a name for a date, time or exact-number
  // column set TypeName themselves.
  switch (sqlType) {
    case SQL_CHAR: return "char";
    case SQL_VARCHAR: return "varchar";
    case SQL_LONGVARCHAR: return "text";
    case SQL_FLOAT: return "float";
    case SQL_REAL: return "real";
    case SQL_DOUBLE: return "double";
    default: return "";
  }
}

// Builds a result column as a driver would describe it. The display width, size and decimals
// default to 0, and the type name comes from TypeNameOf.
TDBFields Column(const char* name, std::int16_t sqlType, std::int32_t display = 0,
                 std::int32_t size = 0, std::int16_t decimals = 0) {
  TDBFields f;
  f.Name = name;
  f.TypeName = TypeNameOf(sqlType);
  f.SQLType = sqlType;
  f.DisplaySize = display;
  f.ColumnSize = size;
  f.Decimals = decimals;
  return f;
}

// A column on a target and the type with clause it is declared as there.
struct DeclaredTypeCase {
  const char* name;
  // A reference, so each case table must live no longer than the targets it names; every case
  // table below is a local built in the same scope as its targets.
  const TCreateTableTarget& target;
  TDBFields column;
  const char* declared;
};

// Only the SQL type is given here, so these cases exercise the fallback chain alone. In the CHAR
// case, "ch" wins over "vc" although VARCHAR comes first in the list, and over the second CHAR
// because it is listed first. A chain with nothing left ends in the name "Not_supported".
TEST(TargetType, FallbackChainsEndInTheFirstTypeTheTargetOffers) {
  struct Case {
    const char* name;
    std::int16_t sqlType;
    std::vector<TDBTypeInfo> types;
    const char* chosen;
  };
  const Case cases[] = {
      {"FLOAT on a target with DOUBLE only", SQL_FLOAT, {Type("float8", SQL_DOUBLE)}, "float8"},
      {"FLOAT without FLOAT or DOUBLE takes CHAR", SQL_FLOAT,
       {Type("vc", SQL_VARCHAR), Type("ch", SQL_CHAR), Type("ch2", SQL_CHAR)}, "ch"},
      {"... then VARCHAR", SQL_FLOAT, {Type("vc", SQL_VARCHAR), Type("lvc", SQL_LONGVARCHAR)}, "vc"},
      {"... then LONGVARCHAR", SQL_FLOAT, {Type("lvc", SQL_LONGVARCHAR)}, "lvc"},
      {"... else not supported", SQL_FLOAT, {Type("int", SQL_INTEGER)}, "Not_supported"},
      {"an auto-increment type is never chosen", SQL_INTEGER,
       {Type("serial", SQL_INTEGER, 10, "", 1), Type("bigint", SQL_BIGINT)}, "bigint"},
      {"BIT climbs to INTEGER", SQL_BIT, {Type("int", SQL_INTEGER)}, "int"},
      {"DATE becomes TIMESTAMP", SQL_DATE, {Type("ts", SQL_TIMESTAMP)}, "ts"},
      {"TIMESTAMP becomes CHAR", SQL_TIMESTAMP, {Type("c", SQL_CHAR)}, "c"},
      {"BINARY to LONGVARBINARY", SQL_BINARY, {Type("blob", SQL_LONGVARBINARY)}, "blob"},
      {"NUMERIC to DECIMAL", SQL_NUMERIC, {Type("real", SQL_REAL), Type("dec", SQL_DECIMAL)}, "dec"},
      {"exact numbers never land on a floating type", SQL_NUMERIC,
       {Type("real", SQL_REAL), Type("vc", SQL_VARCHAR, 255, "length")}, "vc"},
      {"... nor do integers", SQL_INTEGER,
       {Type("double", SQL_DOUBLE), Type("vc", SQL_VARCHAR, 255, "length")}, "vc"},
      {"an unknown type stays unknown", -11, {Type("c", SQL_CHAR)}, "Not_supported"},
  };
  // Each case gets a fresh target, so every setting other than the type list keeps its default.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TCreateTableTarget target;
    target.TypeInfoList = c.types;
    EXPECT_EQ(FindTargetType(c.sqlType, target).Name, c.chosen);
  }
}

// The type lists the three drivers report (the parts that matter here), and what a column of the
// extreme kinds becomes on each: fractions of a second kept, no time zone added, exact numbers
// exact.
TEST(TargetType, ExtremeColumnsOnTheDriversTypeLists) {
  // The SQLite list reports "numeric" as SQL_DOUBLE. An exact column therefore cannot land there
  // and takes a varchar sized from its display width: numeric(38,10) with display 40 becomes
  // varchar(40).
  TCreateTableTarget sqlite;
  sqlite.TypeInfoList = {Type("bigint", SQL_BIGINT, 19), Type("text", SQL_LONGVARCHAR, 65536, "length"),
                         Type("float", SQL_FLOAT, 7), Type("double", SQL_DOUBLE, 15),
                         Type("numeric", SQL_DOUBLE, 15), Type("timestamp", SQL_TIMESTAMP, 32),
                         Type("varchar", SQL_VARCHAR, 255, "length")};
  TCreateTableTarget postgres;
  postgres.TypeInfoList = {Type("int8", SQL_BIGINT, 19), Type("numeric", SQL_DECIMAL, 28, "precision, scale"),
                           Type("float8", SQL_DOUBLE, 17), Type("numeric", SQL_NUMERIC, 28, "precision, scale"),
                           Type("timestamptz", SQL_TIMESTAMP, 26),
                           Type("varchar", SQL_VARCHAR, 255, "max. length", -1)};
  TCreateTableTarget maria;
  // Here every number type carries the auto-increment mark, so the mark is not trusted. Otherwise
  // BIGINT and INTEGER would be skipped, as the MySQL-family test below shows with CHAR(11).
  maria.TypeListMarksAutoNumbering = false;
  maria.TypeInfoList = {Type("BIGINT", SQL_BIGINT, 19, "", 1), Type("BIGINT UNSIGNED", SQL_BIGINT, 20, "", 1),
                        Type("INTEGER", SQL_INTEGER, 10, "", 1), Type("INTEGER UNSIGNED", SQL_INTEGER, 10, "", 1),
                        Type("NUMERIC", SQL_NUMERIC, 65, "precision,scale", 1),
                        Type("DATETIME", SQL_TIMESTAMP, 27), Type("TIMESTAMP", SQL_TIMESTAMP, 27, "scale")};
  // Entries 1 and 3 are the unsigned variants. A signed column stays on plain BIGINT and an
  // unsigned one goes to BIGINT UNSIGNED.
  maria.TypeInfoList[1].Unsigned = maria.TypeInfoList[3].Unsigned = true;
  // These are appended after the list is built, so they come last in each list's order.
  postgres.TypeInfoList.push_back(Type("int4", SQL_INTEGER, 10));
  sqlite.TypeInfoList.push_back(Type("integer", SQL_INTEGER, 9));
  // The names the drivers give a result column: SQLite's "timestamp", PostgreSQL's "timestamp
  // without time zone" or "timestamptz", MariaDB's "datetime".
  TDBFields stamp = Column("ts", SQL_TIMESTAMP, 26, 26, 6);
  // TypeNameOf gives no name for a timestamp, so the driver's name is set here. It is what decides
  // whether PostgreSQL keeps a time zone.
  stamp.TypeName = "timestamp";
  TDBFields withoutZone = stamp;
  withoutZone.TypeName = "timestamp without time zone";
  TDBFields datetime = stamp;
  datetime.TypeName = "datetime";
  TDBFields zoned = stamp;
  zoned.TypeName = "timestamptz";
  TDBFields withZone = stamp;
  withZone.TypeName = "timestamp with time zone";
  // Size 38 and 10 decimals give "numeric(38, 10)" where an exact type with precision and scale
  // exists; display width 40 gives the varchar length on SQLite.
  const TDBFields number = Column("num", SQL_NUMERIC, 40, 38, 10);
  const TDBFields big = Column("i64", SQL_BIGINT, 20, 19);
  // MariaDB describes BIGINT UNSIGNED with 19 digits, one short of its largest value's.
  TDBFields unsignedBig = Column("u64", SQL_BIGINT, 20, 19);
  unsignedBig.Unsigned = true;
  TDBFields unsignedInt = Column("u32", SQL_INTEGER, 10, 10);
  unsignedInt.Unsigned = true;
  const DeclaredTypeCase cases[] = {
      {"timestamp on SQLite", sqlite, stamp, "timestamp(6)"},
      {"timestamp on PostgreSQL stays without zone", postgres, stamp, "timestamp(6)"},
      {"timestamp without time zone on PostgreSQL stays without zone", postgres, withoutZone, "timestamp(6)"},
      {"datetime on PostgreSQL stays without zone", postgres, datetime, "timestamp(6)"},
      {"timestamptz on PostgreSQL keeps its zone", postgres, zoned, "timestamptz(6)"},
      {"timestamp with time zone on PostgreSQL keeps its zone", postgres, withZone, "timestamptz(6)"},
      {"timestamp on MariaDB", maria, stamp, "DATETIME(6)"},
      {"numeric(38,10) on SQLite as text", sqlite, number, "varchar(40)"},
      {"numeric(38,10) on PostgreSQL", postgres, number, "numeric(38, 10)"},
      {"numeric(38,10) on MariaDB", maria, number, "NUMERIC(38, 10)"},
      {"bigint on SQLite", sqlite, big, "bigint"},
      {"bigint on MariaDB stays signed", maria, big, "BIGINT"},
      {"unsigned bigint on MariaDB", maria, unsignedBig, "BIGINT UNSIGNED"},
      {"unsigned bigint on PostgreSQL", postgres, unsignedBig, "numeric(20, 0)"},
      {"unsigned bigint on SQLite as text", sqlite, unsignedBig, "varchar(20)"},
      {"unsigned integer on MariaDB", maria, unsignedInt, "INTEGER UNSIGNED"},
      {"unsigned integer on PostgreSQL", postgres, unsignedInt, "int8"},
      {"unsigned integer on SQLite", sqlite, unsignedInt, "bigint"},
  };
  for (const DeclaredTypeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The overload that takes the column can use its size, decimals, type name and Unsigned flag
    // to pick the type and build its clause.
    const TTargetType type = FindTargetType(c.column.SQLType, c.target, c.column);
    EXPECT_EQ(type.Name + type.Clause, c.declared);
    // Each proposed type must also hold the column whole, so the check that names unholdable
    // columns stays empty.
    EXPECT_TRUE(ColumnsTheTargetCannotHold({c.column}, c.target).empty());
  }
}

// No column here fits an exact varchar, so the report names each one that loses values.
TEST(TargetType, ColumnsNoTypeHoldsAreNamed) {
  TCreateTableTarget target;
  target.TypeInfoList = {Type("double", SQL_DOUBLE, 15), Type("varchar", SQL_VARCHAR, 255, "length")};
  TDBFields wide = Column("note", SQL_VARCHAR, 1000, 1000);
  wide.TypeName = "varchar";
  TDBFields exact = Column("num", SQL_NUMERIC, 40, 38, 10);
  exact.TypeName = "numeric";
  TDBFields day = Column("day", SQL_DATE, 10, 10);
  day.TypeName = "date";
  // Removing the varchar leaves only double. The exact numeric is then reported as not held by
  // double, and the date has nothing at all.
  target.TypeInfoList.pop_back();
  EXPECT_EQ(ColumnsTheTargetCannotHold({exact, day}, target),
            (std::vector<std::string>{"num - double cannot hold every numeric value",
                                      "day - the target has no type for date"}));
  // With varchar back, the numeric is no longer reported because it fits as text. The 1000-wide
  // note exceeds varchar's 255 and is named.
  target.TypeInfoList.push_back(Type("varchar", SQL_VARCHAR, 255, "length"));
  EXPECT_EQ(ColumnsTheTargetCannotHold({wide, exact}, target),
            (std::vector<std::string>{"note - varchar(255) cannot hold every varchar value"}));
}

TEST(TargetType, TheTriedSetStopsLoops) {
  // The same tried set carries through every call. A type already returned is not offered again,
  // and a result equal to the argument ends the chain.
  TTriedTypes tried;
  EXPECT_EQ(NextFallbackType(SQL_VARCHAR, tried), SQL_CHAR);
  // VARCHAR is offered once: CHAR was tried here, but VARCHAR was only the argument before.
  EXPECT_EQ(NextFallbackType(SQL_CHAR, tried), SQL_VARCHAR);
  EXPECT_EQ(NextFallbackType(SQL_VARCHAR, tried), SQL_LONGVARCHAR);
  EXPECT_EQ(NextFallbackType(SQL_LONGVARCHAR, tried), SQL_LONGVARCHAR);
  EXPECT_EQ(NextFallbackType(SQL_CHAR, tried), SQL_CHAR);
}

TEST(CreateTable, ClausesNamesAndQuoting) {
  // The host records message boxes. No box is expected, since nothing has to be shortened here.
  ScriptedHost host;
  TCreateTableTarget target;
  target.IdentifierQuote = "\"";
  target.TypeInfoList = {Type("varchar", SQL_VARCHAR, 255, "max length"),
                         Type("decimal", SQL_DECIMAL, 28, "precision,scale"),
                         Type("float", SQL_FLOAT, 53, "precision"), Type("int", SQL_INTEGER)};
  // name (display 300) is capped at the type's 255, price gives decimal(10, 2) from size 10 and 2
  // decimals, and ratio takes float(15) from its size under the single "precision" parameter.
  const std::vector<TDBFields> columns = {
      Column("name", SQL_VARCHAR, 300), Column("price", SQL_DECIMAL, 12, 10, 2),
      Column("ratio", SQL_FLOAT, 20, 15), Column("a column with a very long name", SQL_INTEGER, 11),
      Column("say \"hi\"", SQL_INTEGER, 11)};
  std::string table = "order lines";
  // Each name is padded so the types line up, and a name too long for that gets one space. Every
  // line but the last ends in ", ", and an embedded quote is doubled.
  EXPECT_EQ(BuildCreateTable(table, columns, target),
            "create table \"order lines\" (\r\n"
            "\t\"name\"                   varchar(255), \r\n"
            "\t\"price\"                  decimal(10, 2), \r\n"
            "\t\"ratio\"                  float(15), \r\n"
            "\t\"a column with a very long name\" int, \r\n"
            "\t\"say \"\"hi\"\"\"             int\r\n"
            ")");
  EXPECT_TRUE(host.Boxes().empty());

  // A blank identifier quote means names go out unquoted, as the table name and "id" show.
  target.IdentifierQuote = " ";
  table = "plain";
  EXPECT_EQ(BuildCreateTable(table, {Column("id", SQL_INTEGER)}, target),
            "create table plain (\r\n\tid                       int\r\n)");
}

// A MySQL-family driver marks every number type as able to auto-increment, offers FLOAT(M,D)
// and DOUBLE(M,D) that round to D places, a single-precision FLOAT and short VARCHAR and BINARY:
// the proposed columns still take the values whole.
TEST(CreateTable, MySqlFamilyTypesHoldTheValuesWhole) {
  ScriptedHost host;
  TCreateTableTarget target;
  target.IdentifierQuote = "`";
  target.TypeListMarksAutoNumbering = false;
  // FLOAT and DOUBLE take "precision,scale", which would round values, so they are proposed
  // without a clause. A FLOAT column of size 17 needs DOUBLE, while size 7 fits FLOAT.
  target.TypeInfoList = {Type("LONGBLOB", SQL_LONGVARBINARY, 2147483647),
                         Type("BINARY", SQL_BINARY, 255, "length"),
                         Type("LONGTEXT", SQL_LONGVARCHAR, 2147483647),
                         Type("CHAR", SQL_CHAR, 255, "length"),
                         Type("DECIMAL", SQL_DECIMAL, 65, "precision,scale", 1),
                         Type("INTEGER", SQL_INTEGER, 10, "", 1),
                         Type("FLOAT", SQL_FLOAT, 10, "precision,scale", 1),
                         Type("DOUBLE", SQL_DOUBLE, 17, "precision,scale", 1),
                         Type("VARCHAR", SQL_VARCHAR, 255, "length")};
  const std::vector<TDBFields> columns = {
      Column("id", SQL_INTEGER, 11, 10),          Column("price", SQL_DECIMAL, 14, 12, 2),
      Column("ratio", SQL_DOUBLE, 54, 54),        Column("weight", SQL_FLOAT, 24, 17),
      Column("small", SQL_FLOAT, 10, 7),          Column("label", SQL_VARCHAR, 20, 20),
      Column("note", SQL_VARCHAR, 8190, 8190),    Column("code", SQL_BINARY, 16, 8),
      Column("data", SQL_BINARY, 400000, 200000)};
  std::string table = "t";
  // note (8190) exceeds VARCHAR's 255 and goes to LONGTEXT. data (200000) exceeds BINARY's 255 and
  // goes to LONGBLOB. code fits BINARY(8).
  EXPECT_EQ(BuildCreateTable(table, columns, target),
            "create table t (\r\n"
            "\t`id`                     INTEGER, \r\n"
            "\t`price`                  DECIMAL(12, 2), \r\n"
            "\t`ratio`                  DOUBLE, \r\n"
            "\t`weight`                 DOUBLE, \r\n"
            "\t`small`                  FLOAT, \r\n"
            "\t`label`                  VARCHAR(20), \r\n"
            "\t`note`                   LONGTEXT, \r\n"
            "\t`code`                   BINARY(8), \r\n"
            "\t`data`                   LONGBLOB\r\n"
            ")");
  // Elsewhere an auto-increment type is never proposed: the chain ends in CHAR.
  target.TypeListMarksAutoNumbering = true;
  // With the marks trusted, every number type here is marked and skipped. The chain ends in CHAR,
  // sized from the display width of 11.
  EXPECT_NE(BuildCreateTable(table, {Column("id", SQL_INTEGER, 11, 10)}, target).find("CHAR(11)"),
            std::string::npos);
}

// SQLite keeps any length whatever a column declares, and its driver reports a BLOB as
// BINARY(255): such a column gets the widest variable-length type of its kind, never a fixed one
// that would pad its values or a short one that would refuse the longer.
TEST(TargetType, ColumnsWithoutAVouchedSizeGetTheWidestVariableType) {
  TCreateTableTarget maria;
  maria.TypeListMarksAutoNumbering = false;
  // BLOB and LONGBLOB share a kind; the test expects the larger, LONGBLOB, for a column whose size
  // is not vouched.
  maria.TypeInfoList = {Type("BLOB", SQL_LONGVARBINARY, 65535), Type("LONGBLOB", SQL_LONGVARBINARY, 2147483647),
                        Type("BINARY", SQL_BINARY, 255, "length"), Type("VARBINARY", SQL_VARBINARY, 255, "length"),
                        Type("LONGTEXT", SQL_LONGVARCHAR, 2147483647), Type("CHAR", SQL_CHAR, 255, "length"),
                        Type("VARCHAR", SQL_VARCHAR, 255, "length")};
  TCreateTableTarget postgres;
  postgres.TypeInfoList = {Type("bytea", SQL_VARBINARY, 255), Type("char", SQL_CHAR, 255, "max. length"),
                           Type("varchar", SQL_VARCHAR, 255, "max. length"), Type("text", SQL_LONGVARCHAR, 8190)};
  TDBFields blob = Column("bin", SQL_BINARY, 510, 255);
  // SizeIsLimit false means the reported size is not taken as a limit. The 255 of this BINARY is
  // not used.
  blob.SizeIsLimit = false;
  TDBFields fixed = Column("code", SQL_CHAR, 10, 10);
  fixed.SizeIsLimit = false;
  TDBFields vouched = fixed;
  // Only a vouched size is kept, and even then a fixed CHAR becomes a variable VARCHAR of the same
  // length.
  vouched.SizeIsLimit = true;
  const DeclaredTypeCase cases[] = {
      {"a SQLite BLOB on MariaDB", maria, blob, "LONGBLOB"},
      {"a SQLite BLOB on PostgreSQL", postgres, blob, "bytea"},
      {"a SQLite CHAR(10) on MariaDB", maria, fixed, "LONGTEXT"},
      {"a SQLite CHAR(10) on PostgreSQL", postgres, fixed, "text"},
      // A fixed-length column would pad a shorter value, or lose the blanks a value read from
      // one ends in.
      {"a vouched CHAR(10) gets a variable length", maria, vouched, "VARCHAR(10)"},
  };
  for (const DeclaredTypeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TTargetType type = FindTargetType(c.column.SQLType, c.target, c.column);
    EXPECT_EQ(type.Name + type.Clause, c.declared);
    // Whole must be set for every case: none of these choices loses a value.
    EXPECT_TRUE(type.Whole);
  }
}

TEST(CreateTable, NamesAreFittedToTheTarget) {
  ScriptedHost host;
  TCreateTableTarget target;
  // Names are cut to 6 characters and the table name to 5.
  target.MaxColumnNameLen = 6;
  target.MaxTableNameLen = 5;
  target.IdentifierCase = SQL_IC_UPPER;
  const std::vector<TDBFields> columns = {Column("amount_net", SQL_INTEGER),
                                          Column("AMOUNT_gross", SQL_INTEGER),
                                          Column("x", SQL_INTEGER)};
  EXPECT_EQ(TargetColumnName(columns, 0, target), "AMOUNT");
  // Cut to 6, this name would repeat column 0's "AMOUNT", so its last character becomes a digit:
  // "AMOUN1". The check needs the whole column list and the index.
  EXPECT_EQ(TargetColumnName(columns, 1, target), "AMOUN1");
  EXPECT_EQ(TargetColumnName(columns, 2, target), "X");
  target.IdentifierCase = SQL_IC_MIXED;
  EXPECT_EQ(TargetColumnName(columns, 2, target), "x");
  target.IdentifierCase = SQL_IC_LOWER;
  // The suffix survives a change of case; only the letters follow IdentifierCase.
  EXPECT_EQ(TargetColumnName(columns, 1, target), "amoun1");

  std::string table = "customers";
  // The table name is passed by reference and rewritten with the cut name, which is reported in
  // one message box.
  BuildCreateTable(table, columns, target);
  EXPECT_EQ(table, "custo");
  ASSERT_EQ(host.BoxTexts().size(), 1u);
  EXPECT_EQ(host.BoxTexts()[0], "Length for the table name you specified was greater than what is "
                                "allowed. The name has been truncated to: custo");
}

}  // namespace
