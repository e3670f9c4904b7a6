// The GUI-free rules behind the query window's commands and dialogs: block edits, find and
// replace, the grid search, query parameters, and saving a script file.
#include "BlockEdit.h"
#include "GridFind.h"
#include "ScriptFile.h"
#include "SqlParams.h"
#include "TextFind.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// ---------------------------------------------------------------- block edits

struct LinesCase {
  // A pair of input text and expected output for the line routines.
  const char* in;
  const char* out;
};

TEST(BlockEdit, CommentPutsTheMarkerBeforeEveryLine) {
  // Each line gets "-- " and keeps its own line end. Empty text, and the empty line after a
  // trailing line end, still get a marker.
  for (const LinesCase& c : {LinesCase{"select 1", "-- select 1"},
                             LinesCase{"a\nb\r\nc", "-- a\n-- b\r\n-- c"},
                             LinesCase{"", "-- "},
                             LinesCase{"a\n", "-- a\n-- "}})
    EXPECT_EQ(CommentLines(c.in), c.out) << c.in;
}

TEST(BlockEdit, UncommentTakesThreeOrTwoCharactersFromTheLineStartOnly) {
  // Only one marker comes off each line, and only at column zero: "-- -- x" loses the first,
  // "---x" loses "--", and an indented marker stays.
  for (const LinesCase& c : {LinesCase{"-- select 1", "select 1"},
                             LinesCase{"--select 1", "select 1"},
                             LinesCase{"  -- select 1", "  -- select 1"},
                             LinesCase{"---x", "-x"},
                             LinesCase{"-- -- x", "-- x"},
                             LinesCase{"-x", "-x"},
                             LinesCase{"--", ""},
                             LinesCase{"-- a\nb\n--c\r\n", "a\nb\nc\r\n"}})
    EXPECT_EQ(UncommentLines(c.in), c.out) << c.in;
  // Comment then uncomment gives every line back.
  const std::string script = "select 1\n  from t\n-- note\n";
  // The round trip gives back the text exactly, even a line that was already commented.
  EXPECT_EQ(UncommentLines(CommentLines(script)), script);
}

TEST(BlockEdit, IndentAddsATabAndUnindentTakesATabOrUpToATabWidthOfBlanks) {
  EXPECT_EQ(IndentLines("a\n\tb"), "\ta\n\t\tb");
  // With width 4, six blanks lose four. In " \ta" the blank run stops at the tab, so only the
  // blank goes.
  for (const LinesCase& c : {LinesCase{"\ta", "a"}, LinesCase{"\t\ta", "\ta"},
                             LinesCase{"      a", "  a"}, LinesCase{"  a", "a"},
                             LinesCase{"a", "a"}, LinesCase{" \ta", "\ta"},
                             LinesCase{"\ta\n    b\nc", "a\nb\nc"}})
    EXPECT_EQ(UnindentLines(c.in, 4), c.out) << c.in;
}

// ---------------------------------------------------------------- find and replace

struct FindCase {
  // `from` is where a forward search starts, or the limit a backward match must end by. A `start`
  // of -1 means no match.
  const char* text;
  const char* find;
  TFindOptions options;
  qsizetype from;
  qsizetype start;  // -1: none
  qsizetype length;
};

TEST(TextFind, FindsByCaseWordExpressionAndDirection) {
  // Each options object sets one flag, except backWhole, which sets two.
  TFindOptions plain, caseSensitive, whole, regex, back, backWhole;
  caseSensitive.CaseSensitive = true;
  whole.WholeWord = true;
  regex.RegularExpression = true;
  back.Backward = true;
  backWhole.Backward = backWhole.WholeWord = true;
  // A match beginning before `from` is skipped: "abc abcd abc" from 1 finds 4. Searching back from
  // 10 in "one two one two" gives 0, since the match at 8 ends at 11. In "a_bc bc" the underscore
  // joins the word, so the whole-word match is at 5. Positions are QString units, so "ä" is one.
  const FindCase cases[] = {
      {"Select a FROM t", "from", plain, 0, 9, 4},
      {"Select a FROM t", "from", caseSensitive, 0, -1, 0},
      {"abc abcd abc", "abc", plain, 1, 4, 3},
      {"abcd abc", "abc", whole, 0, 5, 3},
      {"a_bc bc", "bc", whole, 0, 5, 2},
      {"x = 12, y = 345", "[0-9]+", regex, 0, 4, 2},
      {"x = 12, y = 345", "[0-9]+", regex, 6, 12, 3},
      {"a.b", ".", plain, 0, 1, 1},  // plain text is no expression
      {"one two one two", "one", back, 15, 8, 3},
      {"one two one two", "one", back, 10, 0, 3},  // a match must end by the limit
      {"one two one two", "one", back, 2, -1, 0},
      {"abc xabc abc", "abc", backWhole, 8, 0, 3},
      {"", "a", plain, 0, -1, 0},
      {"ä Ä", "Ä", plain, 1, 2, 1},
  };
  for (const FindCase& c : cases) {
    const TTextMatch match = TTextFinder(c.find, c.options).FindFrom(c.text, c.from);
    EXPECT_EQ(match.Start, c.start) << c.text << " / " << c.find << " from " << c.from;
    // The length is checked only when a match is expected.
    if (c.start >= 0) {
      EXPECT_EQ(match.Length, c.length) << c.text << " / " << c.find;
    }
  }
}

TEST(TextFind, EmptyTextAndBadExpressionsAreRefusedWithTheirReason) {
  TFindOptions regex;
  regex.RegularExpression = true;
  // Empty find text and a bad expression are both invalid, each with its reason. An invalid finder
  // reports no match.
  EXPECT_FALSE(TTextFinder("", {}).Valid());
  EXPECT_EQ(TTextFinder("", {}).Error(), "Nothing to find");
  const TTextFinder bad("a(", regex);
  EXPECT_FALSE(bad.Valid());
  EXPECT_TRUE(bad.Error().startsWith("The regular expression is not valid: ")) << bad.Error().toStdString();
  EXPECT_FALSE(bad.FindFrom("a(", 0).Found());
}

// Applies planned replacements the way the window does: from the last to the first.
QString Applied(QString text, const std::vector<TTextMatch>& planned, const QString& by) {
  // The matches are copied and sorted by Start, last first. Each replacement then leaves the
  // positions of those still to apply unchanged.
  std::vector<TTextMatch> order = planned;
  std::sort(order.begin(), order.end(), [](auto& a, auto& b) { return a.Start > b.Start; });
  for (const TTextMatch& m : order) text.replace(m.Start, m.Length, by);
  return text;
}

struct ReplaceCase {
  const char* text;
  const char* find;
  const char* by;
  TFindOptions options;
  qsizetype from;
  const char* result;
  std::size_t count;
};

TEST(TextFind, ReplaceAllCountsWhatItReplacesAndNeverLoops) {
  TFindOptions plain, regex, back;
  regex.RegularExpression = true;
  back.Backward = true;
  // The planned matches do not overlap: "aaaa" with "aa" gives 2. Replacement text is never
  // searched again. "x*" on "abc" matches empty at positions 0 to 3, and "^" matches at each line
  // start. From 3, only the matches at 4 and 8 count.
  const ReplaceCase cases[] = {
      {"a b a b a", "a", "x", plain, 0, "x b x b x", 3},
      {"a b a b a", "a", "aa", plain, 0, "aa b aa b aa", 3},  // the replacement holds the find text
      {"aaaa", "aa", "a", plain, 0, "aa", 2},
      {"a b a b a", "a", "x", plain, 3, "a b x b x", 2},      // from the caret on
      {"a b a b a", "a", "x", back, 9, "x b x b x", 3},
      {"abc", "x*", "-", regex, 0, "-a-b-c-", 4},               // empty matches move on by one
      {"l1\nl2", "^", "> ", regex, 0, "> l1\n> l2", 2},
      {"", "^", "x", regex, 0, "x", 1},
      {"none here", "zz", "y", plain, 0, "none here", 0},
  };
  for (const ReplaceCase& c : cases) {
    const TTextFinder finder(c.find, c.options);
    // Planning leaves the text unchanged. The empty third argument asks nothing, so every match is
    // kept.
    const std::vector<TTextMatch> planned = finder.PlanReplaceAll(c.text, c.from, {});
    EXPECT_EQ(planned.size(), c.count) << c.text << " / " << c.find;
    EXPECT_EQ(Applied(c.text, planned, c.by).toStdString(), c.result) << c.text << " / " << c.find;
  }
}

TEST(TextFind, ReplaceAllAsksAboutEachMatchAndANoLeavesIt) {
  const TTextFinder finder("a", {});
  int asked = 0;
  // The callback refuses only its second call. That match is left out, the search goes on, and the
  // callback is asked three times in all.
  const auto planned = finder.PlanReplaceAll("a a a", 0, [&](const TTextMatch&) { return ++asked != 2; });
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(Applied("a a a", planned, "b"), "b a b");
}

TEST(TextFind, RecentTextsGoOnTopOnceAndStayTwenty) {
  // New text goes first. Text already present, ignoring case, leaves the list unchanged and
  // unmoved. A full list of 20 drops its oldest entry, "19".
  EXPECT_EQ(WithRecentText({"b", "c"}, "a"), QStringList({"a", "b", "c"}));
  EXPECT_EQ(WithRecentText({"b", "ABC"}, "abc"), QStringList({"b", "ABC"}));
  QStringList full;
  for (int i = 0; i < 20; ++i) full << QString::number(i);
  const QStringList kept = WithRecentText(full, "new");
  EXPECT_EQ(kept.size(), 20);
  EXPECT_EQ(kept.front(), "new");
  EXPECT_EQ(kept.back(), "18");
}

// ---------------------------------------------------------------- grid search

// Column 0 numbers the rows, row 0 holds the headings.
const std::vector<std::vector<QString>> kGrid = {
    {"", "Name", "City"},
    {"1", "abcd", "Paris"},
    {"2", "ABC", "Rome"},
    {"3", "x", "abc"},
};

// The grid has 3 columns and one fixed column (the numbering column, which is not searched), and
// the current cell is given as {col, row}. The reader indexes kGrid by row, then column.
TGridCell Find(const TGridSearch& search, int currentRow, int currentCol = 1) {
  return FindInGrid(search, 3, int(kGrid.size()), 1, {currentCol, currentRow},
                    [](int col, int row) { return kGrid[std::size_t(row)][std::size_t(col)]; });
}

TEST(GridFind, RulesOfCaseExactnessColumnsAndDirection) {
  struct Case {
    const char* name;
    TGridSearch search;
    int currentRow;
    int col, row;
  };
  // Going by the rows, the fields are text, case, whole-cell match, upward, every column and
  // column flags. The flags start at the first column after the fixed one, so {false, true}
  // searches only City and finds "abc" at column 2, row 3.
  const Case cases[] = {
      {"exact without case skips abcd", {"abc", false, true, false, true, {}}, 0, 1, 2},
      {"exact with case", {"abc", true, true, false, true, {}}, 0, 2, 3},
      {"contained", {"abc", false, false, false, true, {}}, 0, 1, 1},
      {"after the current row", {"abc", false, false, false, true, {}}, 1, 1, 2},
      {"only checked columns", {"abc", false, false, false, false, {false, true}}, 0, 2, 3},
      {"no column checked", {"abc", false, false, false, false, {false, false}}, 0, -1, -1},
      {"up into the heading row", {"name", false, true, true, true, {}}, 1, 1, 0},
      {"up from the heading row", {"name", false, true, true, true, {}}, 0, -1, -1},
      {"down never reads headings", {"name", false, true, false, true, {}}, 0, -1, -1},
      {"the numbering column is not searched", {"2", false, true, false, true, {}}, 0, -1, -1},
      {"past the last row", {"x", false, true, false, true, {}}, 3, -1, -1},
  };
  for (const Case& c : cases) {
    // The current column is 2 when searching up and 1 when searching down. The search never reads
    // the current cell itself, only cells beyond it in the search direction.
    const TGridCell cell = Find(c.search, c.currentRow, c.search.Up ? 2 : 1);
    EXPECT_EQ(cell.Col, c.col) << c.name;
    EXPECT_EQ(cell.Row, c.row) << c.name;
  }
}

// The rest of the current row comes before the next row, in the search direction; a repeated
// search steps through every match of a row.
TEST(GridFind, TheCurrentRowsOtherCellsComeFirst) {
  const std::vector<std::vector<QString>> grid = {
      {"", "A", "B", "C"}, {"1", "ab", "x", "ab"}, {"2", "ab", "ab", "y"}};
  // Each search ignores case and matches whole cells, changing only direction and start cell.
  const auto find = [&grid](bool up, TGridCell current) {
    const TGridSearch search{"ab", false, true, up, true, {}};
    return FindInGrid(search, 4, int(grid.size()), 1, current,
                      [&grid](int col, int row) { return grid[std::size_t(row)][std::size_t(col)]; });
  };
  struct Case {
    const char* name;
    bool up;
    TGridCell current, found;
  };
  // A current cell in the heading row (row 0) starts a downward search at row 1, column 1.
  const Case cases[] = {
      {"down: right of the current cell", false, {1, 1}, {3, 1}},
      {"down: then the next row from its left", false, {3, 1}, {1, 2}},
      {"down: the next cell of that row", false, {1, 2}, {2, 2}},
      {"down: no more", false, {2, 2}, {-1, -1}},
      {"down without a current cell", false, {1, 0}, {1, 1}},
      {"up: left of the current cell", true, {2, 2}, {1, 2}},
      {"up: then the row before from its right", true, {1, 2}, {3, 1}},
      {"up: the cell before in that row", true, {3, 1}, {1, 1}},
  };
  for (const Case& c : cases) {
    const TGridCell cell = find(c.up, c.current);
    EXPECT_EQ(cell.Col, c.found.Col) << c.name;
    EXPECT_EQ(cell.Row, c.found.Row) << c.name;
  }
}

// ---------------------------------------------------------------- parameters

TEST(SqlParams, NamesAreTheLongestRunAfterTheMarkerAndKeptAcrossRuns) {
  std::vector<TSQLParam> params;
  // The count is occurrences, 7 here with the bare "::" included. Entries are one per distinct
  // name, with case kept apart. A name is the longest run of letters, digits, "_" and "`", so "ab"
  // is not read as "a", and "[" ends "x_1`y".
  EXPECT_EQ(FindParams("select ::a, ::ab, ::a, ::NAME, ::name, ::x_1`y[z, ::", "::", params), 7);
  std::vector<std::string> names;
  for (const TSQLParam& p : params) names.push_back(p.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"a", "ab", "NAME", "name", "x_1`y", ""}));
  params[0].Value = "5";
  params[0].TypeIndex = 1;
  // A second run: values stay, only the names of this text count as used.
  EXPECT_EQ(FindParams("select ::a where ::é", "::", params), 2);
  EXPECT_EQ(params[0].Value, "5");
  EXPECT_TRUE(params[0].Used);
  EXPECT_FALSE(params[1].Used);
  EXPECT_TRUE(params[5].Used);  // a character above 127 ends the name: an empty name
  // "::" right after a literal, a name, a closing parenthesis, a quoted name or a bracket is a
  // cast, not a parameter. Nothing is found, and every Used flag is cleared.
  EXPECT_EQ(FindParams("select '1'::int, a::text, f(b)::int, \"c\"::int, d[1]::int", "::", params), 0);
  EXPECT_EQ(std::count_if(params.begin(), params.end(), [](auto& p) { return p.Used; }), 0);
}

TEST(SqlParams, SubstitutionMatchesWholeNamesOnlyAndNeverRescansValues) {
  // Maps a parameter name to the literal text that replaces it.
  const std::map<std::string, std::string> literals = {{"a", "'A'"}, {"ab", "'AB'"}, {"b", "'::a'"}};
  struct Case {
    const char* sql;
    const char* out;
  } cases[] = {
      {"where x = ::a and y = ::ab", "where x = 'A' and y = 'AB'"},
      {"(::ab,::a)", "('AB','A')"},
      {"::b", "'::a'"},            // an inserted value is not searched again
      {"::c and ::A", "::c and ::A"},  // unknown names and other letter case stay
      {"'x' || ::a -- ::a", "'x' || 'A' -- 'A'"},  // markers count in comments too
      {"select '1'::int, a::text, (::a)::int, x.y::ab", "select '1'::int, a::text, ('A')::int, x.y::ab"},
      {"::", "::"},
  };
  // Whole names only: "::ab" is never read as "::a" plus "b", and "x.y::ab" after a name is left
  // as a cast.
  for (const Case& c : cases) EXPECT_EQ(SubstituteParams(c.sql, "::", literals), c.out) << c.sql;
}

TEST(SqlParams, LiteralsKeepTheValueAValue) {
  struct Case {
    const char* value;
    const char* prefix;
    const char* suffix;
    bool backslashes;
    const char* literal;  // nullptr: refused
  } cases[] = {
      {"x", "'", "'", false, "'x'"},
      {"", "'", "'", false, "''"},
      {"O'Brien", "'", "'", false, "'O''Brien'"},
      {"'; drop table t; --", "'", "'", false, "'''; drop table t; --'"},
      {"a\\'b", "'", "'", true, "'a\\\\''b'"},
      {"a\\b", "'", "'", false, "'a\\b'"},
      {"2024-01-02", "{d '", "'}", false, "{d '2024-01-02'}"},
      {"x'}y", "{d '", "'}", false, "{d 'x'}'}y'}"},
      {"5", "", "", false, "5"},
      {"-1.5e3", "", "", false, "-1.5e3"},
      {"NULL", "", "", false, "NULL"},
      {"5; delete from t", "", "", false, nullptr},
      {"1 or 1=1", "", "", false, nullptr},
      {"", "", "", false, nullptr},
      {"DEADbeef", "0x", "", false, "0xDEADbeef"},
      {"12 34", "0x", "", false, nullptr},
  };
  for (const Case& c : cases) {
    // Occurrences of the suffix inside the value are doubled: "x'}y" with suffix "'}" becomes
    // "x'}'}y". With the backslash flag, backslashes are doubled as well. Without a prefix, the
    // value must be a number or NULL, and prefix "0x" needs hex digits only.
    const TParamLiteral literal = ParamLiteral(c.value, c.prefix, c.suffix, c.backslashes);
    EXPECT_EQ(literal.Valid, c.literal != nullptr) << c.value;
    if (c.literal) EXPECT_EQ(literal.Text, c.literal) << c.value;
    else EXPECT_FALSE(literal.Error.empty()) << c.value;
  }
}

// The suffix is copied from the prefix, so "N'" is used for both. Searchable defaults to 3.
TDBTypeInfo Type(const char* name, std::int16_t sqlType, const char* prefix, std::int16_t searchable = 3) {
  TDBTypeInfo type;
  std::strcpy(type.TypeName, name);
  std::strcpy(type.LiteralPrefix, prefix);
  std::strcpy(type.LiteralSuffix, prefix);
  type.DataType = sqlType;
  type.Searchable = searchable;
  return type;
}

TEST(SqlParams, FamiliesOfTheTypeListAndTheGuess) {
  const std::vector<TDBTypeInfo> types = {
      Type("varchar", 12, "'"), Type("char", 1, "'"),  Type("integer", 4, ""),
      Type("float", 6, ""),     Type("date", 9, "'"), Type("bytea", -3, "'"),
      Type("blob", -4, "", 0),  Type("text", -1, "'"), Type("bigint", -5, ""),
      Type("uuid", -11, "'"),   Type("bit", -7, ""),   Type("nchar", -8, "N'"),
  };
  // "blob", marked not searchable, yields no family. The first three families appear under family
  // names, and the rest under their own type names, each with its prefix.
  const std::vector<TTypeFamily> families = TypeFamilies(types);
  std::vector<std::string> names;
  for (const TTypeFamily& f : families) names.push_back(f.Family + "|" + f.Prefix);
  EXPECT_EQ(names, (std::vector<std::string>{"Character|'", "Numeric|", "Date time|'", "bytea|'",
                                             "uuid|'", "nchar|N'"}));
  const QLocale c(QLocale::C);
  struct Guess {
    const char* typed;
    int family;
  } guesses[] = {{"5", 1}, {"-9999", 1}, {" 12 ", 1}, {"05", 0}, {"5.5", 0}, {"abc", 0},
                 {"2024-03-01", 2}, {"2024-03-01T10:00:00", 2}, {"", 0}};
  // The guess is an index into `families`. A trimmed whole number is 1, a leading zero or a
  // decimal point falls back to 0, ISO dates are 2, and empty text is 0.
  for (const Guess& g : guesses) EXPECT_EQ(GuessTypeFamily(g.typed, families, c), g.family) << g.typed;
  // With a list holding only a uuid family, the text fits none, giving -1.
  EXPECT_EQ(GuessTypeFamily("abc", {{"uuid", "'", "'"}}, c), -1);
}

// ---------------------------------------------------------------- saving a script

std::string FileText(const std::string& path) {
  // The file is read in binary, so CR LF and multi-byte bytes are compared exactly.
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ScriptFileSave, ReplacesTheFileWholeAndKeepsPermissionsAndLinks) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("q.sql").toStdString();
  // WriteScriptFile returns "" on success and a reason otherwise.
  EXPECT_EQ(WriteScriptFile(path, "select 'ä';\r\n"), "");
  EXPECT_EQ(FileText(path), "select 'ä';\r\n");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  EXPECT_EQ(WriteScriptFile(path, "select 2"), "");
  EXPECT_EQ(FileText(path), "select 2");
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // A rewrite keeps the 0640 mode set on the earlier file.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  // Saving through a link writes its target and keeps the link.
  const std::string link = dir.filePath("link.sql").toStdString();
  ASSERT_EQ(::symlink(path.c_str(), link.c_str()), 0);
  EXPECT_EQ(WriteScriptFile(link, "select 3"), "");
  EXPECT_EQ(FileText(path), "select 3");
  ASSERT_EQ(::lstat(link.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  // No temporary file is left behind.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2);
}

TEST(ScriptFileSave, AFailedWriteSaysWhyAndLeavesTheOldFile) {
  QTemporaryDir dir;
  // A missing folder gives "no such file", and the folder path itself gives "is a folder".
  EXPECT_EQ(WriteScriptFile(dir.filePath("missing/q.sql").toStdString(), "x"), "no such file");
  EXPECT_EQ(WriteScriptFile(dir.path().toStdString(), "x"), "is a folder");
  // A write cut short (here by a file size limit): the old file keeps its text, no temporary
  // file is left.
  const std::string path = dir.filePath("q.sql").toStdString();
  ASSERT_EQ(WriteScriptFile(path, "old text"), "");
  rlimit before {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  // SIGXFSZ is ignored, so writing past RLIMIT_FSIZE fails with EFBIG instead of ending the test
  // process. With a 1024-byte limit, the 65536-byte write cannot finish.
  const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = before;
  small.rlim_cur = 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::string failure = WriteScriptFile(path, std::string(1 << 16, 'x'));
  ::setrlimit(RLIMIT_FSIZE, &before);
  // The old limit and handler are put back before any check, so later tests are not held to 1024
  // bytes.
  std::signal(SIGXFSZ, oldSignal);
  EXPECT_EQ(failure, std::strerror(EFBIG));
  EXPECT_EQ(FileText(path), "old text");
  // Only q.sql is left, still with its old text.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 1);
}

}  // namespace
