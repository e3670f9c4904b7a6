/*
 * Runs text exports through TXFerData and checks the output file, the transfer log and the
 * progress messages of each run. RunTextExport builds a template with SetTextExport, runs it with
 * a ProgressWindow recording the messages, and then reads back the output file and the log named
 * after the template file. Each Expect check fills its table, either with CreateItems or with the
 * endpoint's shell. It then runs one or two exports and compares the output with text built in C++
 * by PatternText, Accents and HexOf. These rebuild the values that the endpoint's SQL expressions
 * put into the table.
 */
#include "TextExportChecks.h"

#include "ProgressWindow.h"

#include "Glob.h"
#include "OdbcTestEnv.h"
#include "ScriptedHost.h"
#include "TransferLog.h"
#include "XFerData.h"

#include <gtest/gtest.h>

namespace exporttest {

namespace {

// Repeats "0123456789" until the text is at least `length` long, then cuts it to exactly that
// length. For example, 13 gives "0123456789012". A length of 0 gives "".
std::string PatternText(int length) {
  std::string text;
  while (int(text.size()) < length) text += "0123456789";
  return text.substr(0, std::size_t(length));
}

// `count` copies of the literal "é", the C++ counterpart of the endpoint's Accents expression.
std::string Accents(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "é";
  return text;
}

// Two uppercase hex digits per byte, high nibble first, so the bytes "01" (0x30 0x31) give "3031".
// The high nibble is taken through unsigned char so that bytes of 0x80 and above are not
// sign-extended. The low nibble survives the mask either way.
std::string HexOf(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (const char c : bytes) {
    hex += kDigits[static_cast<unsigned char>(c) >> 4];
    hex += kDigits[c & 0x0F];
  }
  return hex;
}

}  // namespace

// The ScriptedHost lives for the whole run. The output and the log are read even when the run
// fails, so a failing check can print the log. No logFile is set on the window, so only its
// messages are collected.
TextRun RunTextExport(const Endpoint& source, const std::string& select, const std::string& separator,
                      bool fixed, bool titles, int nullFlag) {
  ScriptedHost host;
  const std::string file = testenv::newTempPath(".sxt");
  const std::string output = testenv::newTempPath(".txt");
  TExpFmt t(file, '1');
  EXPECT_TRUE(t.SetTextExport(source.user, source.password, source.dsn, output, separator, fixed,
                              titles, select, nullFlag));
  ProgressWindow window;
  TXFerData run(&window);
  TextRun result;
  result.ok = run.Run(t);
  result.output = ReadFile(output);
  result.log = ReadFile(TransferLogName(file));
  result.messages = window.texts;
  return result;
}

// Rows 1 to 3 of items with titles. The title "the, label" holds the separator and must be quoted
// like a value. With nullFlag 0, row 2's NULLs are written as empty fields.
void ExpectDelimitedItems(const Endpoint& source) {
  source.CreateItems();
  const TextRun run = RunTextExport(
      source, "SELECT id, label AS \"the, label\", note FROM items WHERE id <= 3 ORDER BY id", ",",
      false, true, 0);
  EXPECT_TRUE(run.ok) << run.log;
  // Every value and title is followed by the separator; values that hold it, a double quote, CR
  // or LF are quoted.
  EXPECT_EQ(run.output,
            "id,\"the, label\",note,\r\n"
            "1,plain,short,\r\n"
            "2,,,\r\n"
            "3,\"a,b \"\"q\"\"\",\"line1\r\nline2\",\r\n");
  EXPECT_NE(run.log.find("; Total number or rows transfered: 3\r\n"), std::string::npos);
  ASSERT_EQ(run.messages.size(), 2u);
  EXPECT_EQ(run.messages[0], "1:Records exported so far: 0");
  // Checked as a prefix only (rfind at position 0), because the message ends with the elapsed
  // time, which changes from run to run.
  EXPECT_EQ(run.messages[1].rfind("2:Successfully exported 3 in ", 0), 0u);
}

// Tab-separated output without titles, and nullFlag 1, so each NULL is written as the word NULL.
// Rows 4 and 5 hold notes of 65529 and 65530 characters, either side of a chunk boundary. Row 6
// holds 200000 characters and row 7 holds 100000 accents.
void ExpectNullOptionAndLongValues(const Endpoint& source) {
  source.CreateItems();
  const TextRun run = RunTextExport(
      source, "SELECT id, label, note FROM items WHERE id IN (2, 4, 5, 6, 7) ORDER BY id", "\t",
      false, false, 1);
  EXPECT_TRUE(run.ok) << run.log;
  const std::string expected = "2\tNULL\tNULL\t\r\n"
                               "4\tNULL\t" + PatternText(65529) + "\t\r\n"
                               "5\tNULL\t" + PatternText(65530) + "\t\r\n"
                               "6\tNULL\t" + PatternText(200000) + "\t\r\n"
                               "7\tNULL\t" + Accents(100000) + "\t\r\n";
  // The sizes are compared first so that a mismatch reports two lengths. The == test inside
  // EXPECT_TRUE avoids printing several hundred KB, showing only the first 200 bytes of the
  // output.
  EXPECT_EQ(run.output.size(), expected.size());
  EXPECT_TRUE(run.output == expected) << run.output.substr(0, 200);
}

// In 2100 rows, those with i % 500 == 7 (7, 507, 1007, 1507 and 2007, five in all) hold a long
// note. On MariaDB this is 1000 accents in a VARCHAR(1000); elsewhere it is 3000 pattern
// characters in a VARCHAR(20) or an unsized VARCHAR. Every other row holds "v" followed by its
// number.
void ExpectLongValuesWholeInTheirRows(const Endpoint& source) {
  constexpr int kRows = 2100;
  const int longChars = source.engine == Engine::Mariadb ? 1000 : 3000;
  const std::string longValue = source.engine == Engine::Mariadb ? source.Accents(longChars) : source.Pattern(longChars);
  const std::string value = "CASE WHEN i % 500 = 7 THEN " + longValue + " ELSE " +
                            source.Pick("'v' || i", "'v' || i", "CONCAT('v', i)") + " END";
  const std::string rows = std::to_string(kRows);
  // Each engine generates the rows its own way. SQLite uses a recursive CTE and PostgreSQL uses
  // generate_series. MariaDB uses a recursive CTE after raising max_recursive_iterations to the
  // row count, and it uses CONCAT because its || is not concatenation by default.
  source.Shell("CREATE TABLE spill (id INTEGER, note " + source.Pick("VARCHAR(20)", "VARCHAR", "VARCHAR(1000)") + ");" +
               source.Pick("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + rows +
                               ") INSERT INTO spill SELECT i, " + value + " FROM n;",
                           "INSERT INTO spill SELECT i, " + value + " FROM generate_series(1, " + rows + ") AS i;",
                           "SET SESSION max_recursive_iterations = " + rows + "; INSERT INTO spill WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                               rows + ") SELECT i, " + value + " FROM n;"));
  const TextRun run = RunTextExport(source, "SELECT id, note FROM spill ORDER BY id", ",", false, false, 0);
  EXPECT_TRUE(run.ok) << run.log;
  // Rebuilt in C++ row by row, so each long value must appear whole in its own row, whichever
  // fetch block carried it.
  std::string expected;
  for (int i = 1; i <= kRows; ++i)
    expected += std::to_string(i) + "," +
                (i % 500 != 7                         ? "v" + std::to_string(i)
                 : source.engine == Engine::Mariadb ? Accents(longChars)
                                                      : PatternText(longChars)) +
                ",\r\n";
  EXPECT_EQ(run.output.size(), expected.size());
  EXPECT_TRUE(run.output == expected);
}

// Debug mode and the debug log are switched on only around the run, so the truncation warning
// lands in debug.log. They are switched off afterwards so that later runs write nothing there.
void ExpectFixedLengthItems(const Endpoint& source) {
  source.CreateItems();
  DebugMode = true;
  OpenDebugLog();
  const TextRun run = RunTextExport(
      source, "SELECT id, label, note FROM items WHERE id IN (1, 3, 6) ORDER BY id", "|", true,
      true, 0);
  CloseDebugLog();
  DebugMode = false;
  EXPECT_TRUE(run.ok) << run.log;
  // label is 20 wide; note's display size is above 255, so it is cut at 255 characters; CR LF
  // inside a value are written as blanks, so every row is one line.
  const std::size_t idWidth = run.output.find('|');
  ASSERT_NE(idWidth, std::string::npos);
  auto line = [&](const std::string& id, const std::string& label, const std::string& note) {
    return PadRight(id, int(idWidth), ' ') + "|" + PadRight(label, 20, ' ') + "|" +
           PadRight(note, 255, ' ') + "|\r\n";
  };
  // In fixed mode row 3's label is not quoted even though it holds a comma and quotes. Its note's
  // CR and LF each become a blank, giving "line1  line2".
  EXPECT_EQ(run.output, line("id", "label", "note") + line("1", "plain", "short") +
                            line("3", "a,b \"q\"", "line1  line2") +
                            line("6", "", PatternText(300)));
  EXPECT_NE(ReadFile("debug.log").find("Data in some of the field was truncate as the length was "
                                       "greater then 255 character."),
            std::string::npos);
}

// Row 1 has 4 and 3 bytes, including a NUL, and row 2 has a single NUL and 1000 zero bytes (2000
// hex digits). Row 3 has empty bytes and row 4 has NULLs. Row 5 has 100000 pattern bytes, which
// become a literal of 200000 hex digits.
void ExpectBytesAsHexLiterals(const Endpoint& source) {
  const std::string zeros(2000, '0');
  source.Shell("CREATE TABLE bytes (id INTEGER, short " + source.Pick("VARBINARY(4)", "BYTEA", "VARBINARY(4)") +
               ", data " + source.Type("blob") + ");" +
               "INSERT INTO bytes VALUES (1, " + source.BytesLiteral("01020304") + ", " +
               source.BytesLiteral("00FF00") + ");" +
               "INSERT INTO bytes VALUES (2, " + source.BytesLiteral("00") + ", " + source.BytesLiteral(zeros) + ");" +
               "INSERT INTO bytes VALUES (3, " + source.BytesLiteral("") + ", " + source.BytesLiteral("") + ");" +
               "INSERT INTO bytes VALUES (4, NULL, NULL);" +
               "INSERT INTO bytes VALUES (5, NULL, " + source.PatternBytes(100000) + ");");
  const std::string pattern = "X'" + HexOf(PatternText(100000)) + "'";
  const std::string select = "SELECT id, short, data FROM bytes ORDER BY id";

  // nullFlag 1 tells NULL (written as NULL) apart from empty bytes (written as X'').
  const TextRun delimited = RunTextExport(source, select, ",", false, false, 1);
  EXPECT_TRUE(delimited.ok) << delimited.log;
  const std::string expected = "1,X'01020304',X'00FF00',\r\n"
                               "2,X'00',X'" + zeros + "',\r\n"
                               "3,X'',X'',\r\n"
                               "4,NULL,NULL,\r\n"
                               "5,NULL," + pattern + ",\r\n";
  EXPECT_EQ(delimited.output.size(), expected.size());
  EXPECT_TRUE(delimited.output == expected) << delimited.output.substr(0, 300);

  // A column of at most 4 bytes is as wide as its literal; one of any length as the widest column.
  const int shortWidth = source.engine == Engine::Postgres ? 255 : 11;
  const TextRun fixed = RunTextExport(source, select, "|", true, true, 1);
  EXPECT_TRUE(fixed.ok) << fixed.log;
  const std::size_t idWidth = fixed.output.find('|');
  ASSERT_NE(idWidth, std::string::npos);
  auto line = [&](const std::string& id, const std::string& shortBytes, const std::string& data) {
    return PadRight(id, int(idWidth), ' ') + "|" + PadRight(shortBytes, shortWidth, ' ') + "|" +
           PadRight(data, 255, ' ') + "|\r\n";
  };
  EXPECT_EQ(fixed.output, line("id", "short", "data") + line("1", "X'01020304'", "X'00FF00'") +
                              line("2", "X'00'", "X'" + zeros) + line("3", "X''", "X''") +
                              line("4", "NULL", "NULL") + line("5", "NULL", pattern));
}

// The output size is 9 rows of 4 bytes for 1 to 9, plus 90 rows of 5 bytes for 10 to 99, plus 151
// rows of 6 bytes for 100 to 250. That is 36 + 450 + 906 = 1392 bytes. Progress messages come at
// 0, 100 and 200, and the 250th row is reported only by the success message.
void ExpectProgressEveryHundredRows(const Endpoint& source, const std::string& rowsSelect) {
  const TextRun run = RunTextExport(source, rowsSelect, ";", false, false, 0);
  EXPECT_TRUE(run.ok) << run.log;
  EXPECT_EQ(run.output.size(), 9 * 4 + 90 * 5 + 151 * 6u);  // "n;" CR LF per row
  ASSERT_EQ(run.messages.size(), 4u);
  EXPECT_EQ(run.messages[0], "1:Records exported so far: 0");
  EXPECT_EQ(run.messages[1], "1:Records exported so far: 100");
  EXPECT_EQ(run.messages[2], "1:Records exported so far: 200");
  EXPECT_EQ(run.messages[3].rfind("2:Successfully exported 250 in ", 0), 0u);
}

}  // namespace exporttest
