// Filling query texts with one row's values and collecting prepared parameters.
#include "QueryBinding.h"

#include "JobRecords.h"
#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Builds a database-row field keyed by its placeholder, so "A" becomes "#A#", with the given value
// and null flag.
ST_RecordField Field(const char* name, const QString& value, bool isNull = false) {
  return ST_RecordField{QStringLiteral("#%1#").arg(QString::fromUtf8(name)), value, isNull};
}

// Builds a prepared element whose out, success and failure default to empty. The tests below show
// that an element with out "Y" (or "y") is collected as an output parameter, and one without out
// is an ordinary input parameter.
ST_Prepared Prepared(const char* placeholder, const char* out = "", const char* success = "",
                     const char* failure = "") {
  ST_Prepared element;
  element.placeholder = QString::fromUtf8(placeholder);
  element.out = QString::fromUtf8(out);
  element.success = QString::fromUtf8(success);
  element.failure = QString::fromUtf8(failure);
  return element;
}

// Gathers the kPlaceholder part of each collected parameter in order, so a test can check both the
// order and the spelling the binder recorded.
std::vector<QString> Placeholders(const ST_BoundQuery& query) {
  std::vector<QString> placeholders;
  for (const ST_PreparedParam& param : query.params) placeholders.push_back(std::get<kPlaceholder>(param));
  return placeholders;
}

// Both "#A#" places get "x#B#y", and the "#B#" arriving inside that value stays as written. Only
// the placeholders of the given text are filled, never ones that a value brings in.
TEST(QueryBinding, AValueHoldingALaterPlaceholderIsNotFilledAgain) {
  const RecordFields row = {Field("A", QStringLiteral("x#B#y")), Field("B", QStringLiteral("2"))};
  ST_BoundQuery query{QStringLiteral("INSERT INTO t VALUES ('#A#', #B#, '#A#')"), {}};
  // No prepared elements, no filter results and the default dialect, so this checks plain text
  // filling only.
  BindRecordToQuery(row, query, {}, nullptr, {});
  EXPECT_EQ(query.text, QStringLiteral("INSERT INTO t VALUES ('x#B#y', 2, 'x#B#y')"));
}

// The same value goes two ways: written into the text it is escaped for its literal, while the
// prepared parameter keeps the value exactly as read.
TEST(QueryBinding, QuotesAreDoubledInTheTextAndKeptInParameters) {
  const RecordFields row = {Field("NAME", QStringLiteral("O'Brien"))};
  ST_BoundQuery query{QStringLiteral("UPDATE t SET a = '#NAME#' WHERE b = ?"), {}};
  BindRecordToQuery(row, query, {Prepared("#NAME#")}, nullptr, {});
  EXPECT_EQ(query.text, QStringLiteral("UPDATE t SET a = 'O''Brien' WHERE b = ?"));
  ASSERT_EQ(query.params.size(), 1u);
  EXPECT_EQ(std::get<kValue>(query.params[0]), QStringLiteral("O'Brien"));
  EXPECT_EQ(std::get<kPlaceholder>(query.params[0]), QStringLiteral("#NAME#"));
}

// The same text "#ID#/#id#" is filled by three functions to show that only database rows require
// the placeholder's exact spelling.
TEST(QueryBinding, DatabaseRowsFillTheExactSpellingAgentRowsBothCases) {
  const QString text = QStringLiteral("#ID#/#id#");
  ST_BoundQuery fromDatabase{text, {}};
  // The field is keyed "#ID#", so the lower-case "#id#" finds no field and the whole row is
  // refused.
  const FillOutcome refusal = BindRecordToQuery({Field("ID", QStringLiteral("7"))}, fromDatabase, {}, nullptr, {});
  ASSERT_TRUE(refusal);
  EXPECT_TRUE(refusal->unfilled);
  EXPECT_EQ(refusal->placeholder, QStringLiteral("#id#"));
  // A refused row leaves the text exactly as given; no placeholder is half filled.
  EXPECT_EQ(fromDatabase.text, text);

  ST_BoundQuery fromAgent{text, {}};
  // An agent row matches both spellings. The expectation shows the parameter recorded as "#id#",
  // not as the element's "#Id#" or the row's "#ID#".
  BindRowToQuery({{QStringLiteral("#ID#"), QStringLiteral("7")}}, fromAgent, {Prepared("#Id#")}, {});
  EXPECT_EQ(fromAgent.text, QStringLiteral("7/7"));
  EXPECT_EQ(Placeholders(fromAgent), std::vector<QString>{QStringLiteral("#id#")});

  QString request = text;
  // The agent-request fill doubles the quote in both places, so "O'7" becomes "O''7" twice.
  BindRowToAgentQuery({{QStringLiteral("#ID#"), QStringLiteral("O'7")}}, request);
  EXPECT_EQ(request, QStringLiteral("O''7/O''7"));
}

// Row B then A with prepared elements A, RESULT(out), b, A, OTHER(out) gives parameters B, A, A,
// RESULT, OTHER. Inputs follow the row's field order and repeat once per matching element; "#b#"
// matches B case-blindly and is recorded as "#B#"; outputs come after all inputs, in element
// order.
TEST(QueryBinding, ParametersFollowFieldOrderThenOutputParameters) {
  const RecordFields row = {Field("B", QStringLiteral("b")), Field("A", QStringLiteral("a"))};
  const std::vector<ST_Prepared> prepared = {Prepared("#A#"), Prepared("#RESULT#", "Y", "0", "1"),
                                             Prepared("#b#"), Prepared("#A#"), Prepared("#OTHER#", "y")};
  ST_BoundQuery query{QStringLiteral("{call f(?, ?, ?, #RESULT#, #OTHER#)}"), {}};
  BindRecordToQuery(row, query, prepared, nullptr, {});
  EXPECT_EQ(Placeholders(query), (std::vector<QString>{QStringLiteral("#B#"), QStringLiteral("#A#"),
                                                       QStringLiteral("#A#"), QStringLiteral("#RESULT#"),
                                                       QStringLiteral("#OTHER#")}));
  // Parameter values are joined with ", ", and output parameters carry no value, hence "b, a, a, ,
  // ".
  EXPECT_EQ(JoinParamValues(query), QStringLiteral("b, a, a, , "));
  // An output parameter keeps its element's out, success and failure texts.
  EXPECT_EQ(std::get<kOut>(query.params[3]), QStringLiteral("Y"));
  EXPECT_EQ(std::get<kSuccess>(query.params[3]), QStringLiteral("0"));
  EXPECT_EQ(std::get<kFailure>(query.params[3]), QStringLiteral("1"));
  // An output element written "y" still asks for an output parameter.
  EXPECT_EQ(std::get<kOut>(query.params[4]), QStringLiteral("Y"));
  // The output placeholders stay in the text for the database library to mark.
  EXPECT_TRUE(query.text.contains(QStringLiteral("#RESULT#")));
}

// "#RESULT#" is an output element, but a row field fills it in both cases here, so only one
// parameter, the input, is collected.
TEST(QueryBinding, AnOutputElementFilledByAFieldOfAnotherCaseAddsNoSecondParameter) {
  ST_BoundQuery fromAgent{QStringLiteral("{call g(?)}"), {}};
  BindRowToQuery({{QStringLiteral("#RESULT#"), QStringLiteral("5")}}, fromAgent, {Prepared("#RESULT#", "Y", "0", "1")}, {});
  ASSERT_EQ(fromAgent.params.size(), 1u);
  EXPECT_EQ(std::get<kValue>(fromAgent.params[0]), QStringLiteral("5"));

  ST_BoundQuery fromDatabase{QStringLiteral("{call g(?)}"), {}};
  // The database field is "#result#" while the element says "#RESULT#". Matching prepared elements
  // is case-blind even for database rows, and still exactly one parameter results.
  BindRecordToQuery({Field("result", QStringLiteral("5"))}, fromDatabase, {Prepared("#RESULT#", "Y")}, nullptr, {});
  EXPECT_EQ(fromDatabase.params.size(), 1u);
}

// Filter results are keyed by placeholder and matched case-blindly, so "#b#" replaces B's value
// both in the text and in its parameter, while A keeps its own value.
TEST(QueryBinding, FilterResultsReplaceValuesOnlyWhereGiven) {
  const RecordFields row = {Field("A", QStringLiteral("plain")), Field("B", QStringLiteral("b"))};
  const FilterResults results = {{QStringLiteral("#b#"), QStringLiteral("cGxhaW4=")},
                                 {QStringLiteral("#NOFIELD#"), QStringLiteral("zzz")}};
  ST_BoundQuery destination{QStringLiteral("'#A#' '#B#'"), {}};
  BindRecordToQuery(row, destination, {Prepared("#B#")}, &results, {});
  EXPECT_EQ(destination.text, QStringLiteral("'plain' 'cGxhaW4='"));
  EXPECT_EQ(JoinParamValues(destination), QStringLiteral("cGxhaW4="));
  // A filter result names no field, so its placeholder is filled by nothing.
  ST_BoundQuery noField{QStringLiteral("'#A#' #NOFIELD#"), {}};
  // "#NOFIELD#" has a filter result but no field, so the text still holds an unfilled placeholder,
  // and the refusal names it.
  const FillOutcome refusal = BindRecordToQuery(row, noField, {}, &results, {});
  ASSERT_TRUE(refusal);
  EXPECT_EQ(refusal->placeholder, QStringLiteral("#NOFIELD#"));

  // Without filter results, B is written with the row's own value.
  ST_BoundQuery mark{QStringLiteral("'#B#'"), {}};
  BindRecordToQuery(row, mark, {}, nullptr, {});
  EXPECT_EQ(mark.text, QStringLiteral("'b'"));
}

// How each value is written depends on the text around its placeholder and on how the server
// reads backslashes; a null `filled` means the row is refused.
struct FillCase {
  // Template text holding placeholders of the row below.
  const char* text;
  // Decides how backslashes, double quotes and "#" or "--" comments are read, which changes both
  // the escaping and what counts as a comment.
  SqlDialect dialect;
  // Expected text after filling, or null when the row must be refused.
  const char* filled;
};

// With no flags set, the cases below keep backslashes single and treat "--" as a comment even
// without a following blank.
constexpr SqlDialect kStandard{};
constexpr SqlDialect kBackslashes{true, false};  // PostgreSQL with standard_conforming_strings off
constexpr SqlDialect kMysqlStrings{true, true};  // MySQL: "..." is a string with escapes too
constexpr SqlDialect kMysql{true, true, true};    // and "#" starts a comment
constexpr SqlDialect kMysqlNoEscapes{false, false, true};  // sql_mode NO_BACKSLASH_ESCAPES

// Each instantiated case fills its own copy of one fixed row, so the cases do not affect one
// another.
class SqlFillTest : public ::testing::TestWithParam<FillCase> {};

TEST_P(SqlFillTest, EachValueIsWrittenForWhereItStandsOrTheRowIsRefused) {
  // The values cover what a literal or statement reacts to: a null, an empty text, every quote
  // kind plus a backslash, a trailing backslash, signed and exponent numbers, and texts that would
  // end a value list or a line if written bare.
  const RecordFields row = {Field("N", QString(), true),
                            Field("E", QString()),
                            Field("Q", QString::fromUtf8("a'b\\c\"d`e")),
                            Field("BS", QStringLiteral("ends\\")),
                            Field("NEG", QStringLiteral("-3")),
                            Field("EXP", QStringLiteral("+1.5e-3")),
                            Field("TXT", QStringLiteral("1); DROP TABLE t; --")),
                            Field("NL", QStringLiteral("x\nDROP TABLE t; --"))};
  const QString original = QString::fromUtf8(GetParam().text);
  ST_BoundQuery query{original, {}};
  // Only "#Q#" is prepared, so each filled case must collect exactly Q's raw value as its one
  // parameter.
  const FillOutcome outcome = BindRecordToQuery(row, query, {Prepared("#Q#")}, nullptr, GetParam().dialect);
  if (GetParam().filled) {
    EXPECT_FALSE(outcome.has_value());
    EXPECT_EQ(query.text, QString::fromUtf8(GetParam().filled));
    EXPECT_EQ(JoinParamValues(query), QString::fromUtf8("a'b\\c\"d`e"));  // parameters carry the value as read
  } else {
    ASSERT_TRUE(outcome.has_value());
    // A refusal leaves the text untouched and collects no parameters, even when earlier
    // placeholders in the text could have been filled.
    EXPECT_EQ(query.text, original);
    EXPECT_TRUE(query.params.empty());
  }
}

// Traced examples: with kBackslashes "ends\" is written "ends\\", so the closing quote still ends
// the literal. "5 -#NEG#" becomes "5 - -3" with a blank inserted, so the two minus signs cannot
// form a "--" comment. A null whose placeholder is a literal's whole content replaces the quotes
// too, giving NULL; inside other text it is written as nothing.
INSTANTIATE_TEST_SUITE_P(
    Texts, SqlFillTest,
    ::testing::Values(
        // Inside '...': quotes doubled, backslashes too where the server reads them as escapes.
        FillCase{"VALUES ('#Q#')", kStandard, "VALUES ('a''b\\c\"d`e')"},
        FillCase{"VALUES ('#Q#')", kBackslashes, "VALUES ('a''b\\\\c\"d`e')"},
        FillCase{"VALUES ('#BS#')", kStandard, "VALUES ('ends\\')"},
        FillCase{"VALUES ('#BS#')", kBackslashes, "VALUES ('ends\\\\')"},
        FillCase{"VALUES ('x#TXT#y')", kStandard, "VALUES ('x1); DROP TABLE t; --y')"},
        // A literal that an escaped quote keeps open on such servers.
        FillCase{"VALUES ('it\\'s #Q#')", kBackslashes, "VALUES ('it\\'s a''b\\\\c\"d`e')"},
        FillCase{"VALUES ('it\\'s #Q#')", kStandard, nullptr},
        // Quoted identifiers: their own quote doubled.
        FillCase{"SELECT 1 AS \"#Q#\"", kStandard, "SELECT 1 AS \"a'b\\c\"\"d`e\""},
        FillCase{"SELECT 1 AS \"#Q#\"", kMysqlStrings, "SELECT 1 AS \"a'b\\\\c\"\"d`e\""},
        FillCase{"SELECT 1 AS `#Q#`", kStandard, "SELECT 1 AS `a'b\\c\"d``e`"},
        // Outside quotes: numbers and NULL only.
        FillCase{"VALUES (#NEG#, #EXP#, #N#)", kStandard, "VALUES (-3, +1.5e-3, NULL)"},
        FillCase{"SET a = 5 -#NEG#", kStandard, "SET a = 5 - -3"},
        FillCase{"VALUES (#TXT#)", kStandard, nullptr},
        FillCase{"VALUES (#E#)", kStandard, nullptr},
        FillCase{"VALUES (#Q#)", kStandard, nullptr},
        // NULL where a literal is its whole content, else empty text.
        FillCase{"VALUES ('#N#', '#E#')", kStandard, "VALUES (NULL, '')"},
        FillCase{"VALUES ('a#N#b')", kStandard, "VALUES ('ab')"},
        FillCase{"VALUES ('#N#''')", kStandard, "VALUES ('''')"},
        FillCase{"VALUES ('it''s', '#N#')", kStandard, "VALUES ('it''s', NULL)"},
        FillCase{"SELECT \"#N#\", #N#", kStandard, "SELECT \"\", NULL"},
        // Comments, dollar-quoted bodies and escape strings take no value at all.
        FillCase{"-- #NL#\nVALUES (1)", kStandard, nullptr},
        FillCase{"-- don't\nVALUES (#NEG#)", kStandard, "-- don't\nVALUES (-3)"},
        FillCase{"/* #Q# */ VALUES (1)", kStandard, nullptr},
        FillCase{"/* /* */ #NEG# */ VALUES (1)", kStandard, nullptr},
        FillCase{"/* ' */ VALUES (#NEG#)", kStandard, "/* ' */ VALUES (-3)"},
        FillCase{"SELECT $$#Q#$$", kStandard, nullptr},
        FillCase{"SELECT $fn$ x #Q# $fn$", kStandard, nullptr},
        FillCase{"SELECT $1, #NEG#", kStandard, "SELECT $1, -3"},
        FillCase{"SELECT E'#Q#'", kStandard, nullptr},
        FillCase{"SELECT e'#Q#'", kStandard, nullptr},
        FillCase{"SELECT U&'#Q#'", kStandard, nullptr},
        FillCase{"SELECT ONE'#Q#'", kStandard, "SELECT ONE'a''b\\c\"d`e'"},
        // MySQL and MariaDB: "#" starts a comment, "--" only before a blank; placeholders in code
        // are replaced before the server reads them.
        FillCase{"VALUES (#NEG#) # '#Q#'", kMysql, nullptr},
        FillCase{"VALUES (#NEG#) # '#Q#'", kStandard, "VALUES (-3) # 'a''b\\c\"d`e'"},
        FillCase{"SELECT 1 #NOFIELD# '#Q#'", kMysql, nullptr},
        FillCase{"VALUES (#NEG#) # it's\n, ('#Q#')", kMysql, "VALUES (-3) # it's\n, ('a''b\\\\c\"d`e')"},
        FillCase{"VALUES (#NEG#, '#Q#')", kMysqlNoEscapes, "VALUES (-3, 'a''b\\c\"d`e')"},
        FillCase{"SELECT 1--'#Q#'", kMysql, "SELECT 1--'a''b\\\\c\"d`e'"},
        FillCase{"SELECT 1--'#Q#'", kStandard, nullptr},
        FillCase{"SELECT 1 -- '#Q#'", kMysql, nullptr},
        FillCase{"SELECT 1 --\t'#Q#'", kMysqlNoEscapes, nullptr},
        FillCase{"SELECT '#Q#' --", kMysql, "SELECT 'a''b\\\\c\"d`e' --"}));

// A run fills one text row after row: each row gets its own values, NULLs, dialect and refusals,
// whatever the rows before it held, and fields read in another order fill the same places.
TEST(QueryBinding, OneTextFilledRowAfterRowTakesEachRowsOwnValues) {
  // "--" before a quote is a comment only where the dialect says so.
  const QString text = QStringLiteral("VALUES ('#A#', #B#) --'#B#'s tail");
  // One row of the run: its fields in reading order, its dialect, and the expected text or null
  // for a refusal.
  struct Row {
    // Row values in the order they were read; order does not change which places they fill.
    RecordFields fields;
    // Dialect applied to this row alone.
    SqlDialect dialect;
    // Expected filled text, or null when the row must be refused.
    const char* filled;
  } rows[] = {
      {{Field("A", QStringLiteral("x")), Field("B", QStringLiteral("1"))}, kStandard, nullptr},
      {{Field("A", QStringLiteral("x")), Field("B", QStringLiteral("1"))}, kMysql, "VALUES ('x', 1) --'1's tail"},
      {{Field("A", QString(), true), Field("B", QStringLiteral("2"))}, kMysql, "VALUES (NULL, 2) --'2's tail"},
      {{Field("A", QStringLiteral("it's\\")), Field("B", QString(), true)}, kMysql,
       "VALUES ('it''s\\\\', NULL) --NULLs tail"},
      {{Field("A", QStringLiteral("y")), Field("B", QStringLiteral("z"))}, kMysql, nullptr},
      {{Field("B", QStringLiteral("4")), Field("A", QStringLiteral("w"))}, kMysql, "VALUES ('w', 4) --'4's tail"},
      {{Field("A", QStringLiteral("v")), Field("B", QStringLiteral("5"))}, kMysqlNoEscapes,
       "VALUES ('v', 5) --'5's tail"},
  };
  // Each row starts from the same template in a fresh query, so nothing written for one row can
  // carry over to the next.
  for (const Row& row : rows) {
    ST_BoundQuery query{text, {}};
    const FillOutcome outcome = BindRecordToQuery(row.fields, query, {}, nullptr, row.dialect);
    // Traces: under kStandard "--'#B#'..." is a comment, so a placeholder in it refuses the row.
    // Under kMysql "--" before a quote is no comment, so '#B#' is a literal and becomes '1', or
    // NULL without quotes when B is null. B = "z" is not a number outside quotes, so that row is
    // refused.
    EXPECT_EQ(outcome.has_value(), row.filled == nullptr) << query.text.toStdString();
    EXPECT_EQ(query.text, row.filled ? QString::fromUtf8(row.filled) : text);
  }
}

// FindSealedPlaceholder reports the first placeholder standing where no value can go, or an empty
// placeholder when there is none. Text after "#" with blanks, as in "#12 and #13", forms no
// placeholder.
TEST(QueryBinding, PlaceholdersInCommentsDollarBodiesAndEscapeStringsAreFoundWithoutValues) {
  const struct {
    const char* text;
    const char* placeholder;
  } cases[] = {
      {"INSERT INTO t VALUES ('#A#') -- #B#", "#B#"},
      {"INSERT /* #A# */ INTO t VALUES (1)", "#A#"},
      {"DO $$ BEGIN PERFORM '#A#'; END $$", "#A#"},
      {"SELECT E'#A#'", "#A#"},
      {"SELECT 'it\\' -- #A#'", "#A#"},  // a comment where backslashes are literal
      {"SELECT 'a' || '#A#' -- ticket #12 and #13", ""},
      {"SELECT '#A#', \"#B#\", #C#", ""},
      // Comments of MySQL and MariaDB.
      {"INSERT INTO t VALUES (#A#, '#B#') # #C#", "#C#"},
      {"SELECT #A# # '#B#'", "#B#"},
      {"INSERT INTO t VALUES (#A#, '#B#') # it's", ""},
  };
  for (const auto& c : cases) {
    // The text goes into the failure message, so a failing case is easy to find.
    EXPECT_EQ(FindSealedPlaceholder(QString::fromUtf8(c.text)).placeholder, QString::fromUtf8(c.placeholder)) << c.text;
  }
}

// Every fill of the broker refuses a text holding a "#NAME#" no field fills (an output element's
// placeholder may stay for the statement), and keeps a "#" that starts no placeholder.
TEST(QueryBinding, EveryFillRefusesAPlaceholderNoFieldFills) {
  // Field "#ID#" fills the database fills; the agent-row map carries the same key and value for
  // the agent fills.
  const RecordFields row = {Field("ID", QStringLiteral("7"))};
  const AgentRowMap agentRow = {{QStringLiteral("#ID#"), QStringLiteral("7")}};
  using Fill = std::function<FillOutcome(QString&)>;
  // Each entry adapts one fill to the shape "text in, outcome out". The query-based fills copy the
  // query's text back, so every fill can be checked against the same expectations.
  const std::pair<const char*, Fill> fills[] = {
      {"database query", [&](QString& text) {
         ST_BoundQuery query{text, {}};
         // The third flag treats "#" as a comment start as in MySQL. The text still passes,
         // because a "#" followed by a name and another "#" is read as a placeholder before any
         // comment.
         FillOutcome outcome = BindRecordToQuery(row, query, {Prepared("#OUT#", "Y")}, nullptr, SqlDialect{false, false, true});
         text = query.text;
         return outcome;
       }},
      {"database query from an agent row", [&](QString& text) {
         ST_BoundQuery query{text, {}};
         // The output element is written "y" here, to show that a lower-case out still keeps its
         // placeholder allowed in the text.
         FillOutcome outcome = BindRowToQuery(agentRow, query, {Prepared("#OUT#", "y")}, {});
         text = query.text;
         return outcome;
       }},
      {"agent request", [&](QString& text) { return BindRecordToAgentQuery(row, text); }},
      {"agent request from an agent row", [&](QString& text) { return BindRowToAgentQuery(agentRow, text); }},
      {"send data", [&](QString& text) { return BindRecordToText(row, text); }},
      {"form data", [&](QString& text) { return BindRecordToFormData(row, text); }},
      {"form data from an agent row", [&](QString& text) { return BindRowToFormData(agentRow, text); }},
  };
  struct Case {
    const char* text;
    const char* unfilled;  // empty: filled
  };
  // Expected results: a misspelt "#nmae#" is refused by name; only the first unfilled placeholder,
  // "#W#", is reported; "#1 item", "# ID#", "##" and a lone "#" are not placeholders. "#OUT#" and
  // "#out#" may stay as the output element's, but "#out2#" may not.
  const Case cases[] = {
      {"'#ID#' '#nmae#'", "#nmae#"},
      {"#ID# #W# #X#", "#W#"},
      {"'#1 item' #ID#", ""},
      {"'a#b' '# ID#' '##' #ID#", ""},
      {"#ID#,#OUT#", ""},
      {"#ID#,#out#", ""},
      {"#ID#,#out2#", "#out2#"},
  };
  for (const auto& [name, fill] : fills) {
    for (const Case& c : cases) {
      // The output element's placeholder only means something in a database query.
      const bool databaseQuery = QString::fromLatin1(name).startsWith(u"database");
      // Cases that use the output element are skipped for fills that take no prepared elements.
      if (!databaseQuery && QString::fromLatin1(c.text).contains(u"out", Qt::CaseInsensitive)) continue;
      SCOPED_TRACE(std::string(name) + ": " + c.text);
      QString text = QString::fromUtf8(c.text);
      const FillOutcome outcome = fill(text);
      if (*c.unfilled) {
        ASSERT_TRUE(outcome);
        EXPECT_TRUE(outcome->unfilled);
        EXPECT_EQ(outcome->placeholder, QString::fromUtf8(c.unfilled));
        // A refused fill returns the text exactly as given.
        EXPECT_EQ(text, QString::fromUtf8(c.text));
      } else {
        EXPECT_FALSE(outcome);
        // The fill succeeded and the one placeholder that had a field was replaced.
        EXPECT_FALSE(text.contains(u"#ID#"));
      }
    }
  }
}

// A value with no text (bytes) would arrive as an empty text: every fill that would write it, in
// any place of the text or as a prepared parameter, refuses instead; a fill without its
// placeholder, or whose filter result replaces it, goes on.
TEST(QueryBinding, EveryFillRefusesAValueThatHasNoText) {
  // A field without text stands for a column read as bytes; the fill cannot write its empty text
  // as a value.
  ST_RecordField bytes = Field("DATA", QString());
  bytes.hasText = false;
  const RecordFields row = {Field("ID", QStringLiteral("7")), bytes};
  // A filter result for "#data#" gives the bytes column text, so fills using these results can go
  // on.
  const FilterResults replaced = {{QStringLiteral("#data#"), QStringLiteral("AAE=")}};
  // A filter over bytes leaves the column no text rather than its own value.
  const FilterResults bytesFiltered = {{QStringLiteral("#id#"), QString(), true}};
  struct Case {
    const char* fill;
    const char* text;
    bool refused;
  };
  // Each case names the fill to use, the text, and whether the fill must refuse. The refusal comes
  // from the textless value wherever it would be written, and not merely from its column being in
  // the row.
  const Case cases[] = {
      {"query", "INSERT INTO t VALUES (#ID#, '#DATA#')", true},
      {"query", "INSERT INTO t VALUES (#ID#, #DATA#)", true},
      {"query", "INSERT INTO t (\"#DATA#\") VALUES (#ID#)", true},
      {"query", "INSERT INTO t VALUES (#ID#, ?)", true},  // #DATA# prepared
      {"query", "INSERT INTO t VALUES (#ID#)", false},
      {"filtered query", "INSERT INTO t VALUES (#ID#, '#DATA#')", false},
      {"query filtered from bytes", "INSERT INTO t VALUES ('#ID#')", true},
      {"query filtered from bytes", "INSERT INTO t VALUES (1)", false},
      {"agent request", "<q>#ID# #DATA#</q>", true},
      {"agent request", "<q>#ID#</q>", false},
      {"send data", "id=#ID#&d=#DATA#", true},
      {"form data", "id=#ID#&d=#DATA#", true},
      {"form data", "id=#ID#", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fill) + ": " + c.text);
    const std::string fill = c.fill;
    QString text = QString::fromUtf8(c.text);
    FillOutcome outcome;
    ST_BoundQuery query{text, {}};
    if (fill == "query") {
      // A "?" in the text means "#DATA#" is passed as a prepared parameter rather than written
      // into the text.
      const bool prepared = text.contains(u'?');
      outcome = BindRecordToQuery(row, query, prepared ? std::vector<ST_Prepared>{Prepared("#DATA#")} : std::vector<ST_Prepared>{},
                                  nullptr, {});
      text = query.text;
    } else if (fill == "filtered query") {
      outcome = BindRecordToQuery(row, query, {}, &replaced, {});
      text = query.text;
    } else if (fill == "query filtered from bytes") {
      outcome = BindRecordToQuery(row, query, {}, &bytesFiltered, {});
      text = query.text;
    } else if (fill == "agent request") {
      outcome = BindRecordToAgentQuery(row, text);
    } else if (fill == "send data") {
      outcome = BindRecordToText(row, text);
    } else {
      outcome = BindRecordToFormData(row, text);
    }
    if (c.refused) {
      ASSERT_TRUE(outcome);
      EXPECT_TRUE(outcome->noText);
      // In the bytes-filtered case the filter leaves "#ID#" without text, so the refusal names
      // "#ID#" and not "#DATA#".
      EXPECT_EQ(outcome->placeholder, fill == "query filtered from bytes" ? QStringLiteral("#ID#") : QStringLiteral("#DATA#"));
      EXPECT_EQ(text, QString::fromUtf8(c.text));
      // On refusal no parameter is collected, not even ones matched before the refusal was found.
      EXPECT_TRUE(query.params.empty());
    } else {
      EXPECT_FALSE(outcome);
      // A successful fill leaves no "#" at all in these texts.
      EXPECT_FALSE(text.contains(u"#"));
    }
  }
}

TEST(QueryBinding, OnlyPlainSqlNumbersCountAsNumbers) {
  // Accepted forms: an optional sign, digits with a point before, after or between them, and an
  // exponent only when digits follow it.
  for (const char* number : {"0", "-3", "+4", "12.5", "12.", ".5", "1e10", "-1.5E-3"}) {
    EXPECT_TRUE(IsSqlNumber(QString::fromUtf8(number))) << number;
  }
  // Rejected forms: empty or sign-only text, a dangling exponent, hex, a comma decimal,
  // surrounding blanks, words, a trailing "--", and digits outside ASCII.
  for (const char* text : {"", "-", ".", "1e", "1e+", "0x1F", "1,5", " 1", "1 ", "NaN", "inf", "1--", "١٢"}) {
    EXPECT_FALSE(IsSqlNumber(QString::fromUtf8(text))) << text;
  }
}

// SamePlaceholder must agree with Qt's case-insensitive comparison in every pair, for example
// Greek, titlecase and supplementary-plane letters. "STRASSE" against "straße" and "i" against "İ"
// do not match, because their lengths or folded forms differ.
TEST(QueryBinding, PlaceholdersMatchInAnyCaseExactlyAsACaseBlindComparison) {
  const struct {
    const char* a;
    const char* b;
    bool same;
  } pairs[] = {
      {"#id#", "#id#", true},         {"#ID#", "#id#", true},           {"#Id#", "#iD#", true},
      {"#id#", "#id#x", false},       {"#id", "#id#", false},           {"#id#", "#ie#", false},
      {"", "", true},                 {"#", "", false},                 {"#ÄRGER#", "#ärger#", true},
      {"#ΣΟΦΙΑ#", "#σοφια#", true},   {"#STRASSE#", "#straße#", false}, {"#ǅ#", "#ǆ#", true},
      {"#𐐀#", "#𐐨#", true},          {"#𐐀#", "#𐐀x#", false},          {"#i#", "#İ#", false},
  };
  for (const auto& pair : pairs) {
    const QString a = QString::fromUtf8(pair.a), b = QString::fromUtf8(pair.b);
    // The quick length check never differs from the comparison it spares.
    EXPECT_EQ(SamePlaceholder(a, b), a.compare(b, Qt::CaseInsensitive) == 0) << pair.a << " " << pair.b;
    // Both argument orders are checked, so the comparison must be symmetric.
    EXPECT_EQ(SamePlaceholder(a, b), pair.same) << pair.a << " " << pair.b;
    EXPECT_EQ(SamePlaceholder(b, a), pair.same) << pair.b << " " << pair.a;
  }
}

// The agent-request fill doubles only the single quote and keeps "&", "<", ">" and "%". The
// send-data fill writes the value exactly as read.
TEST(QueryBinding, AgentRequestsDoubleQuotesOnlyAndSendDataIsRaw) {
  const RecordFields row = {Field("V", QStringLiteral("O'Brien & <x> 5%"))};
  QString request = QStringLiteral("UPDATE t SET v = '#V#'");
  BindRecordToAgentQuery(row, request);
  EXPECT_EQ(request, QStringLiteral("UPDATE t SET v = 'O''Brien & <x> 5%'"));
  QString sendData = QStringLiteral("v=#V#");
  BindRecordToText(row, sendData);
  EXPECT_EQ(sendData, QStringLiteral("v=O'Brien & <x> 5%"));
}

// Form data is percent-encoded: "&" becomes %26, "=" becomes %3D, "+" becomes %2B, the blank
// becomes %20, "é" becomes its UTF-8 bytes %C3%A9, "/" becomes %2F and "%" becomes %25. This keeps
// the value from splitting into another field.
TEST(QueryBinding, FormDataValuesArePercentEncodedAndStayOneValue) {
  const RecordFields row = {Field("V", QString::fromUtf8("a&b=c+d é/%"))};
  QString sendData = QStringLiteral("v=#V#&w=1");
  BindRecordToFormData(row, sendData);
  EXPECT_EQ(sendData, QStringLiteral("v=a%26b%3Dc%2Bd%20%C3%A9%2F%25&w=1"));
  // Agent rows fill both "#V#" and "#v#" with the same encoded "x%20y".
  const AgentRowMap agentRow = {{QStringLiteral("#V#"), QStringLiteral("x y")}};
  QString agentData = QStringLiteral("v=#V#&u=#v#");
  BindRowToFormData(agentRow, agentData);
  EXPECT_EQ(agentData, QStringLiteral("v=x%20y&u=x%20y"));
}

// For the type codes 131 and 139 a trailing point is dropped from a whole number. A fraction keeps
// its text, and the codes 5 and 200 leave the text as given.
TEST(QueryBinding, WholeNumericValuesLoseTheirPointOthersKeepTheirText) {
  EXPECT_EQ(NumericFieldText(131, QStringLiteral("12.")), QStringLiteral("12"));
  EXPECT_EQ(NumericFieldText(139, QStringLiteral("12.")), QStringLiteral("12"));
  EXPECT_EQ(NumericFieldText(131, QStringLiteral("12.5")), QStringLiteral("12.5"));
  EXPECT_EQ(NumericFieldText(5, QStringLiteral("12.")), QStringLiteral("12."));
  EXPECT_EQ(NumericFieldText(200, QStringLiteral("ends with.")), QStringLiteral("ends with."));
}

// The driver's text is kept when it carries the value exactly. "1234567890" loses ".1234" and
// "3.141592654" loses digits, so both are replaced by a text that carries all the value's digits.
TEST(QueryBinding, RealNumbersKeepTheirTextUnlessItLosesDigits) {
  EXPECT_EQ(ExactRealText(1234567890.1234, QStringLiteral("1234567890")), QStringLiteral("1234567890.1234"));
  EXPECT_EQ(ExactRealText(3.141592653589793, QStringLiteral("3.141592654")), QStringLiteral("3.141592653589793"));
  EXPECT_EQ(ExactRealText(-0.0001, QStringLiteral("-1.e-004")), QStringLiteral("-1.e-004"));
  EXPECT_EQ(ExactRealText(12.0, QStringLiteral("12.")), QStringLiteral("12."));
  EXPECT_EQ(ExactRealText(0.5, QStringLiteral("0.5")), QStringLiteral("0.5"));
  EXPECT_EQ(ExactRealText(1e10, QStringLiteral("1.e+010")), QStringLiteral("1.e+010"));
}

// With no parameters the join gives an empty text.
TEST(QueryBinding, JoinParamValuesOfNoParametersIsEmpty) {
  EXPECT_EQ(JoinParamValues(ST_BoundQuery{}), QString());
}

}  // namespace
