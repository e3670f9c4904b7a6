// The designer's script from grid rows: the parts example, the size/precision/scale rules of
// create parameters, the steps that stop a build, hostile names and defaults.
#include "NewTableScript.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Tests for BuildCreateScript, which turns designer grid rows into a create table script, and for
// the two helpers that pick cells by type. Type packs C strings into a TDBTypeInfo, and kTypes is
// the shared type list that each test builds against. Row and Build supply the cells and arguments
// most cases share. Each case then checks the script text and, where a build stops, the outcome,
// the Ready flag and the status message together.
TDBTypeInfo Type(const char* name, const char* params, const char* prefix = "", const char* suffix = "",
                 int columnSize = 0) {
  TDBTypeInfo type;
  std::strcpy(type.TypeName, name);
  std::strcpy(type.CreateParams, params);
  std::strcpy(type.LiteralPrefix, prefix);
  std::strcpy(type.LiteralSuffix, suffix);
  type.ColumnSize = columnSize;
  return type;
}

// Tests index this list by position, so keep its order. The varchar entry's quote prefix and
// suffix drive the quoting and doubling of defaults. bytea has only a prefix, and date has a
// different prefix and suffix. integer names no create parameters, so it still takes precision and
// scale in PrecisionAndScaleKeptOrReported.
const std::vector<TDBTypeInfo> kTypes = {
    Type("integer", ""),
    Type("varchar", "max. length", "'", "'", 255),
    Type("numeric", "precision, scale"),
    Type("bytea", "", "0x", ""),
    Type("date", "", "{d '", "'}"),
};

// A row whose later cells are empty.
TNewTableRow Row(const char* name, const char* type, const char* size = "", const char* precision = "",
                 const char* scale = "") {
  // Fields in order: name, type, size, precision, scale, default, null entry; the last two are
  // always empty here.
  return {name, type, size, precision, scale, "", ""};
}

TCreateScriptBuild Build(const std::string& table, const std::vector<TNewTableRow>& rows,
                         const std::string& quote = "\"") {
  // Every Build uses a double quote unless told otherwise and adds LIMIT and ILIKE as driver
  // reserved words; the "limit" case shows they match regardless of case.
  return BuildCreateScript(table, rows, kTypes, quote, "LIMIT,ILIKE");
}

TEST(NewTableScript, PartsTableWithLengthDefaultAndNotNull) {
  // The trailing empty row has a blank name, so the walk stops there and adds no third line.
  const TCreateScriptBuild build =
      Build("parts", {{"id", "integer", "", "", "", "", "not null"},
                      {"name", "varchar", "30", "", "", "bolt", ""},
                      TNewTableRow{}});
  EXPECT_EQ(build.Outcome, TBuildOutcome::Built);
  EXPECT_TRUE(build.Ready);
  // Lines are tab, name, tab, type, then size and extras, joined by ",\n"; "bolt" gets varchar's
  // quote prefix and suffix.
  EXPECT_EQ(build.Script, "create table parts(\n\tid\tinteger not null,\n\tname\tvarchar(30) default 'bolt'\n)");
}

TEST(NewTableScript, ColumnLines) {
  struct Case {
    const char* what;
    TNewTableRow row;
    const char* line;
  } cases[] = {
      {"length type takes its size", {"a", "varchar", " 30 ", "", "", "", ""}, "\ta\tvarchar(30)"},
      {"length type ignores precision and scale", {"a", "varchar", "", "5", "2", "", ""}, "\ta\tvarchar"},
      {"precision and scale", {"a", "numeric", "", "10", "2", "", ""}, "\ta\tnumeric(10, 2)"},
      {"precision without scale adds nothing", {"a", "numeric", "", "10", "", "", ""}, "\ta\tnumeric"},
      {"size left from an earlier type is dropped", {"a", "integer", "30", "", "", "", ""}, "\ta\tinteger"},
      {"blank null entry writes nothing", {"a", "integer", "", "", "", "", " "}, "\ta\tinteger"},
      {"null", {"a", "integer", "", "", "", "", "null"}, "\ta\tinteger null"},
      {"default without delimiters", {"a", "integer", "", "", "", "42", ""}, "\ta\tinteger default 42"},
      {"default already enclosed", {"a", "varchar", "", "", "", "'bolt'", ""}, "\ta\tvarchar default 'bolt'"},
      {"embedded delimiter doubled", {"a", "varchar", "", "", "", "O'Brien", ""},
       "\ta\tvarchar default 'O''Brien'"},
      {"lone delimiter", {"a", "varchar", "", "", "", "'", ""}, "\ta\tvarchar default ''''"},
      {"statement cannot be ended from a default", {"a", "varchar", "", "", "", "x'); drop table t; --", ""},
       "\ta\tvarchar default 'x''); drop table t; --'"},
      {"prefix without suffix", {"a", "bytea", "", "", "", "ff", ""}, "\ta\tbytea default 0xff"},
      {"prefix and suffix differ", {"a", "date", "", "", "", "2024-01-02", ""},
       "\ta\tdate default {d '2024-01-02'}"},
      {"name with a blank quoted", {"first name", "integer", "", "", "", "", ""}, "\t\"first name\"\tinteger"},
      {"name with the quote doubled", {"a\"b", "integer", "", "", "", "", ""}, "\t\"a\"\"b\"\tinteger"},
      {"name starting with a digit quoted", {"1st", "integer", "", "", "", "", ""}, "\t\"1st\"\tinteger"},
      {"mixed-case plain name as typed", {"PartNo_2", "integer", "", "", "", "", ""}, "\tPartNo_2\tinteger"},
      {"reserved word quoted", {"Order", "integer", "", "", "", "", ""}, "\t\"Order\"\tinteger"},
      {"driver's reserved word quoted", {"limit", "integer", "", "", "", "", ""}, "\t\"limit\"\tinteger"},
      {"non-ASCII letter quoted", {"größe", "integer", "", "", "", "", ""}, "\t\"größe\"\tinteger"},
  };
  for (const Case& c : cases) {
    const TCreateScriptBuild build = Build("t", {c.row});
    // Each case is a one-column table t, so the expected script is the case's line wrapped in
    // "create table t(\n" and "\n)".
    EXPECT_EQ(build.Script, std::string("create table t(\n") + c.line + "\n)") << c.what;
  }
}

// A server that reads backslashes as escapes gets them doubled; one that does not gets them as
// typed.
TEST(NewTableScript, DefaultsWithBackslashesForEitherReading) {
  struct Case {
    const char* typed;
    bool escapes;
    const char* written;
  } cases[] = {
      {"C:\\temp", false, "'C:\\temp'"},
      {"C:\\temp", true, "'C:\\\\temp'"},
      {"it\\'s", false, "'it\\''s'"},
      {"it\\'s", true, "'it\\\\''s'"},
      {"ends in \\", true, "'ends in \\\\'"},
  };
  // With escapes on, backslashes are doubled before quotes are, so it\'s becomes 'it\\''s'; with
  // escapes off only the quote is doubled.
  for (const Case& c : cases) {
    const TCreateScriptBuild build =
        BuildCreateScript("t", {{"a", "varchar", "", "", "", c.typed, ""}}, kTypes, "\"", "", c.escapes);
    EXPECT_EQ(build.Script, std::string("create table t(\n\ta\tvarchar default ") + c.written + "\n)")
        << c.typed << (c.escapes ? " with escapes" : "");
  }
}

// A typed name is one name: dots, parentheses and quotes in it never make SQL of their own; the
// owner comes from its own field.
TEST(NewTableScript, TableNames) {
  struct Case {
    const char* owner;
    const char* typed;
    const char* quote;
    const char* written;
  } cases[] = {
      {"", "parts", "\"", "parts"},
      {"", "  stock.parts ", "\"", "\"stock.parts\""},
      {"", "my parts", "\"", "\"my parts\""},
      {"", "\"My Parts\"", "\"", "\"\"\"My Parts\"\"\""},
      {"", "t1 (id int); drop table people; create table \"t2\"", "\"",
       "\"t1 (id int); drop table people; create table \"\"t2\"\"\""},
      {"", "my parts", "`", "`my parts`"},
      {"", "order", "`", "`order`"},
      {"stock", "my parts", "\"", "stock.\"my parts\""},
      {"my stock", "parts", "\"", "\"my stock\".parts"},
      {"a.b", "c.d", "\"", "\"a.b\".\"c.d\""},
  };
  // The owner and the typed name are quoted separately and joined with a dot, so a dot inside
  // either stays inside its quotes. Surrounding blanks are trimmed, as "  stock.parts " shows, and
  // any quote character inside a name is doubled.
  for (const Case& c : cases)
    EXPECT_EQ(BuildCreateScript(c.typed, {Row("a", "integer")}, kTypes, c.quote, "", false, c.owner).Script,
              std::string("create table ") + c.written + "(\n\ta\tinteger\n)")
        << c.typed;
}

TEST(NewTableScript, NamesThatNeedAQuoteTheDriverLacksAreRefused) {
  for (const auto& [table, column] : {std::pair{"my parts", "a"}, std::pair{"parts", "a b"}}) {
    // A quote string of one blank means the driver has no identifier quote, so any name that needs
    // quoting stops the build.
    const TCreateScriptBuild build = Build(table, {Row(column, "integer")}, " ");
    EXPECT_EQ(build.Outcome, TBuildOutcome::UnquotableName) << table << " " << column;
    EXPECT_FALSE(build.Ready);
    EXPECT_NE(build.Status.find("is not a plain name"), std::string::npos) << build.Status;
  }
  // Plain names still build when no quote is available.
  EXPECT_EQ(Build("parts", {Row("a", "integer")}, " ").Script, "create table parts(\n\ta\tinteger\n)");
}

// Precision and scale reach the script where the type takes them or its driver names no
// parameters at all; where the type names others, the status says they were left out.
TEST(NewTableScript, PrecisionAndScaleKeptOrReported) {
  struct Case {
    const char* type;
    const char* line;
    const char* status;
  } cases[] = {
      {"numeric", "\ta\tnumeric(12, 3)", ""},
      {"integer", "\ta\tinteger(12, 3)", ""},
      {"varchar", "\ta\tvarchar", "Precision and scale of a are left out: varchar takes none"},
  };
  for (const Case& c : cases) {
    // Size is left empty and precision 12, scale 3 are given, so only the type decides whether
    // they appear.
    const TCreateScriptBuild build = Build("t", {Row("a", c.type, "", "12", "3")});
    EXPECT_EQ(build.Script, std::string("create table t(\n") + c.line + "\n)") << c.type;
    EXPECT_EQ(build.Status, c.status) << c.type;
  }
}

TEST(NewTableScript, WalkEndsAtFirstBlankName) {
  const TCreateScriptBuild build =
      Build("t", {Row("a", "integer"), Row("b", "integer"), Row(" ", "varchar"), Row("c", "integer")});
  // " " counts as blank after trimming, so row c is never reached even though it is complete.
  EXPECT_EQ(build.Script, "create table t(\n\ta\tinteger,\n\tb\tinteger\n)");
}

// Each case checks the outcome, Ready and status together; an empty status means the stop leaves
// that message blank.
TEST(NewTableScript, BuildsThatStop) {
  struct Case {
    const char* what;
    std::string table;
    std::vector<TNewTableRow> rows;
    TBuildOutcome outcome;
    bool ready;
    const char* status;
  } cases[] = {
      {"blank table name", "  ", {Row("a", "integer")}, TBuildOutcome::NoTableName, false,
       "Table Name is empty. Cannot proceed"},
      {"no columns yet", "t", {TNewTableRow{}}, TBuildOutcome::Built, false, ""},
      {"name without type", "t", {Row("a", "integer"), Row("b", " ")}, TBuildOutcome::MissingType, false, ""},
      {"type matched case-sensitively", "t", {Row("a", "INTEGER")}, TBuildOutcome::UnknownType, false, ""},
      {"pasted letters in size", "t", {Row("a", "varchar", "3O")}, TBuildOutcome::BadNumber, false,
       "Size of a must be a whole number"},
      {"negative scale", "t", {Row("a", "numeric", "", "10", "-2")}, TBuildOutcome::BadNumber, false,
       "Scale of a must be a whole number"},
  };
  for (const Case& c : cases) {
    const TCreateScriptBuild build = Build(c.table, c.rows);
    EXPECT_EQ(build.Outcome, c.outcome) << c.what;
    EXPECT_EQ(build.Ready, c.ready) << c.what;
    EXPECT_EQ(build.Status, c.status) << c.what;
  }
  // With no columns the script keeps just its opening and closing lines.
  EXPECT_EQ(Build("t", {TNewTableRow{}}).Script, "create table t(\n)");
}

TEST(NewTableScript, CellRulesFollowCreateParameters) {
  // ColumnAfterType picks the next cell from CreateParams: none gives default, a length gives size
  // (any case, as "LENGTH" shows), and precision gives precision.
  EXPECT_EQ(ColumnAfterType(kTypes[0]), kColDefault);
  EXPECT_EQ(ColumnAfterType(kTypes[1]), kColSize);
  EXPECT_EQ(ColumnAfterType(kTypes[2]), kColPrecision);
  EXPECT_EQ(ColumnAfterType(Type("char", "LENGTH")), kColSize);
  // GetDataTypeStruct returns a pointer into the given vector and matches type names
  // case-sensitively, returning nullptr otherwise.
  EXPECT_EQ(GetDataTypeStruct(kTypes, "varchar"), &kTypes[1]);
  EXPECT_EQ(GetDataTypeStruct(kTypes, "Varchar"), nullptr);
}

}  // namespace
