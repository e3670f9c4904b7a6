#pragma once
// Pieces of statement execution shared by the synchronous operations, the batch output and the
// query thread: column descriptions, value texts and the row-count lines.
#include <sql.h>
#include <sqlext.h>

#include <string>
#include <string_view>

// A statement text as the narrow ODBC calls take it.
inline SQLCHAR* SqlText(const std::string& text) {
  return reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str()));
}

// One result column as the text and grid writers see it.
struct TResultColumn {
  std::string Name;      // SQL_DESC_NAME, at most 49 bytes
  SQLLEN DisplaySize = 0;  // SQL_DESC_DISPLAY_SIZE
  SQLLEN Type = 0;       // SQL_DESC_TYPE
  int Width = 0;         // the text width a writer gives it (ResultColumnWidth)
};

// Reads the name (a 50-byte buffer), the display size and the type of `column` (from 1) of a
// result of DBMS `dbmsName`; a display size that is no measure of the values (DriverKnowsDisplaySize)
// is read as none (0).
TResultColumn DescribeResultColumn(SQLHSTMT statement, SQLUSMALLINT column, const std::string& dbmsName);

// The text width of a column: its display size (`cap` when the driver gives none), at most `cap`,
// but at least its name's length.
int ResultColumnWidth(const TResultColumn& column, SQLLEN cap);

// The grid column width in pixels: 10 times the greater of name length and display size (at most
// 512), kept between 5 and 35 characters.
int ResultColumnPixels(const TResultColumn& column);

// The buffer a column's values are read into when a writer shows at most `column.Width`
// characters of them: room for that many characters of UTF-8 (numbers, dates and times, never
// cut, get at least 256 bytes), at most `capBytes`. A driver fills the whole buffer of every value it reads, so a
// buffer no larger than what is shown keeps large results fast.
SQLLEN ShownValueBytes(const TResultColumn& column, SQLLEN capBytes);

// The text rule of the batch output and of the result text, one rule for both: a column at
// most 512 characters wide, values read into at most 512 bytes (cut at 511; numbers and NULL are
// written whole). Sets `column.Width` and returns the value buffer's bytes.
SQLLEN FitTextColumn(TResultColumn& column);

// Whether values of this SQL type are right-aligned when numbers are.
bool IsNumericSqlType(SQLLEN type);

// The characters of the widest text a value of `column`'s type has (ODBC's display sizes; times
// to 838 hours, signed, with 6 fraction digits), 0 for a type of no such bound. Drivers give some
// display sizes too small for a sign or fraction digits; a SQLite integer column of any declared
// size keeps 64-bit integers.
SQLLEN WidestTypeText(SQLHSTMT statement, SQLUSMALLINT column, const std::string& dbmsName);

// Whether values of this SQL type are dates, times or timestamps.
bool IsDateTimeSqlType(SQLLEN type);

// The note that a column's doubles are written as the driver gives them, with 15 significant
// digits, the SQLite driver's only form of them (its largest round beyond any double); empty
// for any other column.
std::string RoundedDoublesNote(const std::string& dbmsName, const TResultColumn& column);

// Whether values of this SQL type are bytes (BINARY, VARBINARY, LONGVARBINARY).
bool IsBinarySqlType(SQLLEN type);

// Bytes as a hexadecimal literal, X'00FF10': every byte kept and the text pure ASCII.
std::string HexLiteral(std::string_view bytes);
// The characters of the hexadecimal literal of `bytes` bytes.
inline SQLLEN HexLiteralSize(SQLLEN bytes) { return 2 * bytes + 3; }
// The bytes to read of a binary value whose literal is shown in at most `characters`: one more
// than fit, so that a longer value's literal shows cut rather than whole.
constexpr SQLLEN HexLiteralBytesShown(SQLLEN characters) { return (characters - 3) / 2 + 1; }
// The display size of a binary column's hexadecimal literals; one as long as any value when the
// driver does not know the column's length in bytes (PostgreSQL's bytea).
SQLLEN HexLiteralDisplaySize(SQLHSTMT statement, SQLUSMALLINT column);
// Whether the DBMS's driver gives a binary column's values as text in a form of its own, which
// is read as it stands: the SQLite driver gives bytes as the hexadecimal literal every other
// driver's bytes are written as, and text kept in such a column as it is.
inline bool GivesBytesAsLiterals(const std::string& dbmsName) { return dbmsName == "SQLite"; }

// Whether a binary column of this SQL type is read as bytes and written as its literal: every
// driver's but one that gives the literal as its text already.
inline bool ReadsAsBytes(SQLLEN type, const std::string& dbmsName) {
  return IsBinarySqlType(type) && !GivesBytesAsLiterals(dbmsName);
}

// Whether `column` (number `number` of `statement`, whose DBMS is `dbmsName`) is read as bytes
// and shown as its hexadecimal literal (ReadsAsBytes), the one rule of every view of a result;
// such a column's display size becomes that of its literals.
bool ShowsBytesAsLiteral(TResultColumn& column, SQLHSTMT statement, SQLUSMALLINT number,
                         const std::string& dbmsName);
// A binary value as a view of at most `characters` shows it: its hexadecimal literal, cut there
// (a cut literal has no closing quote). Reads only the bytes that can show.
std::string ShownHexLiteral(std::string_view bytes, SQLLEN characters);

// Whether the DBMS's driver reads a double as its text with 15 significant digits (SQLite's, in
// every form it has).
inline bool RoundsDoubles(const std::string& dbmsName) { return dbmsName == "SQLite"; }

// Whether the DBMS keeps any 64-bit integer in an integer column, whatever its declared size (SQLite).
inline bool KeepsAnyIntegerInIntegerColumns(const std::string& dbmsName) { return dbmsName == "SQLite"; }

// Whether the DBMS's driver names a result column only from its last dot ("a b.c" as "c"; SQLite's).
inline bool NamesColumnsFromLastDot(const std::string& dbmsName) { return dbmsName == "SQLite"; }

// Whether values of this SQL type are approximate numbers (FLOAT, REAL, DOUBLE).
inline bool IsApproximateSqlType(SQLLEN type) { return type == SQL_FLOAT || type == SQL_REAL || type == SQL_DOUBLE; }

// Whether the DBMS's driver reports a column of an exact type (`typeName`) as approximate: the
// SQLite driver reports NUMERIC as DOUBLE and reads the double from its text of 15 digits, while
// the integer or text such a column keeps is whole only in that text.
bool ReportsExactAsApproximate(const std::string& dbmsName, SQLLEN type, std::string_view typeName);

// The text that a zero-filled buffer holds after a read with indicator `indicator`: NULL gives an
// empty text; a cut value loses a partial character at its end.
std::string BufferText(const char* buffer, SQLLEN bufferSize, SQLLEN indicator);

// Appends the column's name padded to its width and a blank to `heading`, its width of "-" and a
// blank to `rule`.
void AppendHeading(std::string& heading, std::string& rule, const TResultColumn& column);

// Appends a value and a blank to a result line: an empty value (NULL included) is written
// "NULL"; numbers, dates, times and "NULL" are never cut (a driver's display size of a time may
// leave out its fraction digits), so a wider one moves the rest of the line right;
// numbers are right-aligned when `alignNumbers`; any other value is padded and cut to the width.
void AppendColumnText(std::string& line, std::string_view text, const TResultColumn& column,
                      bool alignNumbers);

// "N Row(s) affected "
std::string RowsAffectedText(SQLLEN count);

inline constexpr const char* kNoDataText =
    "This command did not return data, and it did not return any rows";
