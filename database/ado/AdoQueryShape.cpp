/*
 * Reads a statement's text into a QueryShape in two passes. Tokenizer splits the text into words,
 * quoted names, literals, punctuation and operators, with SqlZoneScanner deciding where quotes and
 * comments end. Parser walks those tokens and records the select list's items and the FROM
 * clause's table references. Either pass stops at the first construct it cannot read whole and
 * leaves the reason in QueryShape::unknown. The parser keeps only the first reason it is given. A
 * shape whose unknown is set may still hold the tables and items read before the failure.
 */
#include "AdoQueryShape.h"

#include <QStringView>

#include <initializer_list>
#include <optional>

namespace ado {
namespace {

// A default Token is End, so Tokenizer::Next returns {} to mean "no more tokens".
struct Token {
  enum Kind { Word, QuotedName, Literal, Punctuation, Operator, End } kind = End;
  QString text;
};

// A word must start with a letter or underscore. "$" is allowed only after the first character, so
// "$x" does not start a word.
bool IsWordStart(QChar c) { return c.isLetter() || c == u'_'; }
bool IsWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

// A quoted name's text between its quotes, each doubled quote standing for one.
QString Unquoted(QStringView quoted) {
  // The quote character is whatever opens the text. For example, the backquoted name `a``b`
  // becomes a`b.
  const QString quote(quoted.front());
  return quoted.sliced(1, quoted.size() - 2).toString().replace(quote + quote, quote);
}

// Splits the text into tokens where the server would; literals, quoted names and comments end
// where the zone scanner says, so that a quote or keyword inside them is never read as code.
class Tokenizer {
 public:
  // zones_ is built from the dialect and keeps its state across Advance calls. The scanner must
  // therefore see the text in order, from the start.
  Tokenizer(const QString& text, const SqlDialect& dialect) : text_(text), dialect_(dialect), zones_(dialect) {}

  // The tokens, or none with the reason in `unreadable`.
  std::optional<std::vector<Token>> Read(QString& unreadable) {
    std::vector<Token> tokens;
    for (;;) {
      Token token = Next(unreadable);
      // A reason in unreadable discards every token read so far: the caller gets none.
      if (!unreadable.isEmpty()) return std::nullopt;
      if (token.kind == Token::End) return tokens;
      tokens.push_back(std::move(token));
    }
  }

 private:
  Token Next(QString& unreadable) {
    while (pos_ < text_.size()) {
      const QChar c = text_[pos_];
      if (c.isSpace()) {
        ++pos_;
        continue;
      }
      const QStringView rest = text_.sliced(pos_);
      // Checked before the zone scanner runs, because the scanner would take this text as a plain
      // block comment and skip it.
      if (dialect_.hashComments && (rest.startsWith(u"/*!") || rest.startsWith(u"/*M!"))) {
        unreadable = QStringLiteral("the query holds a comment the server runs as code (/*!...*/)");
        return {};
      }
      const qsizetype start = pos_;
      // If this step opened a quote or comment, the loop below keeps stepping until the scanner is
      // back in code. The token then spans from start to pos_, quotes included.
      pos_ += zones_.Advance(text_, pos_);
      const SqlZone zone = zones_.Zone();
      if (zone != SqlZone::Code) {
        while (pos_ < text_.size() && zones_.Zone() != SqlZone::Code) pos_ += zones_.Advance(text_, pos_);
        // Only a line comment may run to the end of the text. An open quote or block comment at
        // the end makes the whole text unreadable.
        if (zones_.Zone() != SqlZone::Code && zone != SqlZone::LineComment) {
          unreadable = QStringLiteral("the query's text ends inside a quote or comment");
          return {};
        }
        if (zone == SqlZone::LineComment || zone == SqlZone::BlockComment) continue;
        const QStringView quoted = text_.sliced(start, pos_ - start);
        // Backquoted text is always a name. Double-quoted text is a name unless the dialect treats
        // it as a string. For example, "Order" becomes the QuotedName Order when
        // doubleQuotedStrings is false.
        if (zone == SqlZone::Backquoted || (zone == SqlZone::DoubleQuoted && !dialect_.doubleQuotedStrings))
          return {Token::QuotedName, Unquoted(quoted)};
        return {Token::Literal, quoted.toString()};
      }
      if (IsWordStart(c)) {
        while (pos_ < text_.size() && IsWordChar(text_[pos_])) ++pos_;
        return {Token::Word, text_.sliced(start, pos_ - start).toString()};
      }
      if (c.isDigit()) {
        while (pos_ < text_.size() && (IsWordChar(text_[pos_]) || text_[pos_] == u'.')) ++pos_;
        return {Token::Literal, text_.sliced(start, pos_ - start).toString()};
      }
      // Every other character is a one-character operator, so "<=" is two tokens. The parser looks
      // only at punctuation and words.
      const bool punctuation = QStringView(u".,();*").contains(c);
      return {punctuation ? Token::Punctuation : Token::Operator, QString(c)};
    }
    return {};
  }

  // A view of the caller's string: the Tokenizer must not outlive the text it was given.
  QStringView text_;
  SqlDialect dialect_;
  SqlZoneScanner zones_;
  qsizetype pos_ = 0;
};

// Only Word tokens match, compared without regard to case. A quoted "FROM" is therefore a name and
// never a keyword.
bool IsWord(const Token& token, std::initializer_list<const char*> words) {
  if (token.kind != Token::Word) return false;
  for (const char* word : words)
    if (token.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0) return true;
  return false;
}

bool IsPunctuation(const Token& token, char16_t c) { return token.kind == Token::Punctuation && token.text == QChar(c); }

bool IsName(const Token& token) { return token.kind == Token::Word || token.kind == Token::QuotedName; }

// Any of these found at the top level of the select list or the tail makes the shape unknown.
const std::initializer_list<const char*> kCombining = {"UNION", "INTERSECT", "EXCEPT", "MINUS"};
// Words after which the FROM clause is over.
const std::initializer_list<const char*> kClauses = {"WHERE",  "GROUP", "HAVING", "ORDER",     "LIMIT", "OFFSET",
                                                     "FETCH",  "FOR",   "WINDOW", "RETURNING", "INTO",  "LOCK",
                                                     "UNION", "INTERSECT", "EXCEPT", "MINUS"};
const std::initializer_list<const char*> kJoinStarts = {"NATURAL", "INNER", "CROSS", "LEFT", "RIGHT",
                                                        "FULL",    "JOIN",  "STRAIGHT_JOIN"};
// Words that are never an alias where one may stand.
const std::initializer_list<const char*> kNoAlias = {"ON",   "USING", "AS",   "NATURAL", "INNER", "CROSS", "LEFT",
                                                     "RIGHT", "FULL", "JOIN", "STRAIGHT_JOIN", "OUTER", "FROM"};

class Parser {
 public:
  explicit Parser(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

  // The checks come in order: a leading WITH or parenthesis, then SELECT and its quantifiers, then
  // the select list, the FROM clause and the tail. Repeated tables are checked only once all three
  // have been read whole.
  QueryShape Read() {
    if (IsWord(At(), {"WITH"}))
      return Unknown(QStringLiteral("it reads a common table expression (WITH), whose fields the driver names by the "
                                    "table beneath it"));
    if (IsPunctuation(At(), u'(')) return Unknown(QStringLiteral("the query stands in parentheses"));
    if (!IsWord(At(), {"SELECT"})) return Unknown(QStringLiteral("it is not a SELECT statement"));
    ++at_;
    SkipQuantifiers();
    if (!ReadSelectList() || !ReadFrom() || !ReadTail()) return shape_;
    RequireDifferentTables();
    return shape_;
  }

 private:
  // Past the last token this returns a shared End token, so any look-ahead is safe to compare.
  const Token& At(size_t ahead = 0) const {
    static const Token end;
    return at_ + ahead < tokens_.size() ? tokens_[at_ + ahead] : end;
  }
  bool AtEnd() const { return at_ >= tokens_.size(); }

  // A later reason never replaces an earlier one, so unknown names the first problem found.
  QueryShape& Unknown(const QString& why) {
    if (shape_.unknown.isEmpty()) shape_.unknown = why;
    return shape_;
  }
  bool Fail(const QString& why) {
    Unknown(why);
    return false;
  }
  bool FailCombining() {
    return Fail(QStringLiteral("its rows combine the results of several queries (UNION, INTERSECT or EXCEPT)"));
  }

  void SkipQuantifiers() {
    for (;;) {
      // For DISTINCT ON (...), the parenthesised expressions are skipped. If they do not close,
      // SkipParenthesised records the reason through Fail.
      if (IsWord(At(), {"DISTINCT"}) && IsWord(At(1), {"ON"})) {
        at_ += 2;
        SkipParenthesised();
      } else if (IsWord(At(), {"DISTINCT", "ALL", "DISTINCTROW", "HIGH_PRIORITY", "STRAIGHT_JOIN", "SQL_SMALL_RESULT",
                               "SQL_BIG_RESULT", "SQL_BUFFER_RESULT", "SQL_CACHE", "SQL_NO_CACHE", "SQL_CALC_FOUND_ROWS"})) {
        ++at_;
      } else {
        return;
      }
    }
  }

  // Past a parenthesised part, its nesting kept; false when it does not close.
  bool SkipParenthesised() {
    if (!IsPunctuation(At(), u'(')) return Fail(QStringLiteral("a parenthesis the query's reading expected is missing"));
    int depth = 0;
    do {
      if (AtEnd()) return Fail(QStringLiteral("a parenthesis of the query is not closed"));
      if (IsPunctuation(At(), u'(')) ++depth;
      if (IsPunctuation(At(), u')')) --depth;
      ++at_;
    } while (depth > 0);
    return true;
  }

  // Items are split at top-level commas only, so "COALESCE(a, b)" stays one item. At FROM the last
  // item is pushed and FROM itself is consumed.
  bool ReadSelectList() {
    std::vector<Token> item;
    int depth = 0;
    for (; !AtEnd(); ++at_) {
      const Token& token = At();
      if (depth == 0 && IsWord(token, kCombining)) return FailCombining();
      if (depth == 0 && IsWord(token, {"INTO"})) return Fail(QStringLiteral("it selects INTO variables or a file"));
      if (depth == 0 && (IsWord(token, {"FROM"}) || IsPunctuation(token, u','))) {
        shape_.items.push_back(SelectItemOf(item));
        item.clear();
        if (IsWord(token, {"FROM"})) {
          ++at_;
          return true;
        }
        continue;
      }
      if (IsPunctuation(token, u'(')) ++depth;
      if (IsPunctuation(token, u')') && --depth < 0) return Fail(QStringLiteral("a parenthesis of the query is not opened"));
      item.push_back(token);
    }
    return Fail(QStringLiteral("it has no FROM clause"));
  }

  // Reads a dotted reference with an optional alias. "t.*" gives Star with qualifier t. "s.t.c AS
  // x" gives Column c with qualifier t. "a+b" and "count(*)" stay Expression because tokens are
  // left over. The alias itself is not kept.
  static SelectItem SelectItemOf(const std::vector<Token>& tokens) {
    SelectItem item;
    QStringList parts;
    size_t i = 0;
    while (i < tokens.size()) {
      if (IsPunctuation(tokens[i], u'*') && i + 1 == tokens.size()) {
        item.kind = SelectItem::Star;
        item.qualifier = parts.isEmpty() ? QString() : parts.last();
        return item;
      }
      if (!IsName(tokens[i])) return item;
      parts << tokens[i].text;
      ++i;
      if (i < tokens.size() && IsPunctuation(tokens[i], u'.')) {
        ++i;
        continue;
      }
      break;
    }
    // Nothing read as a name, for example an item that starts with a literal, leaves the item an
    // Expression.
    if (parts.isEmpty()) return item;
    // What may follow a plain reference: an alias, with or without AS.
    if (i < tokens.size() && IsWord(tokens[i], {"AS"})) ++i;
    if (i < tokens.size() && IsName(tokens[i])) ++i;
    if (i != tokens.size()) return item;
    item.kind = SelectItem::Column;
    item.column = parts.takeLast();
    item.qualifier = parts.isEmpty() ? QString() : parts.last();
    return item;
  }

  // Table references follow one another, separated by commas or joins. The clause ends at the last
  // token, at ";" or at a clause word such as WHERE.
  bool ReadFrom() {
    if (!ReadTable()) return false;
    for (;;) {
      if (AtEnd() || IsPunctuation(At(), u';') || IsWord(At(), kClauses)) return true;
      if (IsPunctuation(At(), u',')) {
        ++at_;
        if (!ReadTable()) return false;
      } else if (IsJoinStart()) {
        if (!ReadJoin()) return false;
      } else {
        // Anything else, such as a second alias or an operator, makes the shape unknown rather
        // than being guessed at.
        return Fail(QStringLiteral("its FROM clause holds \"%1\" where a join or the clause's end was expected").arg(At().text));
      }
    }
  }

  bool IsJoinStart() const {
    // LEFT( and RIGHT( are functions.
    if (IsWord(At(), {"LEFT", "RIGHT"}) && IsPunctuation(At(1), u'(')) return false;
    return IsWord(At(), kJoinStarts);
  }

  // ONLY is a keyword only when a name follows it. A table actually named ONLY, followed by a
  // clause word, is still read as a table.
  bool ReadTable() {
    if (IsPunctuation(At(), u'(')) return Fail(QStringLiteral("its FROM clause holds parentheses (a nested join or query)"));
    TableReference table;
    if (IsWord(At(), {"ONLY"}) && IsName(At(1))) {
      table.only = true;
      ++at_;
    }
    if (IsWord(At(), {"LATERAL"}) || !IsName(At()) || IsWord(At(), kNoAlias) || IsWord(At(), kClauses))
      return Fail(QStringLiteral("its FROM clause names no table where one was expected"));
    for (;;) {
      // Dotted parts are collected in order. For example, "cat.sch.tab" gives name [cat, sch,
      // tab].
      table.name << At().text;
      ++at_;
      if (!IsPunctuation(At(), u'.')) break;
      ++at_;
      if (!IsName(At())) return Fail(QStringLiteral("a table's name in the FROM clause is not whole"));
    }
    if (IsPunctuation(At(), u'(')) return Fail(QStringLiteral("its FROM clause reads from a function"));
    if (IsWord(At(), {"AS"})) {
      ++at_;
      if (!IsName(At())) return Fail(QStringLiteral("an alias in the FROM clause is missing"));
    }
    // A bare name counts as an alias only if it is neither a join keyword nor a clause word. In "t
    // JOIN u", JOIN starts the next join instead.
    if (IsName(At()) && !IsWord(At(), kNoAlias) && !IsWord(At(), kClauses)) {
      table.alias = At().text;
      ++at_;
    }
    if (IsPunctuation(At(), u'(')) return Fail(QStringLiteral("its FROM clause renames a table's columns"));
    shape_.tables.push_back(table);
    return true;
  }

  // Accepts an optional NATURAL, then LEFT/RIGHT/FULL with an optional OUTER or INNER/CROSS, then
  // JOIN or STRAIGHT_JOIN and a table. The condition after ON is skipped, not read.
  bool ReadJoin() {
    if (IsWord(At(), {"NATURAL"})) ++at_;
    if (IsWord(At(), {"LEFT", "RIGHT", "FULL"})) {
      ++at_;
      if (IsWord(At(), {"OUTER"})) ++at_;
    } else if (IsWord(At(), {"INNER", "CROSS"})) {
      ++at_;
    }
    if (!IsWord(At(), {"JOIN", "STRAIGHT_JOIN"})) return Fail(QStringLiteral("a join in its FROM clause is not whole"));
    ++at_;
    if (!ReadTable()) return false;
    if (IsWord(At(), {"USING"})) {
      ++at_;
      return SkipParenthesised();
    }
    // A join without ON or USING, as CROSS or NATURAL joins are written, is accepted as it stands.
    if (!IsWord(At(), {"ON"})) return true;
    ++at_;
    int depth = 0;
    for (; !AtEnd(); ++at_) {
      // The ON condition ends at the next top-level comma, ";", join or clause word. Parenthesised
      // parts such as "IN (1, 2)" are passed over.
      if (depth == 0 && (IsPunctuation(At(), u',') || IsPunctuation(At(), u';') || IsJoinStart() || IsWord(At(), kClauses)))
        return true;
      if (IsPunctuation(At(), u'(')) ++depth;
      if (IsPunctuation(At(), u')') && --depth < 0) return Fail(QStringLiteral("a parenthesis of the query is not opened"));
    }
    return true;
  }

  // WHERE, GROUP BY, ORDER BY and the like: nested queries there read no field's row.
  bool ReadTail() {
    int depth = 0;
    for (; !AtEnd(); ++at_) {
      const Token& token = At();
      if (depth == 0 && IsWord(token, kCombining)) return FailCombining();
      if (depth == 0 && IsWord(token, {"INTO"})) return Fail(QStringLiteral("it selects INTO variables or a file"));
      if (depth == 0 && IsPunctuation(token, u';')) {
        // A single ";" is allowed only as the very last token.
        if (at_ + 1 != tokens_.size()) return Fail(QStringLiteral("its text holds more than one statement"));
        continue;
      }
      if (IsPunctuation(token, u'(')) ++depth;
      if (IsPunctuation(token, u')') && --depth < 0) return Fail(QStringLiteral("a parenthesis of the query is not opened"));
    }
    if (depth != 0) return Fail(QStringLiteral("a parenthesis of the query is not closed"));
    return true;
  }

  // Compares only the last part of each name, without regard to case, so "a.t" and "b.t" count as
  // the same table. A self-join "t x JOIN t y" is reported as t appearing 2 times.
  void RequireDifferentTables() {
    for (size_t i = 0; i < shape_.tables.size(); ++i) {
      int references = 1;
      for (size_t j = 0; j < shape_.tables.size(); ++j)
        if (j != i && shape_.tables[j].name.last().compare(shape_.tables[i].name.last(), Qt::CaseInsensitive) == 0) ++references;
      if (references > 1) {
        Unknown(QStringLiteral("the table \"%1\" appears %2 times in the query, and the driver does not tell which of them "
                               "each field comes from")
                    .arg(shape_.tables[i].name.last())
                    .arg(references));
        return;
      }
    }
  }

  std::vector<Token> tokens_;
  size_t at_ = 0;
  QueryShape shape_;
};

}  // namespace

// Tokenizing fails before any parsing when the text holds an open quote or comment or a comment
// the server runs. Such a shape has no tables and no items.
QueryShape ReadQueryShape(const QString& statement, const SqlDialect& dialect) {
  QString unreadable;
  std::optional<std::vector<Token>> tokens = Tokenizer(statement, dialect).Read(unreadable);
  if (!tokens) {
    QueryShape shape;
    shape.unknown = unreadable;
    return shape;
  }
  return Parser(std::move(*tokens)).Read();
}

}  // namespace ado
