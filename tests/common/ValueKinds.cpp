/*
 * Builds a catalogue of column kinds for SQLite, PostgreSQL and MariaDB, and round-trips their
 * values through ODBC. Each kind has a SQL type, one literal per row, and the text that row should
 * read back as. KindsOf assembles all kinds, CommonKindsOf keeps the shared ones, and ColumnsOn
 * maps kinds onto one server's own. CreateValueKinds inserts one row per literal index.
 * ForEachRowAsText reads each column through TextExpression and normalises it with InForm.
 * Differences compares the result with ExpectedText.
 */
#include "ValueKinds.h"

#include <sqlext.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace valuekinds {

namespace {

// LongText reaches this count with 25000 units of four characters each.
constexpr std::size_t kLongTextCharacters = 100000;
// 1 << 20 is 1048576 bytes.
constexpr std::size_t kLongBinaryBytes = 1 << 20;
// Values up to 60 characters are shown whole in a difference; longer ones are shown by their
// length and their first 40 characters.
constexpr std::size_t kShownCharacters = 60;

// The server's picks out of one for each.
std::string Pick(Server server, const char* sqlite, const char* postgres, const char* mariadb) {
  // Any server that is neither Sqlite nor Postgres takes the MariaDB choice.
  return server == Server::Sqlite ? sqlite : server == Server::Postgres ? postgres : mariadb;
}

// A string literal; MariaDB reads a backslash as an escape.
std::string StringLiteral(Server server, const std::string& text) {
  std::string literal = "'";
  for (const char c : text) {
    // A quote, and on MariaDB also a backslash, is written twice: it's becomes 'it''s'.
    if (c == '\'' || (c == '\\' && server == Server::Mariadb)) literal += c;
    literal += c;
  }
  return literal + "'";
}

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (const unsigned char c : bytes) {
    // The high nibble comes first, in upper case: byte 0xFF gives "FF" and byte 0x0A gives "0A".
    // InForm upper-cases binary text read back so that it compares equal.
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  return hex;
}

std::string BinaryLiteral(Server server, const std::string& bytes) {
  // PostgreSQL gets a bytea string with a \x prefix; the other servers get an x'..' literal. Empty
  // bytes give '\x'::bytea or x''.
  return server == Server::Postgres ? "'\\x" + Hex(bytes) + "'::bytea" : "x'" + Hex(bytes) + "'";
}

// A date or time literal: SQLite keeps the text as it is given.
std::string Typed(Server server, const char* keyword, const std::string& text) {
  // On the other servers the keyword prefixes the quoted text, e.g. DATE '2024-02-29'.
  return server == Server::Sqlite ? StringLiteral(server, text) : std::string(keyword) + " '" + text + "'";
}

// Every byte value in turn, NUL included.
std::string LongBinary() {
  std::string bytes(kLongBinaryBytes, '\0');
  // 7 is odd, so 7*i mod 256 takes all 256 values once in each run of 256 bytes: 0, 7, 14 and so
  // on.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7 % 256);
  return bytes;
}

// 1-, 2-, 3- and 4-byte UTF-8 characters, `kLongTextCharacters` in all.
std::string LongText() {
  const std::string unit = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
  std::string text;
  // A unit is four characters of 1, 2, 3 and 4 bytes. So 25000 units give 100000 characters in
  // 250000 bytes.
  for (std::size_t i = 0; i < kLongTextCharacters / 4; ++i) text += unit;
  return text;
}

// A kind only one server has, or with values only its range holds.
Kind Own(Kind kind, const char* counterpart) {
  // With common false, CommonKindsOf drops the kind. ColumnsOn falls back to the counterpart's
  // column on a server that lacks this kind.
  kind.common = false;
  kind.counterpart = counterpart;
  return kind;
}

// A kind whose values read back as the literal's own text.
Kind Plain(const std::string& column, const std::string& type, Form form,
           const std::vector<std::string>& values) {
  // Literals and texts get the same strings. A caller whose values read back differently replaces
  // texts afterwards, as KindsOf does for flag and DatesAndTimes does for dbl_neg_zero.
  Kind kind{.column = column, .type = type, .form = form};
  for (const std::string& value : values) {
    kind.literals.push_back(value);
    kind.texts.push_back(value);
  }
  // Every builder ends a kind with this NULL row, which is expected to read back as no value.
  kind.literals.push_back("NULL");
  kind.texts.push_back(std::nullopt);
  return kind;
}

// A kind of dates or times: `keyword` makes the literals on the servers that type them.
Kind Temporal(Server server, const std::string& column, const std::string& type, Form form,
              const char* keyword, const std::vector<std::string>& values, const std::vector<std::string>& texts) {
  Kind kind{.column = column, .type = type, .form = form};
  // texts must have at least as many entries as values, and index i in each describes the same
  // row.
  for (std::size_t i = 0; i < values.size(); ++i) {
    kind.literals.push_back(Typed(server, keyword, values[i]));
    kind.texts.push_back(texts[i]);
  }
  kind.literals.push_back("NULL");
  kind.texts.push_back(std::nullopt);
  return kind;
}

Kind Strings(Server server, const std::string& column, const std::string& type, Form form,
             const std::vector<std::string>& values) {
  Kind kind{.column = column, .type = type, .form = form};
  for (const std::string& value : values) {
    // Binary values go in as hex literals and are expected back as upper-case hex: the bytes 00 FF
    // 00 give "00FF00". Text is quoted and expected unchanged.
    kind.literals.push_back(form == Form::Binary ? BinaryLiteral(server, value) : StringLiteral(server, value));
    kind.texts.push_back(form == Form::Binary ? Hex(value) : value);
  }
  kind.literals.push_back("NULL");
  kind.texts.push_back(std::nullopt);
  return kind;
}

Kind Doubles(Server server) {
  Kind kind{.column = "dbl", .type = Pick(server, "DOUBLE", "double precision", "DOUBLE"), .form = Form::Double};
  const std::pair<const char*, const char*> values[] = {
      {"1.7976931348623157e308", "1.7976931348623157e+308"},
      {"-1.7976931348623157e308", "-1.7976931348623157e+308"},
      {"2.2250738585072014e-308", "2.2250738585072014e-308"},  // the smallest normal double
      {"4.9406564584124654e-324", "4.9406564584124654e-324"},  // the smallest subnormal one
      {"0.1", "0.10000000000000001"},
      {"-1.5", "-1.5"},
  };
  for (const auto& [literal, text] : values) {
    // PostgreSQL reads a plain literal as an exact number first.
    kind.literals.push_back(server == Server::Postgres ? std::string("CAST('") + literal + "' AS double precision)"
                                                       : std::string(literal));
    // Texts are in InForm's %.17g spelling: 0.1 reads back as 0.10000000000000001, and the largest
    // double gains a + in its exponent.
    kind.texts.push_back(text);
  }
  kind.literals.push_back("NULL");
  kind.texts.push_back(std::nullopt);
  return kind;
}

// SQLite keeps a NUMERIC as an integer or a double: its values are what those hold exactly.
std::vector<Kind> ExactNumbers(Server server) {
  // The NUMERIC(38,0) values stop at plus or minus 9223372036854775807, the largest signed 64-bit
  // integer.
  if (server == Server::Sqlite)
    return {Plain("num", "NUMERIC(38,10)", Form::Decimal, {"1234.5", "-0.25", "0"}),
            Plain("num0", "NUMERIC(38,0)", Form::Decimal, {"9223372036854775807", "-9223372036854775807"})};
  // The SQLite entry is never used here, because SQLite returned above.
  const std::string type = Pick(server, "", "numeric", "DECIMAL");
  // The values fill all 28 integer and 10 fraction digits of (38,10), and all 38 digits of (38,0).
  return {Plain("num", type + "(38,10)", Form::Decimal,
                {"9999999999999999999999999999.9999999999", "-9999999999999999999999999999.9999999999",
                 "0.0000000001", "0"}),
          Plain("num0", type + "(38,0)", Form::Decimal,
                {"99999999999999999999999999999999999999", "-99999999999999999999999999999999999999"})};
}

std::vector<Kind> Integers(Server server) {
  // Each common integer kind holds its type's extremes: -32768 to 32767, -2^31 to 2^31-1, and
  // -2^63 to 2^63-1.
  std::vector<Kind> kinds = {
      Plain("i16", "SMALLINT", Form::Integer, {"-32768", "32767", "0"}),
      Plain("i32", "INTEGER", Form::Integer, {"-2147483648", "2147483647"}),
      Plain("i64", "BIGINT", Form::Integer, {"-9223372036854775808", "9223372036854775807"}),
  };
  if (server == Server::Mariadb) {
    // Each counterpart is the narrowest common kind that holds the largest value.
    kinds.push_back(Own(Plain("u8", "TINYINT UNSIGNED", Form::Integer, {"0", "255"}), "i16"));
    kinds.push_back(Own(Plain("u16", "SMALLINT UNSIGNED", Form::Integer, {"0", "65535"}), "i32"));
    kinds.push_back(Own(Plain("u24", "MEDIUMINT UNSIGNED", Form::Integer, {"0", "16777215"}), "i32"));
    // 4294967295 is above 2147483647, so u32 falls back to i64 rather than i32.
    kinds.push_back(Own(Plain("u32", "INT UNSIGNED", Form::Integer, {"0", "4294967295"}), "i64"));
    kinds.push_back(Own(Plain("u64", "BIGINT UNSIGNED", Form::Integer, {"0", "18446744073709551615"}), "i64"));
  }
  return kinds;
}

std::vector<Kind> DatesAndTimes(Server server) {
  const std::vector<std::string> days = {"0001-01-01", "1000-01-01", "9999-12-31", "2024-02-29"};
  // The times reach both ends of a day at microsecond precision and include a single fraction
  // digit, which InForm leaves as .5.
  const std::vector<std::string> times = {"00:00:00", "23:59:59.999999", "00:00:00.000001", "12:34:56.5"};
  const std::vector<std::string> stamps = {"0001-01-01 00:00:00", "1000-01-01 00:00:00.000001",
                                           "9999-12-31 23:59:59.999999", "2024-02-29 13:45:10.234567"};
  std::vector<Kind> kinds = {
      Temporal(server, "day", Pick(server, "DATE", "date", "DATE"), Form::Date, "DATE", days, days),
      Temporal(server, "tm", Pick(server, "TIME", "time(6) without time zone", "TIME(6)"), Form::Time, "TIME",
               times, times),
      Temporal(server, "ts", Pick(server, "TIMESTAMP", "timestamp(6) without time zone", "DATETIME(6)"),
               Form::Timestamp, "TIMESTAMP", stamps, stamps),
  };
  if (server == Server::Postgres) {
    // These are the ends of PostgreSQL's date range (4713 BC to 5874897) and timestamp range (4713
    // BC to 294276).
    const std::vector<std::string> farDays = {"4713-01-01 BC", "5874897-12-31"};
    const std::vector<std::string> farStamps = {"4713-01-01 00:00:00 BC", "294276-12-31 23:59:59.999999"};
    kinds.push_back(Own(Temporal(server, "day_far", "date", Form::Date, "DATE", farDays, farDays), "day"));
    kinds.push_back(Own(Temporal(server, "ts_far", "timestamp(6) without time zone", Form::Timestamp, "TIMESTAMP",
                                 farStamps, farStamps), "ts"));
    // PostgreSQL accepts 24:00:00 as a time; the common tm kind does not hold it.
    kinds.push_back(Own(Temporal(server, "tm_far", "time(6) without time zone", Form::Time, "TIME", {"24:00:00"},
                                 {"24:00:00"}), "tm"));
    // MariaDB and SQLite keep -0 as 0.
    kinds.push_back(Own(Plain("dbl_neg_zero", "double precision", Form::Double, {"CAST('-0' AS double precision)"}), "dbl"));
    // Plain would expect the CAST expression's own text, so the expected text is replaced with -0.
    kinds.back().texts.front() = "-0";
  }
  if (server == Server::Mariadb) {
    // A MariaDB TIME spans -838:59:59.999999 to 838:59:59.999999, so negative and over-24-hour
    // values are MariaDB's own.
    const std::vector<std::string> farTimes = {"-12:00:00", "838:59:59.999999", "-838:59:59.999999"};
    kinds.push_back(Own(Temporal(server, "tm_far", "TIME(6)", Form::Time, "TIME", farTimes, farTimes), "tm"));
  }
  return kinds;
}

std::vector<Kind> Texts(Server server) {
  // With its NULL row, txt has 11 rows, more than any other kind. RowCount therefore gives 11 for
  // a table that includes it.
  const std::vector<std::string> texts = {
      "", "4-byte \xF0\x9F\x98\x80\xF0\x9D\x84\x9E", "tab\there", "cr\rlf\ncrlf\r\n",
      "  leading and trailing  ", "it's \"quoted\"", "back\\slash \\\\ \\n", "::DATA", "#name#",
      LongText()};
  // Long columns last: a transfer reads them after the others.
  return {Strings(server, "vc", Pick(server, "VARCHAR(20)", "character varying(20)", "VARCHAR(20)"), Form::Text,
                  {"plain", "  both sides  ", ""}),
          Strings(server, "a b.c\"d'\xC3\xA9", Pick(server, "VARCHAR(10)", "character varying(10)", "VARCHAR(10)"),
                  Form::Text, {"odd name"}),
          Strings(server, "txt", Pick(server, "TEXT", "text", "LONGTEXT"), Form::Text, texts)};
}

Kind Binaries(Server server) {
  // The values cover empty bytes, NULs at both ends, all NULs and the 1 MiB run. No value may be
  // cut short at a NUL.
  return Strings(server, "bin", Pick(server, "BLOB", "bytea", "LONGBLOB"), Form::Binary,
                 {std::string(), std::string("\0\xFF\0", 3), std::string(3, '\0'), LongBinary()});
}

std::size_t RowCount(const std::vector<Kind>& kinds) {
  std::size_t rows = 0;
  // Kinds have different lengths, so the table gets as many rows as the longest kind. Shorter
  // kinds are NULL in the rest.
  for (const Kind& kind : kinds) rows = std::max(rows, kind.literals.size());
  return rows;
}

std::string Diagnostics(SQLSMALLINT handleType, SQLHANDLE handle) {
  std::string text;
  // Records are numbered from 1. The loop ends at the first record SQLGetDiagRec cannot return,
  // which is SQL_NO_DATA after the last one.
  for (SQLSMALLINT record = 1;; ++record) {
    SQLCHAR state[6] = {}, message[1024] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetDiagRec(handleType, handle, record, state, &native, message, sizeof message, &length)))
      return text;
    // Each record becomes one line: the five-character state, a space, then the message.
    text += std::string(reinterpret_cast<char*>(state)) + " " + reinterpret_cast<char*>(message) + "\n";
  }
}

// Runs `sql`; why it failed, or empty.
std::string Execute(SQLHSTMT statement, const std::string& sql) {
  const SQLRETURN rc = SQLExecDirect(statement, (SQLCHAR*)sql.c_str(), SQLINTEGER(sql.size()));
  // The cursor is closed so that the same handle can run the next statement.
  SQLFreeStmt(statement, SQL_CLOSE);
  // SQL_NO_DATA counts as success, because a statement that affects no rows can return it.
  if (SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA) return {};
  return Diagnostics(SQL_HANDLE_STMT, statement) + "in: " + sql.substr(0, 300);
}

// Value `column` of the current row, whole, as character data, read in pieces of `chunk`'s size.
bool ReadText(SQLHSTMT statement, SQLUSMALLINT column, std::vector<char>& chunk, Text& value) {
  std::string text;
  for (;;) {
    SQLLEN indicator = 0;
    // Each call returns the next piece of the value. SQL_SUCCESS_WITH_INFO means more remains,
    // SQL_SUCCESS means this piece was the last, and SQL_NO_DATA means everything was read
    // already. An empty string returns SQL_SUCCESS with indicator 0, giving "".
    const SQLRETURN rc = SQLGetData(statement, column, SQL_C_CHAR, chunk.data(), SQLLEN(chunk.size()), &indicator);
    if (rc == SQL_NO_DATA) break;
    if (!SQL_SUCCEEDED(rc)) return false;
    if (indicator == SQL_NULL_DATA) {
      value = std::nullopt;
      return true;
    }
    // One byte of the chunk holds the NUL terminator, so a full 65536-byte chunk yields 65535
    // bytes of text. The indicator gives the remaining length, which may be larger than that or
    // SQL_NO_TOTAL.
    const SQLLEN room = SQLLEN(chunk.size()) - 1;
    text.append(chunk.data(), std::size_t(indicator == SQL_NO_TOTAL || indicator > room ? room : indicator));
    if (rc == SQL_SUCCESS) break;
  }
  value = text;
  return true;
}

// Trailing zeros of the fraction that follows the first point, and the point when none is left.
std::string WithoutTrailingFractionZeros(std::string text) {
  // 12:34:56.500000 becomes 12:34:56.5, 1.000 becomes 1, and text with no point, such as
  // 2024-02-29, stays as it is. Only the digit run right after the point is trimmed.
  const std::size_t point = text.find('.');
  if (point == std::string::npos) return text;
  std::size_t end = point + 1;
  while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
  std::size_t cut = end;
  while (cut > point + 1 && text[cut - 1] == '0') --cut;
  // When the whole fraction was zeros, the point goes too: 00:00:00.000000 becomes 00:00:00.
  if (cut == point + 1) cut = point;
  return text.erase(cut, end - cut);
}

std::string Shown(const Text& value) {
  if (!value) return "NULL";
  if (value->size() <= kShownCharacters) return "\"" + *value + "\"";
  // The length is counted in bytes, so a UTF-8 text's count and its 40-byte start can differ from
  // its character count.
  return std::to_string(value->size()) + " characters starting \"" + value->substr(0, 40) + "\"";
}

}  // namespace

std::vector<Kind> KindsOf(Server server) {
  std::vector<Kind> kinds = Integers(server);
  kinds.push_back(Doubles(server));
  // The order here fixes the table's column order, and ColumnList, ExpectedText and the SELECT all
  // follow it.
  for (Kind& kind : ExactNumbers(server)) kinds.push_back(kind);
  for (Kind& kind : DatesAndTimes(server)) kinds.push_back(kind);
  kinds.push_back(Plain("flag", Pick(server, "BOOLEAN", "boolean", "BOOLEAN"), Form::Boolean, {"TRUE", "FALSE"}));
  // Booleans read back as 1 and 0 through TextExpression and InForm. The third entry is the NULL
  // row.
  kinds.back().texts = {"1", "0", std::nullopt};
  for (Kind& kind : Texts(server)) kinds.push_back(kind);
  kinds.push_back(Binaries(server));
  return kinds;
}

std::vector<Kind> CommonKindsOf(Server server) {
  std::vector<Kind> kinds = KindsOf(server);
  // This drops every kind built through Own and keeps those all servers share.
  kinds.erase(std::remove_if(kinds.begin(), kinds.end(), [](const Kind& kind) { return !kind.common; }),
              kinds.end());
  return kinds;
}

// Each kind becomes the server's own kind with the same column name, else the kind named by its
// counterpart, else itself, and it keeps the caller's name. For example, PostgreSQL's day_far on
// MariaDB becomes MariaDB's day kind named day_far.
std::vector<Kind> ColumnsOn(Server server, const std::vector<Kind>& kinds) {
  const std::vector<Kind> own = KindsOf(server);
  std::vector<Kind> columns;
  for (const Kind& kind : kinds) {
    auto named = [&](const std::string& column) {
      return std::find_if(own.begin(), own.end(), [&](const Kind& k) { return k.column == column; });
    };
    auto found = named(kind.column);
    if (found == own.end()) found = named(kind.counterpart);
    columns.push_back(found == own.end() ? kind : *found);
    columns.back().column = kind.column;
  }
  return columns;
}

std::string Quoted(Server server, const std::string& name) {
  // Identifiers get backticks on MariaDB and double quotes elsewhere, with any embedded quote mark
  // doubled.
  const char quote = server == Server::Mariadb ? '`' : '"';
  std::string quoted(1, quote);
  for (const char c : name) {
    if (c == quote) quoted += c;
    quoted += c;
  }
  return quoted + quote;
}

std::string ColumnList(Server server, const std::vector<Kind>& kinds) {
  // id comes first, matching the leading id value in each INSERT row.
  std::string list = "id";
  for (const Kind& kind : kinds) list += ", " + Quoted(server, kind.column);
  return list;
}

std::string TextExpression(Server server, Form form, const std::string& column) {
  // MariaDB casts to CHAR; the other servers cast to TEXT.
  const std::string text = server == Server::Mariadb ? "CHAR" : "TEXT";
  switch (form) {
    case Form::Double:
      // SQLite's own text has 15 digits, and its 17 are not always the nearest ones: 20 digits
      // come close enough that the nearest double is the one stored.
      if (server == Server::Sqlite) return "CASE WHEN " + column + " IS NULL THEN NULL ELSE printf('%!.20g', " + column + ") END";
      break;
    case Form::Boolean:
      // A boolean is cast to an integer first so that every server reads back 1 or 0.
      if (server == Server::Postgres) return "CAST(CAST(" + column + " AS INTEGER) AS TEXT)";
      if (server == Server::Mariadb) return "CAST(" + column + " + 0 AS CHAR)";
      break;
    case Form::Binary:
      if (server == Server::Postgres) return "upper(encode(" + column + ", 'hex'))";
      // PostgreSQL's hex is lower case, so upper matches Hex's digits. The CASE keeps NULL as
      // NULL, because SQLite's hex(NULL) gives an empty string.
      return "CASE WHEN " + column + " IS NULL THEN NULL ELSE hex(" + column + ") END";
    case Form::Text:
      // A PostgreSQL cast to text is not always the type's output (an inet's netmask).
      if (server == Server::Postgres) return "CASE WHEN " + column + " IS NULL THEN NULL ELSE format('%s', " + column + ") END";
      break;
    case Form::Single:
      if (server == Server::Sqlite) return "CASE WHEN " + column + " IS NULL THEN NULL ELSE printf('%!.20g', " + column + ") END";
      // MariaDB's text of a FLOAT has 6 digits.
      if (server == Server::Mariadb) return "CAST(CAST(" + column + " AS DOUBLE) AS CHAR)";
      break;
    case Form::Bits:
      // A MariaDB BIT is bytes; a text column holds the digits already.
      if (server == Server::Mariadb) return "IF(CHARSET(" + column + ") = 'binary', BIN(" + column + "), " + column + ")";
      break;
    default: break;
  }
  return "CAST(" + column + " AS " + text + ")";
}

Text InForm(Form form, Text text) {
  // Values read back are rewritten into one spelling per form, so equal values from different
  // servers compare equal. NULL passes through unchanged.
  if (!text) return text;
  std::string& value = *text;
  switch (form) {
    case Form::Double: {
      char* end = nullptr;
      const double number = std::strtod(value.c_str(), &end);
      // Text that is not wholly a number is returned unchanged.
      if (end == value.c_str() || *end != '\0') return text;
      char shown[40];
      // 17 significant digits give each double a text that reads back as that same double: 0.1
      // gives 0.10000000000000001.
      std::snprintf(shown, sizeof shown, "%.17g", number);
      return std::string(shown);
    }
    case Form::Single: {
      char* end = nullptr;
      const float number = std::strtof(value.c_str(), &end);
      if (end == value.c_str() || *end != '\0') return text;
      char shown[40];
      // 9 digits do the same for a float, which is widened to a double only for printing.
      std::snprintf(shown, sizeof shown, "%.9g", double(number));
      return std::string(shown);
    }
    case Form::Integer: {
      // A year's text has four digits.
      const bool negative = !value.empty() && value[0] == '-';
      // Leading zeros go and the sign stays: -0042 gives -42, and 0000 or -0 gives 0.
      const std::size_t first = value.find_first_not_of('0', negative ? 1 : 0);
      if (first == std::string::npos) return std::string("0");
      return (negative ? "-" : "") + value.substr(first);
    }
    case Form::Decimal:
      value = WithoutTrailingFractionZeros(value);
      // -0.000 trims to -0, which becomes 0.
      return value == "-0" ? "0" : value;
    case Form::Time:
    case Form::Timestamp: return WithoutTrailingFractionZeros(value);
    case Form::Boolean:
      // These are PostgreSQL's and the spelled-out boolean texts. Digits already given by
      // TextExpression fall through unchanged.
      if (value == "t" || value == "true") return "1";
      if (value == "f" || value == "false") return "0";
      return text;
    case Form::Binary:
      // Upper-casing lets hex read back in lower case match Hex's digits.
      std::transform(value.begin(), value.end(), value.begin(), [](unsigned char c) { return char(std::toupper(c)); });
      return text;
    case Form::Bits: {
      const std::size_t first = value.find_first_not_of('0');
      // 0101 gives 101, 000 gives 0, and an empty value stays empty.
      return first == std::string::npos ? std::string(value.empty() ? "" : "0") : value.substr(first);
    }
    default: return text;
  }
}

// The result keeps the order of kinds, not the order of columns, and a name that no kind has is
// ignored.
std::vector<Kind> KindsNamed(const std::vector<Kind>& kinds, const std::vector<std::string>& columns) {
  std::vector<Kind> named;
  for (const Kind& kind : kinds)
    if (std::find(columns.begin(), columns.end(), kind.column) != columns.end()) named.push_back(kind);
  return named;
}

std::string CreateValueKindsTable(SQLHDBC dbc, Server server, const std::vector<Kind>& kinds,
                                  const std::string& table) {
  SQLHSTMT statement = SQL_NULL_HSTMT;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &statement))) return "no statement handle";
  // Each table starts with an INTEGER id column ahead of the kinds' columns.
  std::string create = "CREATE TABLE " + Quoted(server, table) + " (id INTEGER";
  for (const Kind& kind : kinds) create += ", " + Quoted(server, kind.column) + " " + kind.type;
  const std::string error = Execute(statement, create + ")");
  SQLFreeHandle(SQL_HANDLE_STMT, statement);
  return error;
}

std::string CreateValueKinds(SQLHDBC dbc, Server server, const std::vector<Kind>& kinds, const std::string& table) {
  std::string error = CreateValueKindsTable(dbc, server, kinds, table);
  SQLHSTMT statement = SQL_NULL_HSTMT;
  // If creating the table failed, no handle is allocated, the loop below is skipped and the create
  // error is returned.
  if (error.empty() && !SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &statement))) return "no statement handle";
  const std::string insert = "INSERT INTO " + Quoted(server, table) + " (" + ColumnList(server, kinds) + ") VALUES (";
  // Row r (counted from 0) gets id r+1 and each kind's literal r, or NULL when the kind is
  // shorter. There is one INSERT per row, and the loop stops at the first error.
  for (std::size_t row = 0; error.empty() && row < RowCount(kinds); ++row) {
    std::string values = std::to_string(row + 1);
    for (const Kind& kind : kinds) values += ", " + (row < kind.literals.size() ? kind.literals[row] : "NULL");
    error = Execute(statement, insert + values + ")");
  }
  if (statement != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, statement);
  return error;
}

std::string ForEachRowAsText(SQLHDBC dbc, Server server, const std::vector<Kind>& kinds, const std::string& table,
                             const std::function<bool(std::vector<Text>&)>& take) {
  SQLHSTMT statement = SQL_NULL_HSTMT;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &statement))) return "no statement handle";
  std::string select = "SELECT ";
  for (std::size_t i = 0; i < kinds.size(); ++i)
    select += (i ? ", " : "") + TextExpression(server, kinds[i].form, Quoted(server, kinds[i].column));
  select += " FROM " + Quoted(server, table) + " ORDER BY id";
  std::string error;
  if (!SQL_SUCCEEDED(SQLExecDirect(statement, (SQLCHAR*)select.c_str(), SQLINTEGER(select.size()))))
    error = Diagnostics(SQL_HANDLE_STMT, statement) + "in: " + select;
  std::vector<Text> row;
  // One 64 KiB buffer is reused for every piece of every column.
  std::vector<char> chunk(65536);
  bool more = true;
  // The loop stops after the last row, at the first error, or when take returns false.
  while (error.empty() && more && SQL_SUCCEEDED(SQLFetch(statement))) {
    row.clear();
    for (std::size_t i = 0; i < kinds.size() && error.empty(); ++i) {
      Text value;
      if (!ReadText(statement, SQLUSMALLINT(i + 1), chunk, value)) error = Diagnostics(SQL_HANDLE_STMT, statement);
      // A failed read still pushes a NULL, but with error set, take is not called for that row.
      row.push_back(InForm(kinds[i].form, value));
    }
    if (error.empty()) more = take(row);
  }
  SQLFreeHandle(SQL_HANDLE_STMT, statement);
  return error;
}

Rows ReadAsText(SQLHDBC dbc, Server server, const std::vector<Kind>& kinds, std::string& error,
                const std::string& table) {
  Rows rows;
  // Every row is kept; the error text from ForEachRowAsText is passed back through error.
  error = ForEachRowAsText(dbc, server, kinds, table, [&](std::vector<Text>& row) {
    rows.push_back(std::move(row));
    return true;
  });
  return rows;
}

Rows ExpectedText(const std::vector<Kind>& kinds) {
  Rows rows(RowCount(kinds));
  for (std::size_t row = 0; row < rows.size(); ++row)
    for (const Kind& kind : kinds) rows[row].push_back(row < kind.texts.size() ? kind.texts[row] : std::nullopt);
  return rows;
}

std::vector<std::string> Differences(const std::vector<Kind>& kinds, const Rows& expected, const Rows& actual) {
  std::vector<std::string> differences;
  // A difference in row count is reported once, and then only the rows both sides have are
  // compared.
  if (actual.size() != expected.size())
    differences.push_back(std::to_string(actual.size()) + " rows instead of " + std::to_string(expected.size()));
  for (std::size_t row = 0; row < std::min(actual.size(), expected.size()); ++row)
    for (std::size_t c = 0; c < kinds.size(); ++c)
      if (actual[row][c] != expected[row][c])
        differences.push_back("row " + std::to_string(row + 1) + ", column " + kinds[c].column + ": " +
                              Shown(actual[row][c]) + " instead of " + Shown(expected[row][c]));
  return differences;
}

}  // namespace valuekinds
