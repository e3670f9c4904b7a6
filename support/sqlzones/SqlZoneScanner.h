#pragma once
// Walks an SQL text and tells, at each position, what kind of text it stands in: plain code, a
// string literal, a quoted identifier, a comment, a dollar-quoted body or an escape-string
// literal. Filling placeholders and checking query files both read SQL through it, so they can
// never disagree on where a literal ends.
#include <QString>
#include <QStringView>

// How the destination reads backslashes and comments. PostgreSQL with standard_conforming_strings
// off and MySQL or MariaDB without NO_BACKSLASH_ESCAPES take a backslash in '...' as an escape;
// MySQL without ANSI_QUOTES reads "..." as a string with the same escapes. MySQL and MariaDB also
// start a line comment with "#", and with "--" only when a blank or control character follows;
// without ANSI_QUOTES their "..." is a string, not a name.
struct SqlDialect {
  bool backslashInLiterals = false;
  bool backslashInDoubleQuotes = false;
  bool hashComments = false;
  bool doubleQuotedStrings = false;
  bool operator==(const SqlDialect&) const = default;
};

enum class SqlZone {
  Code,
  Literal,            // '...'
  DoubleQuoted,       // "..."
  Backquoted,         // `...`
  EscapeLiteral,      // E'...', U&'...', U&"...": the server decodes escapes inside
  LineComment,        // -- ..., and # ... where the dialect has hash comments
  BlockComment,       // /* ... */, nested
  DollarBody,         // $tag$ ... $tag$
};

// Zones where no value may be written: what the server does with it there cannot be controlled.
bool IsSealedZone(SqlZone zone);
QString SqlZoneName(SqlZone zone);

class SqlZoneScanner {
 public:
  explicit SqlZoneScanner(SqlDialect dialect = {}) : dialect(dialect) {}

  SqlZone Zone() const { return zone; }
  // Position where the current literal's opening quote stood (Literal zone only).
  qsizetype LiteralStart() const { return literalStart; }
  // Consumes the token at text[i] (one character, or an opener, closer or escape pair) and
  // returns its length.
  qsizetype Advance(QStringView text, qsizetype i);

 private:
  qsizetype AdvanceInCode(QStringView text, qsizetype i);
  qsizetype AdvanceInQuoted(QStringView text, qsizetype i, QChar quote, bool backslashEscapes);

  SqlDialect dialect;
  SqlZone zone = SqlZone::Code;
  qsizetype literalStart = -1;
  QChar escapeQuote;       // the closing quote of an EscapeLiteral
  int commentDepth = 0;
  QString dollarTag;       // "$tag$" of the open dollar-quoted body
};

// The length of the "#NAME#" placeholder at text[i] (NAME: letters, digits, "_" or "$", at most
// 29 characters), or 0.
qsizetype PlaceholderLengthAt(QStringView text, qsizetype i);

// Every "#NAME#" of the text (NAME: letters, digits, "_" or "$", at most 29 characters) that
// stands in a sealed zone, read with and without backslash escapes: the first such placeholder
// and its zone, or an empty placeholder.
struct SealedPlaceholder {
  QString placeholder;
  SqlZone zone = SqlZone::Code;
};
SealedPlaceholder FindSealedPlaceholder(const QString& text);
