#pragma once
// Reading SQL text byte by byte, the one reading behind the statement splitters, the
// case-insensitive text search and the script file reader.
//
// Text is UTF-8, but a script may hold bytes that are not: such a byte is a character of its own
// that only equals itself, so offsets always stay in the text's own bytes and never move or throw.
#include <cstddef>
#include <string_view>

// One character of UTF-8 text, or one byte that starts no valid sequence.
struct TTextUnit {
  char32_t Code;       // the code point; kInvalidByteCode + the byte for an invalid byte
  std::size_t Length;  // bytes it takes
};
inline constexpr char32_t kInvalidByteCode = 0x110000;

// The unit that starts at byte `at` (which is below text.size()).
TTextUnit TextUnitAt(std::string_view text, std::size_t at);
// The first CR or LF at or behind `from`; text.size() when there is none.
std::size_t LineEndAt(std::string_view text, std::size_t from);
// True when every byte belongs to a well-formed UTF-8 sequence (no overlong forms, no surrogates).
bool IsValidUtf8(std::string_view text);

// Where `needle` ends when it stands at byte `at` of `text`; npos when it does not. Without
// `caseSensitive` the units are compared by their lower-case code points.
std::size_t MatchEnd(std::string_view text, std::size_t at, std::string_view needle,
                     bool caseSensitive);

// How the server reads quotes and comments. MySQL and MariaDB also start a line comment with "#"
// and with "--" only before a blank or control character, take backslash escapes in '...' and
// "...", quote names with "`" and have no dollar quotes.
enum class TSqlDialect { Standard, MySql };
// The dialect of the server a driver names in SQL_DBMS_NAME.
TSqlDialect SqlDialectOf(std::string_view dbmsName);

// True when "--" at byte `at` starts a comment in `dialect`.
bool DashCommentStartsAt(std::string_view text, std::size_t at, TSqlDialect dialect);

// Where the single-quoted literal (doubled quotes inside; backslash escapes after an E prefix),
// double-quoted identifier, "--" comment, "/* */" comment or dollar-quoted body ($tag$ ... $tag$)
// that starts at byte `at` ends: just behind it, or text.size() when it is not closed. `at`
// itself when none starts there.
std::size_t SkipQuotedOrComment(std::string_view text, std::size_t at,
                                TSqlDialect dialect = TSqlDialect::Standard);

// The "?" parameter markers of a statement, outside quoted text, quoted names and comments.
std::size_t CountParameterMarkers(std::string_view text, TSqlDialect dialect = TSqlDialect::Standard);

// Where the first byte that is no blank, control character or comment is; text.size() where none.
std::size_t CodeStart(std::string_view text, TSqlDialect dialect = TSqlDialect::Standard);
// True when `text` holds something besides blanks, control characters and comments.
bool HasCode(std::string_view text, TSqlDialect dialect = TSqlDialect::Standard);
