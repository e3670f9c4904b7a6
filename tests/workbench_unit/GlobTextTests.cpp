// Statement splitters, comment stripping and the text routines.
#include "Glob.h"
#include "ScriptedHost.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Every statement GetNextStatement cuts from `script`, in order.
std::vector<std::string> splitAll(std::string script, bool caseSensitive, const std::string& term,
                                  bool byLine) {
  // Statements are collected in cut order. Each call shrinks `script` in place, so the loop ends
  // once the splitter has used up all of the text.
  std::vector<std::string> statements;
  for (int guard = 0; !script.empty(); ++guard) {
    // The guard caps the loop at 100001 calls. A splitter that returns without shortening the
    // script then fails the test instead of hanging it.
    if (guard > 100000) {
      ADD_FAILURE() << "splitter does not consume the script";
      break;
    }
    // Both forms take the script by reference and cut from its front. Line mode leaves the
    // terminator line at the front of the remainder, and the next call skips it.
    statements.push_back(byLine ? GetNextStatementByLine(script, caseSensitive, term)
                                : GetNextStatement(script, caseSensitive, term));
  }
  return statements;
}

// The same statements through one StatementReader.
std::vector<std::string> readAll(std::string script, bool caseSensitive, const std::string& term,
                                 bool byLine, TSqlDialect dialect = TSqlDialect::Standard) {
  // The reader owns the script it is given. The dialect defaults to Standard, which is also what
  // the in-out forms are compared against in the mixed-script tests.
  StatementReader reader(std::move(script), caseSensitive, term, byLine, dialect);
  std::vector<std::string> statements;
  // Next returns false once nothing is left. The one `statement` string is reused and copied into
  // the vector on each turn.
  for (std::string statement; reader.Next(statement);) statements.push_back(statement);
  // After the last statement the reader must hold no text. This matches splitAll, whose loop stops
  // only on an empty script.
  EXPECT_EQ(reader.Remaining(), "");
  return statements;
}

// One table row holds a script, a terminator, whether matching respects case, and the statements
// expected in order.
struct SplitCase {
  const char* name;
  std::string script;
  std::string terminator;
  bool caseSensitive;
  std::vector<std::string> statements;
};

// GoogleTest finds this PrintTo by argument lookup and prints only the row name. Failures then
// name the case instead of dumping script bytes.
void PrintTo(const SplitCase& c, std::ostream* out) { *out << c.name; }

class StatementSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(StatementSplit, CutsAtTheTerminator) {
  const SplitCase& c = GetParam();
  // The in-out function and the reader must give the same list for each row, so one expectation
  // checks both code paths.
  EXPECT_EQ(splitAll(c.script, c.caseSensitive, c.terminator, false), c.statements);
  EXPECT_EQ(readAll(c.script, c.caseSensitive, c.terminator, false), c.statements);
}

// Each row's name becomes its test name through the closing lambda. A word terminator such as GO
// cuts between blanks, and a cut statement is trimmed. A script with no terminator comes back
// untouched, blanks and all. "a;;b" yields an empty middle statement, while a trailing terminator
// adds none.
INSTANTIATE_TEST_SUITE_P(
    Cases, StatementSplit,
    ::testing::Values(
        SplitCase{"TwoStatements", "select 1; select 2", ";", true, {"select 1", "select 2"}},
        SplitCase{"WordIgnoringCase", "select 1 GO select 2", "go", false, {"select 1", "select 2"}},
        SplitCase{"WordWithCase", "select 1 GO select 2", "go", true, {"select 1 GO select 2"}},
        SplitCase{"NoTerminatorKeepsBlanks", "  select 1  ", ";", true, {"  select 1  "}},
        SplitCase{"TrimsControlCharacters", "\tselect 1 \r\n;\r\n select 2", ";", true,
                  {"select 1", "select 2"}},
        SplitCase{"EmptyStatementsBetween", "a;;b", ";", true, {"a", "", "b"}},
        SplitCase{"TrailingTerminator", "a;", ";", true, {"a"}},
        SplitCase{"EmptyTerminatorDoesNotSplit", "a;b", "", true, {"a;b"}},
        SplitCase{"MultiCharacterTerminator", "a$$b$$c", "$$", true, {"a", "b", "c"}},
        SplitCase{"NonAsciiTerminatorIgnoringCase", "eins ÄNDE zwei", "ände", false,
                  {"eins", "zwei"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The rows are the same, but a cut happens only at a line that holds nothing but the terminator.
class LineSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(LineSplit, CutsOnlyAtTerminatorLines) {
  const SplitCase& c = GetParam();
  EXPECT_EQ(splitAll(c.script, c.caseSensitive, c.terminator, true), c.statements);
  EXPECT_EQ(readAll(c.script, c.caseSensitive, c.terminator, true), c.statements);
}

// Every statement returned in line mode ends with CR LF, whatever line end the script used, and a
// lone CR counts as a line end. With case respected, a lowercase "go" line does not match "GO". An
// empty terminator leaves the whole script as one statement.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineSplit,
    ::testing::Values(
        SplitCase{"ThreeLines", "select 1\nGO\nselect 2", "GO", true,
                  {"select 1\r\n", "select 2\r\n"}},
        SplitCase{"BlanksAroundIgnoringCase", "select 1\r\n  go  \r\nselect 2", "GO", false,
                  {"select 1\r\n", "select 2\r\n"}},
        SplitCase{"WithCaseNoMatch", "select 1\r\n  go  \r\nselect 2", "GO", true,
                  {"select 1\r\n  go  \r\nselect 2\r\n"}},
        SplitCase{"TerminatorInsideLine", "select 1 GO", "GO", true, {"select 1 GO\r\n"}},
        SplitCase{"FirstLineTerminatorSkipped", "GO\rselect 1", "GO", true, {"select 1\r\n"}},
        SplitCase{"OnlyTerminatorLines", "GO\nGO\nGO", "GO", true, {"", "", ""}},
        SplitCase{"EmptyTerminatorDoesNotSplit", "a\n\nb", "", true, {"a\r\n\r\nb\r\n"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The terminator cuts only outside literals, quoted identifiers, comments and dollar-quoted
// bodies; what is left of a statement without code is not run.
INSTANTIATE_TEST_SUITE_P(
    OutsideQuotesAndComments, StatementSplit,
    ::testing::Values(
        SplitCase{"Literal", "select ';'; select 'a;b'", ";", true, {"select ';'", "select 'a;b'"}},
        SplitCase{"DoubledQuotesStayInside", "select 'it''s; ok'; select ''''; select ''", ";",
                  true, {"select 'it''s; ok'", "select ''''", "select ''"}},
        SplitCase{"BackslashIsPlainInAStandardLiteral", "select 'a\\'; select 2", ";", true,
                  {"select 'a\\'", "select 2"}},
        SplitCase{"BackslashEscapesAfterE", "select E'it\\'s;'; select e'\\\\'; select 2", ";",
                  true, {"select E'it\\'s;'", "select e'\\\\'", "select 2"}},
        SplitCase{"QuotedIdentifier", "select 1 as \"a;b\"; select 1 as \"x\"\";y\"", ";", true,
                  {"select 1 as \"a;b\"", "select 1 as \"x\"\";y\""}},
        SplitCase{"LineComment", "select 1 -- don't; stop\n; select 2", ";", true,
                  {"select 1 -- don't; stop", "select 2"}},
        SplitCase{"CommentOnlyStatementIsNotRun", "select 1; -- done;", ";", true,
                  {"select 1", ""}},
        SplitCase{"BlockComment", "/* a;\n b' */ select 1; select /*;*/ 2", ";", true,
                  {"/* a;\n b' */ select 1", "select /*;*/ 2"}},
        SplitCase{"BlockCommentsDoNotNest", "/* a /* b */ select 1; c */", ";", true,
                  {"/* a /* b */ select 1", "c */"}},
        SplitCase{"DollarQuote",
                  "create function f() returns int as $$ begin return 1; end; $$ language "
                  "plpgsql; select f()",
                  ";", true,
                  {"create function f() returns int as $$ begin return 1; end; $$ language plpgsql",
                   "select f()"}},
        SplitCase{"TaggedDollarQuoteHoldsOtherQuotes",
                  "do $body$ begin raise notice '$$;'; end $body$; select 2", ";", true,
                  {"do $body$ begin raise notice '$$;'; end $body$", "select 2"}},
        SplitCase{"DollarInNamesAndParametersOpensNothing", "select a$b$c; select $1; select $2$",
                  ";", true, {"select a$b$c", "select $1", "select $2$"}},
        SplitCase{"WordTerminatorInLiteral", "select 'go' GO select \"GO\"", "go", false,
                  {"select 'go'", "select \"GO\""}},
        SplitCase{"HashIsNoCommentHere", "select 1 # 2; select 'it''s'", ";", true,
                  {"select 1 # 2", "select 'it''s'"}},
        SplitCase{"TerminatorAtTheVeryEnd", "select 'a'; \r\n", ";", true, {"select 'a'"}},
        SplitCase{"UnterminatedLiteralAtTheEnd", "select 1; select 'a;b", ";", true,
                  {"select 1", "select 'a;b"}},
        SplitCase{"UnterminatedCommentAtTheEnd", "select 1; /* a; b", ";", true, {"select 1", ""}},
        SplitCase{"UnterminatedDollarQuoteAtTheEnd", "select 1; do $$ x; y", ";", true,
                  {"select 1", "do $$ x; y"}},
        SplitCase{"LongLineComment", "select 1 --" + std::string(600, ';') + "\r; select 2", ";",
                  true, {"select 1 --" + std::string(600, ';'), "select 2"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Bytes that are not UTF-8 are characters of their own: they match only themselves and never
// move a cut.
INSTANTIATE_TEST_SUITE_P(
    InvalidUtf8, StatementSplit,
    ::testing::Values(
        SplitCase{"InvalidTerminatorAlone", "\xff", "\xff", false, {""}},
        SplitCase{"InvalidTerminator", "a\xfe" "b\xff" "c", "\xff", false, {"a\xfe" "b", "c"}},
        SplitCase{"AccentTerminatorAfterAnInvalidByte", "select '\xff' \xc3\x89 select 2",
                  "\xc3\xa9", false, {"select '\xff'", "select 2"}},
        SplitCase{"AccentTerminatorAfterAnInvalidByteOutsideALiteral",
                  "select 1 \xff \xc3\x89 select 2", "\xc3\xa9", false, {"select 1 \xff", "select 2"}},
        SplitCase{"NotInsideACharacter", "\xc3\xa9;\xc3\xa9", "\xa9", true, {"\xc3\xa9;\xc3\xa9"}},
        SplitCase{"TruncatedSequence", "a\xc3;b", ";", true, {"a\xc3", "b"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Line mode ignores quoting: a terminator line cuts even inside an open literal. A batch of only
// blanks and comments comes back as an empty statement.
INSTANTIATE_TEST_SUITE_P(
    QuotesAndComments, LineSplit,
    ::testing::Values(
        SplitCase{"TerminatorLineCutsEvenInsideALiteral", "select 'a\nGO\nb'", "GO", true,
                  {"select 'a\r\n", "b'\r\n"}},
        SplitCase{"BlankOrCommentOnlyBatchIsNotRun",
                  "select 1\nGO\n-- nothing\n\n/* x */\nGO\n \nGO\nselect 2", "GO", true,
                  {"select 1\r\n", "", "", "select 2\r\n"}},
        SplitCase{"TerminatorLineAtTheVeryEnd", "select 1\ngo\n", "GO", false, {"select 1\r\n", ""}},
        SplitCase{"LongLinesEndedByCarriageReturns", std::string(600, 'a') + "\rGO\rb\n", "GO",
                  true, {std::string(600, 'a') + "\r\n", "b\r\n"}},
        SplitCase{"InvalidBytesMatchOnlyThemselves", "a\n\xfe\nb\n\xff\nc", "\xff", false,
                  {"a\r\n\xfe\r\nb\r\n", "c\r\n"}}),
    [](const auto& info) { return std::string(info.param.name); });

// MySQL and MariaDB: "#" comments, "--" only before a blank, backslash escapes in both quotes,
// backquoted names, no dollar quotes.
class MySqlSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(MySqlSplit, CutsOnlyWhereTheServerSeesTheTerminator) {
  const SplitCase& c = GetParam();
  EXPECT_EQ(readAll(c.script, c.caseSensitive, c.terminator, false, TSqlDialect::MySql), c.statements);
}

// These rows run through the reader only, because here only StatementReader takes a dialect. "--"
// counts as a comment only before a blank, so "1--1" is arithmetic.
INSTANTIATE_TEST_SUITE_P(
    Cases, MySqlSplit,
    ::testing::Values(
        SplitCase{"HashCommentHoldsTerminatorAndQuote", "# old rows; don't wait\nDELETE FROM t; SELECT 2", ";", true,
                  {"# old rows; don't wait\nDELETE FROM t", "SELECT 2"}},
        SplitCase{"HashCommentOnlyIsNotRun", "SELECT 1; # done; really", ";", true, {"SELECT 1", ""}},
        SplitCase{"HashInsideLiteral", "SELECT '#;'; SELECT 2", ";", true, {"SELECT '#;'", "SELECT 2"}},
        SplitCase{"DashWithoutBlankIsMinus", "SELECT 1--1; SELECT 2", ";", true, {"SELECT 1--1", "SELECT 2"}},
        SplitCase{"DashBeforeBlankIsComment", "SELECT 1 --\tx; y\n; SELECT 2", ";", true,
                  {"SELECT 1 --\tx; y", "SELECT 2"}},
        SplitCase{"DashAtTheEnd", "SELECT 1; --", ";", true, {"SELECT 1", ""}},
        SplitCase{"BackslashEscapes", "SELECT 'it\\'s; ok'; SELECT \"a\\\";b\"; SELECT 2", ";", true,
                  {"SELECT 'it\\'s; ok'", "SELECT \"a\\\";b\"", "SELECT 2"}},
        SplitCase{"Backquotes", "CREATE TABLE `a;b` (x INT); SELECT `c``;`", ";", true,
                  {"CREATE TABLE `a;b` (x INT)", "SELECT `c``;`"}},
        SplitCase{"DollarOpensNothing", "SELECT $a$b FROM t; SELECT 2", ";", true, {"SELECT $a$b FROM t", "SELECT 2"}},
        SplitCase{"BlockComment", "/* a; b' */ SELECT 1; SELECT 2", ";", true, {"/* a; b' */ SELECT 1", "SELECT 2"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StatementSplit, TheDialectFollowsTheServersName) {
  // "MariaDB", "MySQL" and "mysql" all map to MySql. Any other name, including the empty one, maps
  // to Standard.
  for (const char* name : {"MariaDB", "MySQL", "mysql"}) EXPECT_EQ(SqlDialectOf(name), TSqlDialect::MySql) << name;
  for (const char* name : {"PostgreSQL", "SQLite", ""}) EXPECT_EQ(SqlDialectOf(name), TSqlDialect::Standard) << name;
}

TEST(StatementSplit, RemainderOfLineModeStartsWithTheTerminatorLine) {
  // Line mode leaves the terminator line at the front of the remainder, rewritten with CR LF, and
  // the next call begins by skipping it.
  std::string script = "a\nGO\nb\n";
  EXPECT_EQ(GetNextStatementByLine(script, true, "GO"), "a\r\n");
  EXPECT_EQ(script, "GO\r\nb\r\n");
}

TEST(StatementSplit, ReaderLeavesWhatTheInOutFormsLeave) {
  // Remaining shows the unread text. After one statement in terminator mode it is already trimmed
  // to "b ; c".
  StatementReader reader(" a ;\n b ; c \n", true, ";", false);
  std::string statement;
  ASSERT_TRUE(reader.Next(statement));
  EXPECT_EQ(statement, "a");
  EXPECT_EQ(reader.Remaining(), "b ; c");
  StatementReader lines("a\rGO\nb\r\nGO\nc", true, "GO", true);
  ASSERT_TRUE(lines.Next(statement));
  // In line mode the unread text is rewritten with CR LF line ends, exactly as the in-out form
  // rewrites its script.
  EXPECT_EQ(lines.Remaining(), "GO\r\nb\r\nGO\r\nc\r\n");
}

TEST(StatementSplit, ReaderOverALongMixedScriptMatchesTheInOutForms) {
  std::string script;
  // Every seventh line (i divisible by 7, starting at 0) ends with " GO" and then a "go" line
  // instead of ";" CR LF. For example, i=0 gives "insert into t values (0) GO\n go\n" and i=1
  // gives "insert into t values (1);\r\n". Each terminator and mode therefore meets both kinds of
  // ending.
  for (int i = 0; i < 2000; ++i)
    script += "insert into t values (" + std::to_string(i) + (i % 7 ? ");\r\n" : ") GO\n go\n");
  for (bool byLine : {false, true})
    for (const char* term : {";", "go", "GO"})
      for (bool caseSensitive : {false, true})
        EXPECT_EQ(readAll(script, caseSensitive, term, byLine), splitAll(script, caseSensitive, term, byLine))
            << term << byLine << caseSensitive;
}

// Scripts made of the pieces the splitter must tell apart, in random order (fixed seeds): the
// reader and the in-out forms cut them alike, and every call makes progress.
TEST(StatementSplit, ReaderAndInOutFormsAgreeOnMixedPieces) {
  // The pieces are every opener and closer the splitter tracks, both terminator kinds, both line
  // ends, a byte outside UTF-8, a two-byte sequence and a lone lead byte. Random joins of them
  // produce unclosed quotes and sequences broken at a cut.
  const std::vector<std::string> pieces = {"'", "''", "\"", "$$", "$a$", "$1", "--", "/*", "*/",
                                           ";", "GO", "go", "\n", "\r\n", " ", "E'\\'", "x",
                                           "\xff", "\xc3\xa9", "\xc3"};
  // Seed 7 makes the 300 scripts the same on every run, so a failure repeats. The failing text is
  // printed with each mismatch.
  std::mt19937 random(7);
  for (int script = 0; script < 300; ++script) {
    std::string text;
    // Each script joins 0 to 40 random pieces, so empty scripts are covered too.
    for (int n = std::uniform_int_distribution<int>(0, 40)(random); n > 0; --n)
      text += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(random)];
    for (bool byLine : {false, true})
      for (bool caseSensitive : {false, true})
        for (const char* term : {";", "go", "\xc3\xa9"})
          EXPECT_EQ(readAll(text, caseSensitive, term, byLine),
                    splitAll(text, caseSensitive, term, byLine))
              << testing::PrintToString(text) << term << byLine << caseSensitive;
  }
}

TEST(StatementSplit, TwoArgumentFormsUseTheGlobalTerminator) {
  // The two-argument forms read the global QueryTerminator. It is set to "go" here and back to ";"
  // at the end, because the global outlives this test. EXPECT failures do not return early, so the
  // reset still runs.
  QueryTerminator = "go";
  std::string script = "a go b";
  EXPECT_EQ(GetNextStatement(script, true), "a");
  std::string lines = "a\ngo\nb";
  EXPECT_EQ(GetNextStatementByLine(lines, true), "a\r\n");
  QueryTerminator = ";";
}

// One row pairs an input with the expected output of a single-argument text routine.
struct TextCase {
  const char* name;
  std::string input;
  std::string expected;
};

void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }

class BlockComments : public ::testing::TestWithParam<TextCase> {};

TEST_P(BlockComments, AreRemoved) {
  EXPECT_EQ(StripBlockComments(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BlockComments,
    ::testing::Values(TextCase{"Two", "a /* x */ b /* y", "a  b "},
                      TextCase{"Empty", "/**/", ""},
                      TextCase{"Unterminated", "/*/ x", ""},
                      TextCase{"NoNesting", "/* a /* b */ c */", " c */"},
                      TextCase{"SpansLines", "a/*\nline\n*/b", "ab"},
                      TextCase{"OpenerFormedAcrossARemovedComment", "x//* c */* d */y", "xy"},
                      TextCase{"NoComment", "select 1 / 2 * 3", "select 1 / 2 * 3"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LineComments, AreCutPerLineAndEveryLineEndsWithCrLf) {
  // The comment is cut from the marker to the line end on each line. Every line, the last
  // included, ends with CR LF.
  EXPECT_EQ(StripLineComments("select 1 -- note", "--"), "select 1 \r\n");
  // In "a -- x\nb\r\n-- only", the first line keeps "a ", "b" is untouched, and the comment-only
  // last line becomes an empty line. The result is "a \r\nb\r\n\r\n".
  EXPECT_EQ(StripLineComments("a -- x\nb\r\n-- only", "--"), "a \r\nb\r\n\r\n");
  EXPECT_EQ(StripLineComments("", "--"), "");
  // A marker that begins with a line end runs to the next line end after it.
  const struct { const char* marker; const char* text; const char* stripped; } lineEndMarkers[] = {
      {"\n", "a\nb\nc", "a\r\n"}, {"\r", "a\rb\rc", "a\r\n"}, {"\r\n", "a\r\nb\r\nc", "a\r\n"},
      {"\n#", "a\n#b\nc", "a\r\nc\r\n"}};
  // With marker "\n" on "a\nb\nc", the first line end starts a comment that swallows "b". The next
  // line end is again a marker, so only "a" with CR LF remains.
  for (const auto& c : lineEndMarkers) EXPECT_EQ(StripLineComments(c.text, c.marker), c.stripped) << c.text;
  EXPECT_EQ(StripComments("a /* -- */ b -- c\n/* x\n y */d"), "a  b \r\nd\r\n");
}

// A row of comment stripping under one dialect.
struct DialectCase {
  const char* name;
  TSqlDialect dialect;
  std::string input;
  std::string expected;
};

void PrintTo(const DialectCase& c, std::ostream* out) { *out << c.name; }

class StrippedComments : public ::testing::TestWithParam<DialectCase> {};

// Markers inside literals and quoted names are text; each server's own comment rules hold.
TEST_P(StrippedComments, FollowTheServersReading) {
  EXPECT_EQ(StripComments(GetParam().input, GetParam().dialect), GetParam().expected);
}

// Short aliases keep each row on one line.
constexpr TSqlDialect kStandard = TSqlDialect::Standard, kMySql = TSqlDialect::MySql;
// Comment markers inside literals, quoted names and dollar bodies stay as text, and a literal may
// span a line end. For Standard, "#" is plain text. For MySql, "#" opens a comment, "--" needs a
// blank after it ("8--1" stays), a backslash escapes a quote, and backquotes enclose names.
INSTANTIATE_TEST_SUITE_P(
    Cases, StrippedComments,
    ::testing::Values(
        DialectCase{"BlockOpenerAndCloserInTwoLiterals", kStandard, "set a='/*', b='*/' -- c",
                    "set a='/*', b='*/' \r\n"},
        DialectCase{"DashesInALiteral", kStandard, "select 'x -- y' /* z */", "select 'x -- y' \r\n"},
        DialectCase{"DashesInAQuotedName", kStandard, "select 1 as \"a--b\"", "select 1 as \"a--b\"\r\n"},
        DialectCase{"LiteralOverALineEnd", kStandard, "'a --\n*/' -- b", "'a --\r\n*/' \r\n"},
        DialectCase{"DollarQuotedBody", kStandard, "$$ -- x /* $$ -- y", "$$ -- x /* $$ \r\n"},
        DialectCase{"BlockOpenerInALineComment", kStandard, "-- see /*\nselect 1 */ x", "\r\nselect 1 */ x\r\n"},
        DialectCase{"HashIsAnOperatorOutsideMySql", kStandard, "select 5 # 3", "select 5 # 3\r\n"},
        DialectCase{"MySqlDashesNeedABlank", kMySql, "select 8--1 -- note", "select 8--1 \r\n"},
        DialectCase{"MySqlHashComment", kMySql, "select '#' # it's a note\nfrom t", "select '#' \r\nfrom t\r\n"},
        DialectCase{"MySqlBackslashEscapedQuote", kMySql, "select 'it\\'s -- x' -- y",
                    "select 'it\\'s -- x' \r\n"},
        DialectCase{"MySqlBackquotedName", kMySql, "select `a#b` # c", "select `a#b` \r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextRoutines, NamesAndPaths) {
  // GetPathPart keeps everything through the last separator, slash or backslash, and is empty when
  // there is none.
  EXPECT_EQ(GetPathPart("/home/u/q.sql"), "/home/u/");
  EXPECT_EQ(GetPathPart("c:\\dir\\q.sql"), "c:\\dir\\");
  EXPECT_EQ(GetPathPart("q.sql"), "");
  EXPECT_EQ(GetFileNamePart("/home/u/q.sql"), "q.sql");
  EXPECT_EQ(GetFileNamePart("q.sql"), "q.sql");
  EXPECT_EQ(GetOwnerPart("dbo.orders"), "dbo");
  EXPECT_EQ(GetOwnerPart("orders"), "");
  // The owner is split off at the first dot only, so "dbo.orders.x" keeps "orders.x" as its name.
  EXPECT_EQ(GetNamePart("dbo.orders.x"), "orders.x");
  EXPECT_EQ(GetNamePart("orders"), "orders");
}

TEST(TextRoutines, Tokens) {
  // Tokens count from 1. Index 0 or an index past the end gives "", and so does an empty field
  // between two separators. A separator may be several characters long.
  EXPECT_EQ(GetToken("a|b|c", "|", 1), "a");
  EXPECT_EQ(GetToken("a|b|c", "|", 3), "c");
  EXPECT_EQ(GetToken("a|b|c", "|", 4), "");
  EXPECT_EQ(GetToken("a|b|c", "|", 0), "");
  EXPECT_EQ(GetToken("a||c", "|", 2), "");
  EXPECT_EQ(GetToken("a<->b", "<->", 2), "b");
  EXPECT_EQ(GetToken("abc", "|", 1), "abc");
}

TEST(TextRoutines, Replacing) {
  EXPECT_EQ(ReplaceChar("a.b.c", '.', '_'), "a_b_c");
  // ReplaceFirst respects case and changes only the first occurrence.
  EXPECT_EQ(ReplaceFirst("a-a-a", "a", "bb"), "bb-a-a");
  EXPECT_EQ(ReplaceFirst("abc", "x", "y"), "abc");
  EXPECT_EQ(ReplaceFirst("abc", "A", "y"), "abc");
  EXPECT_EQ(ReplaceFirstNoCase("Select * FROM t from", "from", "From"), "Select * From t from");
  // The no-case form also folds letters outside ASCII, and an empty find text changes nothing.
  EXPECT_EQ(ReplaceFirstNoCase("Größe ÜBER", "über", "unter"), "Größe unter");
  EXPECT_EQ(ReplaceFirstNoCase("abc", "", "x"), "abc");
  // Bytes that are not UTF-8 keep their places and match only themselves.
  EXPECT_EQ(ReplaceFirstNoCase("\xff\xff Data DATA", "data", "x"), "\xff\xff x DATA");
  // The invalid leading byte does not shift the match: the first two-byte sequence matches the
  // other-case find text and is replaced, while the second is kept.
  EXPECT_EQ(ReplaceFirstNoCase("\xff\xc3\x84\xc3\x84", "\xc3\xa4", "a"), "\xff" "a\xc3\x84");
  EXPECT_EQ(ReplaceFirstNoCase("a\xfe" "b\xff" "c", "\xff", "-"), "a\xfe" "b-c");
  EXPECT_EQ(ReplaceFirstNoCase("\xfe", "\xff", "x"), "\xfe");
  // A lone continuation byte never matches inside a whole sequence.
  EXPECT_EQ(ReplaceFirstNoCase("\xc3\xa9", "\xa9", "x"), "\xc3\xa9");
}

TEST(TextRoutines, TailFieldAndBracketPrefixes) {
  // The tail field is the last blank-separated field, trimmed.
  EXPECT_EQ(GetTailField("name                 42"), "42");
  EXPECT_EQ(GetTailField(" 7 "), "7");
  // A 16-character run with no blank comes back without its first 5 characters.
  EXPECT_EQ(GetTailField("abcdefghijklmnop"), "fghijklmnop");
  // With argument 1, four prefixes lose three, while "[unixODBC][Driver]" loses both. An unclosed
  // bracket is left alone, and with argument 4 a single prefix stays.
  EXPECT_EQ(StripBracketPrefixes("[A][B][C][D] text", 1), "[D] text");
  EXPECT_EQ(StripBracketPrefixes("[unixODBC][Driver]message", 1), "message");
  EXPECT_EQ(StripBracketPrefixes("[open text", 1), "[open text");
  EXPECT_EQ(StripBracketPrefixes("[A] x", 4), "[A] x");
}

TEST(TextRoutines, PaddingCountsCharacters) {
  // PadRight cuts or fills to the width. PadLeft fills but never cuts.
  EXPECT_EQ(PadRight("abcdef", 4, ' '), "abcd");
  EXPECT_EQ(PadRight("ab", 4, '.'), "ab..");
  EXPECT_EQ(PadRight("", 3, '-'), "---");
  EXPECT_EQ(PadLeft("abcdef", 4, ' '), "abcdef");
  EXPECT_EQ(PadLeft("7", 3, '0'), "007");
  // Width counts characters, not bytes: "äö" is already 4 bytes, yet width 4 still adds two dots.
  EXPECT_EQ(PadRight("äöüß", 6, '.'), "äöüß..");
  EXPECT_EQ(PadRight("äöüß", 2, '.'), "äö");
  EXPECT_EQ(PadRight("äö", 4, '.'), "äö..");  // as many bytes as the width, fewer characters
  EXPECT_EQ(PadRight("aaaaaaaaaé", 12, '.'), "aaaaaaaaaé..");
  EXPECT_EQ(PadLeft("äö", 3, ' '), " äö");
}

TEST(TextRoutines, CharacterCountCountsSequencesWhereverTheyFall) {
  struct Case {
    std::string text;
    std::size_t characters;
  };
  const std::string euro = "\xE2\x82\xAC";     // three bytes
  const std::string clef = "\xF0\x9D\x84\x9E";  // four bytes
  // The lengths around eight bytes place multi-byte sequences across that boundary. For example, 5
  // ASCII bytes plus two 4-byte sequences plus "z" make 14 bytes but 8 characters.
  const std::vector<Case> cases{
      {"", 0},
      {"abcdefg", 7},
      {"abcdefgh", 8},
      {std::string(1000, 'x'), 1000},
      {std::string(7, 'a') + "\xC3\xA4", 8},          // a sequence across the first eight bytes
      {std::string(6, 'a') + euro + "bc", 9},          // three bytes across the boundary
      {std::string(5, 'a') + clef + clef + "z", 8},     // four-byte sequences either side of it
      {"\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\xC3\xA4", 5},  // only two-byte sequences, ten bytes
      {"\x7F\xC0\xFF\x80\x80", 3},                     // bytes with the top bit but no sequence
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CharacterCount(c.text), c.characters);
  }
}

TEST(TextRoutines, CuttingNeverSplitsASequence) {
  // At most size minus one bytes are kept, as for a buffer with room for a terminator: 200 bytes
  // cut to 107 for size 108. For "abä" (4 bytes), size 4 leaves room for 3, so the two-byte "ä"
  // goes whole. Size 5 fits all 4 bytes.
  EXPECT_EQ(CutToBuffer(std::string(200, 'u'), 108).size(), 107u);
  EXPECT_EQ(CutToBuffer("short", 108), "short");
  EXPECT_EQ(CutToBuffer("abä", 4), "ab");  // "ä" is two bytes and does not fit whole
  EXPECT_EQ(CutToBuffer("abä", 5), "abä");
  // Only a trailing partial sequence is dropped, and a complete one stays.
  EXPECT_EQ(DropIncompleteTail("ab\xC3"), "ab");
  EXPECT_EQ(DropIncompleteTail("ab\xE2\x82"), "ab");
  EXPECT_EQ(DropIncompleteTail("ab\xE2\x82\xAC"), "ab\xE2\x82\xAC");
  // Blanks, tabs, CR and LF go from both ends; the inner blank stays.
  EXPECT_EQ(TrimText(" \t\r\nx y\n "), "x y");
}

TEST(CommaDates, RoundTripAndEdges) {
  // The host records each message box shown during the test in Boxes(), so the error path can be
  // checked without a window.
  ScriptedHost host;
  QDateTime march(QDate(1999, 3, 7), QTime(14, 5, 0, 0));
  // The text is year, month, day, hour, minute, second and millisecond, each followed by a comma,
  // with no padding.
  EXPECT_EQ(DateTimeToCommaText(march), "1999,3,7,14,5,0,0,");
  EXPECT_EQ(CommaTextToDateTime("1999,3,7,14,5,0,0,"), march);
  QDateTime withMs(QDate(2026, 12, 31), QTime(23, 59, 58, 999));
  EXPECT_EQ(CommaTextToDateTime(DateTimeToCommaText(withMs)), withMs);
  const QDateTime start1990(QDate(1990, 1, 1), QTime(0, 0));
  // Blank text gives midnight on 1990-01-01 and shows no box.
  EXPECT_EQ(CommaTextToDateTime("   "), start1990);
  EXPECT_TRUE(host.Boxes().empty());

  // The bad inputs are an impossible day, a letter, too few fields and hour 25. Each gives the
  // 1990 default and exactly one error box, and Clear before each makes that count per input.
  for (const char* bad : {"1999,2,30,0,0,0,0,", "1999,x,7,14,5,0,0,", "1999,3,7", "1999,3,7,25,0,0,0,"}) {
    host.Clear();
    EXPECT_EQ(CommaTextToDateTime(bad), start1990) << bad;
    ASSERT_EQ(host.Boxes().size(), 1u) << bad;
    EXPECT_EQ(host.Boxes()[0].kind, MessageKind::Error);
    EXPECT_EQ(host.Boxes()[0].text, "Date conversion error. The date is set to January 1, 1990");
  }
}

TEST(VersionText, PacksDottedNumbers) {
  // Each dotted field fills one byte, most significant first, and missing fields count as zero.
  EXPECT_EQ(PackVersionNumber("1.2.3.4"), 0x01020304);
  EXPECT_EQ(PackVersionNumber("5.1"), 0x05010000);
  // A field may carry a base prefix, so 0x10 is 16 and 010 is 8, and a comma separates fields too.
  // This gives 0x10080300.
  EXPECT_EQ(PackVersionNumber("0x10,010.3"), 0x10080300);
  // Parsing stops at the first field that is not a number, and fields past the fourth are ignored.
  EXPECT_EQ(PackVersionNumber("2.x.9"), 0x02000000);
  EXPECT_EQ(PackVersionNumber("1.2.3.4.5"), 0x01020304);
  EXPECT_EQ(PackVersionNumber(""), 0);
  int version = -1;
  // The function returns the text for the key and writes its packed number. An unknown key gives
  // "" and writes 0 over the earlier -1.
  EXPECT_EQ(GetVersionInfoString("FileVersion", &version), MORVEL_VERSION_TEXT_FOR_TESTS);
  EXPECT_EQ(version, PackVersionNumber(MORVEL_VERSION_TEXT_FOR_TESTS));
  EXPECT_EQ(GetVersionInfoString("NoSuchKey", &version), "");
  EXPECT_EQ(version, 0);
}

}  // namespace
