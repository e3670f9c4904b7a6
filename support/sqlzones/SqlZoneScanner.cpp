/*
 * Decides, one token at a time, which kind of SQL text each position stands in. Advance dispatches
 * on the zone now open. AdvanceInCode picks the zone an opener starts and records what will close
 * it: the escape quote, the comment depth, the dollar tag or the literal's start. AdvanceInQuoted
 * closes the quoted zones. State carries from call to call, so positions must be fed in order from
 * the text's start, each at the index the previous length leads to. FindSealedPlaceholder runs
 * that walk under three dialects and reports the first #NAME# met in a sealed zone.
 */
#include "SqlZoneScanner.h"

namespace {

bool IsIdentifierChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

bool IsPlaceholderNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

// "$tag$" starting at i (tag empty or an identifier not starting with a digit); empty when none.
QStringView DollarTagAt(QStringView text, qsizetype i) {
  // Scans letters, digits and underscores after the opening "$". The tag must close on a second
  // "$" before the text ends, so "$abc" alone yields nothing.
  qsizetype end = i + 1;
  while (end < text.size() && (text[end].isLetterOrNumber() || text[end] == u'_')) ++end;
  if (end >= text.size() || text[end] != u'$') return {};
  if (end > i + 1 && text[i + 1].isDigit()) return {};  // $1 is a positional parameter
  // Both dollars are returned with the tag: "$fn$ body" at 0 gives "$fn$", and "$$" gives "$$".
  return text.sliced(i, end - i + 1);
}

// Whether the letters just before `i` form a standalone prefix (E'...', U&'...').
bool PrefixedBy(QStringView text, qsizetype i, QStringView prefix) {
  const qsizetype start = i - prefix.size();
  // The letters ending at i-1 are compared without regard to case, so e'..' counts as well as
  // E'..'.
  if (start < 0 || text.sliced(start, prefix.size()).compare(prefix, Qt::CaseInsensitive) != 0) return false;
  // A letter or digit before the prefix makes it part of a longer word: in "namE'x'" the E belongs
  // to an identifier, and the quote opens an ordinary literal.
  return start == 0 || !IsIdentifierChar(text[start - 1]);
}

constexpr qsizetype kMaxPlaceholderName = 29;

// MySQL reads "--" as a comment only when a blank or control character (or the end) follows.
bool DashCommentEndsAt(QStringView text, qsizetype i) {
  // Reading at or past the end counts as a blank, so "--" as the text's last two characters starts
  // a comment.
  return i >= text.size() || text[i].isSpace() || text[i].category() == QChar::Other_Control;
}

}  // namespace

qsizetype PlaceholderLengthAt(QStringView text, qsizetype i) {
  if (text[i] != u'#') return 0;
  // Requires i < text.size(). The loop reads up to 30 name characters so that an overlong name is
  // seen: a 30-character name stops it at length 30, which fails the check below.
  qsizetype end = i + 1;
  while (end < text.size() && end - i - 1 <= kMaxPlaceholderName && IsPlaceholderNameChar(text[end])) ++end;
  // For "#ab#" at i, the closing "#" sits at i+3, the name has 2 characters and the result is 4.
  // "##" gives 0 because the name must not be empty.
  if (end < text.size() && text[end] == u'#' && end > i + 1 && end - i - 1 <= kMaxPlaceholderName) return end - i + 1;
  return 0;
}

bool IsSealedZone(SqlZone zone) {
  return zone == SqlZone::EscapeLiteral || zone == SqlZone::LineComment || zone == SqlZone::BlockComment ||
         zone == SqlZone::DollarBody;
}

QString SqlZoneName(SqlZone zone) {
  switch (zone) {
    case SqlZone::Code: return QStringLiteral("SQL code");
    case SqlZone::Literal: return QStringLiteral("a string literal");
    case SqlZone::DoubleQuoted: return QStringLiteral("a double-quoted identifier");
    case SqlZone::Backquoted: return QStringLiteral("a back-quoted identifier");
    case SqlZone::EscapeLiteral: return QStringLiteral("an escape-string literal");
    case SqlZone::LineComment:
    case SqlZone::BlockComment: return QStringLiteral("a comment");
    case SqlZone::DollarBody: return QStringLiteral("a dollar-quoted body");
  }
  // Reached only for a value outside the enumerators.
  return QString();
}

qsizetype SqlZoneScanner::Advance(QStringView text, qsizetype i) {
  const QChar c = text[i];
  // At the last character, next is a null QChar, so the two-character tests fail there instead of
  // reading past the end.
  const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
  switch (zone) {
    case SqlZone::Code: return AdvanceInCode(text, i);
    case SqlZone::Literal: return AdvanceInQuoted(text, i, u'\'', dialect.backslashInLiterals);
    case SqlZone::DoubleQuoted: return AdvanceInQuoted(text, i, u'"', dialect.backslashInDoubleQuotes);
    // Back-quoted names take no backslash escapes in any dialect.
    case SqlZone::Backquoted: return AdvanceInQuoted(text, i, u'`', false);
    // An escape literal closes on the quote that opened it. Only the single-quoted forms treat a
    // backslash as an escape, so U&"..." ends at its first lone double quote.
    case SqlZone::EscapeLiteral: return AdvanceInQuoted(text, i, escapeQuote, escapeQuote == u'\'');
    case SqlZone::LineComment:
      // The newline is consumed as part of the comment, and the next call reads code.
      if (c == u'\n') zone = SqlZone::Code;
      return 1;
    case SqlZone::BlockComment:
      if (c == u'/' && next == u'*') {
        ++commentDepth;
        return 2;
      }
      if (c == u'*' && next == u'/') {
        if (--commentDepth == 0) zone = SqlZone::Code;
        return 2;
      }
      return 1;
    case SqlZone::DollarBody:
      // Only the exact tag that opened the body closes it; a different "$other$" inside stays part
      // of the body.
      if (c == u'$' && text.sliced(i).startsWith(dollarTag)) {
        zone = SqlZone::Code;
        return dollarTag.size();
      }
      return 1;
  }
  return 1;
}

qsizetype SqlZoneScanner::AdvanceInCode(QStringView text, qsizetype i) {
  const QChar c = text[i];
  const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
  if (c == u'\'' || c == u'"') {
    // Only a single quote takes the E prefix, while U& works on either quote.
    if ((c == u'\'' && PrefixedBy(text, i, u"E")) || PrefixedBy(text, i, u"U&")) {
      zone = SqlZone::EscapeLiteral;
      escapeQuote = c;
    } else {
      zone = c == u'\'' ? SqlZone::Literal : SqlZone::DoubleQuoted;
      // Recorded only for plain literals and double-quoted names; an escape literal leaves it
      // unchanged.
      literalStart = i;
    }
    return 1;
  }
  if (c == u'`') {
    zone = SqlZone::Backquoted;
    return 1;
  }
  // Without hash comments any "--" opens a comment. With them, a blank or control character must
  // follow, so "1--2" stays code.
  if (c == u'-' && next == u'-' && (!dialect.hashComments || DashCommentEndsAt(text, i + 2))) {
    zone = SqlZone::LineComment;
    return 2;
  }
  if (c == u'#' && dialect.hashComments) {
    zone = SqlZone::LineComment;
    return 1;
  }
  if (c == u'/' && next == u'*') {
    zone = SqlZone::BlockComment;
    commentDepth = 1;
    return 2;
  }
  // A "$" right after an identifier character belongs to that identifier, as in "a$1$", and opens
  // no body.
  if (c == u'$' && (i == 0 || !IsIdentifierChar(text[i - 1]))) {
    const QStringView tag = DollarTagAt(text, i);
    if (!tag.isEmpty()) {
      zone = SqlZone::DollarBody;
      dollarTag = tag.toString();
      // The whole opening tag is consumed at once, so its closing "$" is not read again as the
      // start of another tag.
      return tag.size();
    }
  }
  return 1;
}

qsizetype SqlZoneScanner::AdvanceInQuoted(QStringView text, qsizetype i, QChar quote, bool backslashEscapes) {
  const QChar c = text[i];
  const bool hasNext = i + 1 < text.size();
  // A backslash takes the next character with it, so "\'" does not close the literal. At the very
  // end it is consumed alone.
  if (backslashEscapes && c == u'\\') return hasNext ? 2 : 1;
  if (c != quote) return 1;
  if (hasNext && text[i + 1] == quote) return 2;  // a doubled quote stays inside
  zone = SqlZone::Code;
  return 1;
}

namespace {

SealedPlaceholder FindSealedPlaceholderAs(const QString& text, SqlDialect dialect) {
  SqlZoneScanner scanner(dialect);
  const QStringView view(text);
  for (qsizetype i = 0; i < text.size();) {
    const qsizetype placeholder = PlaceholderLengthAt(view, i);
    // The zone tested is the one in effect before the "#", the zone that contains it.
    if (placeholder > 0 && IsSealedZone(scanner.Zone())) return SealedPlaceholder{text.sliced(i, placeholder), scanner.Zone()};
    // A placeholder in code is replaced before the server reads it: its "#" starts no comment.
    if (placeholder > 0 && scanner.Zone() == SqlZone::Code && dialect.hashComments) {
      i += placeholder;
      continue;
    }
    i += scanner.Advance(view, i);
  }
  return {};
}

}  // namespace

SealedPlaceholder FindSealedPlaceholder(const QString& text) {
  // Servers differ on backslashes in literals and on comments, and so on where a literal or a
  // comment ends: read every way.
  for (const SqlDialect dialect : {SqlDialect{}, SqlDialect{true, true}, SqlDialect{true, true, true}}) {
    const SealedPlaceholder found = FindSealedPlaceholderAs(text, dialect);
    if (!found.placeholder.isEmpty()) return found;
  }
  return {};
}
