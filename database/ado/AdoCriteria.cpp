/*
 * Parses the criteria text of Find and Filter into a tree of AND, OR and comparison nodes, tests
 * rows against it, parses Sort text into keys, and orders two values. A Lexer cuts the text into
 * tokens, and a recursive-descent Parser reads them one at a time through its current token. Each
 * field name is turned into its index while parsing, so testing a row only indexes into it. Every
 * comparison goes through CompareValues, which tries dates first, then numbers, then text without
 * regard to case. Every reading failure throws ComError with kInvalidArgument.
 */
#include "AdoCriteria.h"

#include "AdoError.h"

#include <QRegularExpression>

#include <cmath>

namespace ado {
namespace {

const QString kSource = QStringLiteral("ADO.Recordset");

// Every failure to read criteria or sort text comes through here, so callers always see
// kInvalidArgument, with the reason added after a fixed prefix.
[[noreturn]] void ThrowCriteria(const QString& why) {
  throw ComError(kInvalidArgument, kSource, QStringLiteral("The criteria cannot be read: %1").arg(why));
}

enum class Op { Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual, Like, IsNull, IsNotNull };

struct Token {
  // The default kind is End, so a Token nobody has filled in, such as the Parser's current token
  // before its first Advance, reads as the end of the text.
  enum Kind { Word, Name, Text, Date, Operator, Open, Close, End } kind = End;
  QString text;
};

class Lexer {
 public:
  explicit Lexer(const QString& text) : text_(text) {}

  // Operators take at most two characters: "<" followed by "=" or ">", and ">" or "=" followed by
  // "=". So "<>" is one token, while "=<" becomes "=" and then "<".
  Token Next() {
    while (pos_ < text_.size() && text_[pos_].isSpace()) ++pos_;
    if (pos_ >= text_.size()) return {Token::End, {}};
    QChar c = text_[pos_];
    if (c == u'(') return Single(Token::Open);
    if (c == u')') return Single(Token::Close);
    if (c == u'\'') return Enclosed(Token::Text, u'\'', true);
    if (c == u'#') return Enclosed(Token::Date, u'#', false);
    if (c == u'[') return Enclosed(Token::Name, u']', false);
    if (c == u'"' || c == u'`') return Enclosed(Token::Name, c, false);
    if (c == u'<' || c == u'>' || c == u'=') {
      qsizetype start = pos_++;
      if (pos_ < text_.size() && (text_[pos_] == u'=' || (c == u'<' && text_[pos_] == u'>'))) ++pos_;
      return {Token::Operator, text_.mid(start, pos_ - start)};
    }
    // A bare word runs until a space or one of the listed characters, so "Total>=10" gives the
    // word "Total", the operator ">=" and the word "10". Commas, "]" and double quotes do not end
    // a word.
    qsizetype start = pos_;
    while (pos_ < text_.size() && !text_[pos_].isSpace() && !QStringLiteral("()<>='#[").contains(text_[pos_])) ++pos_;
    return {Token::Word, text_.mid(start, pos_ - start)};
  }

 private:
  Token Single(Token::Kind kind) { return {kind, QString(text_[pos_++])}; }

  // Starts on the opening character; the value leaves out both delimiters. Only quoted text takes
  // a doubled closing character as one, so 'O''Brien' gives O'Brien. In names and dates, the first
  // closing character ends the value.
  Token Enclosed(Token::Kind kind, QChar close, bool doubledEscapes) {
    QString value;
    for (++pos_; pos_ < text_.size(); ++pos_) {
      if (text_[pos_] != close) {
        value += text_[pos_];
      } else if (doubledEscapes && pos_ + 1 < text_.size() && text_[pos_ + 1] == close) {
        value += close;
        ++pos_;
      } else {
        ++pos_;
        return {kind, value};
      }
    }
    // Reached only when the text ends before the closing character.
    ThrowCriteria(QStringLiteral("a quoted value is not closed"));
  }

  // The lexer holds a reference, so the text must outlive it; Parse keeps both inside one call.
  const QString& text_;
  qsizetype pos_ = 0;
};

// A number compared with a date field stands for a day number; one outside the dates is refused.
Variant DateFromNumber(const Variant& number) {
  // The conversion's own description becomes the reason, and the error is raised again as
  // kInvalidArgument.
  try {
    return number.ConvertTo(vtDate);
  } catch (const ComError& error) {
    ThrowCriteria(error.Description());
  }
}

// Compares without regard to case, so "total" finds "Total"; with duplicate names, the first one
// wins.
int FieldByName(const QString& name, const std::vector<FieldInfo>& fields) {
  for (size_t i = 0; i < fields.size(); ++i)
    if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
  ThrowCriteria(QStringLiteral("there is no field \"%1\"").arg(name));
}

// A text with * or % wildcards as a whole-text, case-insensitive pattern.
QRegularExpression LikePattern(const QString& pattern) {
  // Each character is escaped except * and %, which become ".*". There is no one-character
  // wildcard. The anchored pattern must match the whole text: "A*" matches "abc" but not "xabc".
  QString expression;
  for (QChar c : pattern) {
    if (c == u'*' || c == u'%') {
      expression += QStringLiteral(".*");
    } else {
      expression += QRegularExpression::escape(QString(c));
    }
  }
  return QRegularExpression(QRegularExpression::anchoredPattern(expression),
                            QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
}

}  // namespace

struct Criteria::Node {
  // An "AND"/"OR" node has children; a comparison node has a field.
  enum Kind { And, Or, Compare } kind = Compare;
  std::vector<std::shared_ptr<const Node>> children;
  int field = 0;
  Op op = Op::Equal;
  Variant literal;
  QRegularExpression like;

  // AND stops at its first false child and OR at its first true one.
  bool Evaluate(const std::vector<Variant>& row) const {
    if (kind == And) {
      for (const auto& child : children)
        if (!child->Evaluate(row)) return false;
      return true;
    }
    if (kind == Or) {
      for (const auto& child : children)
        if (child->Evaluate(row)) return true;
      return false;
    }
    const Variant& value = row[field];
    if (op == Op::IsNull) return value.IsEmptyOrNull();
    if (op == Op::IsNotNull) return !value.IsEmptyOrNull();
    // An empty or null value fails every other comparison, <> included, so "X <> 5" does not match
    // a row whose X is null.
    if (value.IsEmptyOrNull()) return false;
    // LIKE matches the value's plain text, so a number is matched by its text form.
    if (op == Op::Like) return like.match(value.ToPlainText()).hasMatch();
    int order = CompareValues(value, literal);
    switch (op) {
      case Op::Equal: return order == 0;
      case Op::NotEqual: return order != 0;
      case Op::Less: return order < 0;
      case Op::Greater: return order > 0;
      case Op::LessEqual: return order <= 0;
      case Op::GreaterEqual: return order >= 0;
      default: return false;
    }
  }
};

namespace {

class Parser {
 public:
  // The first token is read here, so every parsing step looks at current_ and calls Advance to
  // consume it.
  Parser(const QString& text, const std::vector<FieldInfo>& fields) : lexer_(text), fields_(fields) { Advance(); }

  std::shared_ptr<const Criteria::Node> ParseAll() {
    // The top level is an OR of ANDs, so "A = 1 OR B = 2 AND C = 3" reads as A = 1 OR (B = 2 AND C
    // = 3).
    auto root = ParseJoined(Criteria::Node::Or, QStringLiteral("OR"));
    // Tokens left over, such as a stray ")", are refused.
    if (current_.kind != Token::End) ThrowCriteria(QStringLiteral("unexpected \"%1\"").arg(current_.text));
    return root;
  }

 private:
  void Advance() { current_ = lexer_.Next(); }
  bool AtWord(const char* word) const {
    return current_.kind == Token::Word && current_.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
  }

  std::shared_ptr<const Criteria::Node> ParseJoined(Criteria::Node::Kind kind, const QString& word) {
    auto node = std::make_shared<Criteria::Node>();
    node->kind = kind;
    node->children.push_back(kind == Criteria::Node::Or ? ParseJoined(Criteria::Node::And, QStringLiteral("AND"))
                                                        : ParseFactor());
    while (AtWord(word.toLatin1().constData())) {
      Advance();
      node->children.push_back(kind == Criteria::Node::Or ? ParseJoined(Criteria::Node::And, QStringLiteral("AND"))
                                                          : ParseFactor());
    }
    // A single child stands for itself, so "A = 1" gives a comparison node without AND or OR nodes
    // around it.
    if (node->children.size() == 1) return node->children.front();
    return node;
  }

  std::shared_ptr<const Criteria::Node> ParseFactor() {
    if (current_.kind == Token::Open) {
      Advance();
      auto inner = ParseJoined(Criteria::Node::Or, QStringLiteral("OR"));
      if (current_.kind != Token::Close) ThrowCriteria(QStringLiteral("a parenthesis is not closed"));
      Advance();
      return inner;
    }
    // A bare word stops at a space, so a field name with spaces must be enclosed, as in [Order
    // Day].
    if (current_.kind != Token::Word && current_.kind != Token::Name) ThrowCriteria(QStringLiteral("a field name is missing"));
    auto node = std::make_shared<Criteria::Node>();
    node->field = FieldByName(current_.text, fields_);
    Advance();
    // IS is checked before any operator is read, because ReadOperator would refuse the word.
    if (AtWord("IS")) {
      Advance();
      bool negated = AtWord("NOT");
      if (negated) Advance();
      if (!AtWord("NULL")) ThrowCriteria(QStringLiteral("IS must be followed by NULL"));
      Advance();
      node->op = negated ? Op::IsNotNull : Op::IsNull;
      return node;
    }
    node->op = ReadOperator();
    Advance();
    ReadLiteral(*node);
    return node;
  }

  Op ReadOperator() {
    if (AtWord("LIKE")) return Op::Like;
    if (current_.kind != Token::Operator) ThrowCriteria(QStringLiteral("an operator is missing"));
    const QString& op = current_.text;
    if (op == u"=") return Op::Equal;
    if (op == u"<>") return Op::NotEqual;
    if (op == u"<") return Op::Less;
    if (op == u">") return Op::Greater;
    if (op == u"<=") return Op::LessEqual;
    if (op == u">=") return Op::GreaterEqual;
    ThrowCriteria(QStringLiteral("unknown operator \"%1\"").arg(op));
  }

  // Quoted text gives a text value, #...# must parse as a date, NULL turns = and <> into IS NULL
  // and IS NOT NULL, and any other word must parse as a decimal number.
  void ReadLiteral(Criteria::Node& node) {
    if (current_.kind == Token::Text) {
      node.literal = Variant::FromText(current_.text);
    } else if (current_.kind == Token::Date) {
      std::optional<DateTimeValue> date = DateTimeValue::Parse(current_.text);
      if (!date) ThrowCriteria(QStringLiteral("\"%1\" is no date").arg(current_.text));
      node.literal = Variant::FromDate(*date);
    } else if (AtWord("NULL")) {
      // So "X < NULL" and "X LIKE NULL" are refused.
      if (node.op != Op::Equal && node.op != Op::NotEqual) ThrowCriteria(QStringLiteral("NULL compares only with = or <>"));
      node.op = node.op == Op::Equal ? Op::IsNull : Op::IsNotNull;
    } else if (current_.kind == Token::Word) {
      std::optional<Decimal> number = Decimal::Parse(current_.text);
      if (!number) ThrowCriteria(QStringLiteral("\"%1\" is neither a number nor a quoted text").arg(current_.text));
      node.literal = Variant::FromDecimal(*number);
      // Against a date field, "Day = 43101" takes 43101 as a day number and compares dates.
      if (VarTypeFor(fields_[node.field].type) == vtDate) node.literal = DateFromNumber(node.literal);
    } else {
      ThrowCriteria(QStringLiteral("a value is missing"));
    }
    // The pattern is built once, when parsing, from the literal's text, so a number literal is
    // matched by its digits.
    if (node.op == Op::Like) node.like = LikePattern(node.literal.ToPlainText());
    Advance();
  }

  Lexer lexer_;
  const std::vector<FieldInfo>& fields_;
  Token current_;
};

int Sign(double value) { return value < 0 ? -1 : value > 0 ? 1 : 0; }

bool IsReal(const Variant& value) { return value.Type() == vtR4 || value.Type() == vtR8; }

// A real compares with the other number rounded to the real's own precision (so 0.1 finds the
// REAL 0.1); integers, decimals and currency compare exactly, digit by digit, so two 64-bit
// integers that share a double are never taken for each other.
int CompareAsReals(const Variant& left, const Variant& right) {
  // When either side is a single-precision real, the side that is not a real is rounded to float
  // first. A decimal 0.1 becomes 0.1f widened, which equals a REAL 0.1. A double is never rounded
  // this way.
  bool single = left.Type() == vtR4 || right.Type() == vtR4;
  auto rounded = [single](const Variant& v) {
    double number = v.ToDouble();
    return single && !IsReal(v) ? static_cast<double>(static_cast<float>(number)) : number;
  };
  double a = rounded(left), b = rounded(right);
  return a < b ? -1 : b < a ? 1 : 0;
}

// The exact number a double stands for by its shortest digits, or the exact number of a value.
std::optional<Decimal> ExactNumberOf(const Variant& value) {
  if (value.Type() == vtR8) {
    // The shortest text of a double turns 0.1 into the decimal 0.1. An infinity or NaN gives none,
    // and the caller then compares as reals.
    return std::isfinite(value.RealValue()) ? Decimal::Parse(ShortestRealText(value.RealValue())) : std::nullopt;
  }
  return value.ToExactNumber();
}

// The order of two values that both stand for numbers; none when one does not.
std::optional<int> CompareNumbers(const Variant& left, const Variant& right) {
  // Booleans count as numbers. Only when neither side is numeric is there no order; a text against
  // a number is converted, and a failed conversion throws.
  auto numeric = [](const Variant& v) { return v.IsNumeric() || v.Type() == vtBool; };
  if (!numeric(left) && !numeric(right)) return std::nullopt;
  try {
    // True when exactly one side is a double.
    bool oneDouble = (left.Type() == vtR8) != (right.Type() == vtR8);
    bool rounds = left.Type() == vtR4 || right.Type() == vtR4 || left.Type() == vtBool || right.Type() == vtBool;
    // A double against an exact number compares by its digits: an exact value the double
    // would round (a decimal column the driver calls a double) is not taken for it.
    if (oneDouble && !rounds) {
      std::optional<Decimal> a = ExactNumberOf(left);
      std::optional<Decimal> b = ExactNumberOf(right);
      // When either side has no exact number, the double on one side sends the comparison to
      // CompareAsReals below.
      if (a && b) return Decimal::Compare(*a, *b);
    }
    if (IsReal(left) || IsReal(right) || rounds) return CompareAsReals(left, right);
    std::optional<Decimal> a = left.ToExactNumber();
    std::optional<Decimal> b = right.ToExactNumber();
    if (a && b) return Decimal::Compare(*a, *b);
    // Reached when a side has no exact number.
    return CompareAsReals(left, right);
  } catch (const ComError&) {
    return std::nullopt;  // a text that is no number compares as text
  }
}

}  // namespace

Criteria Criteria::Parse(const QString& text, const std::vector<FieldInfo>& fields) {
  Criteria criteria;
  // The Parser is a temporary, so the lexer's reference to text lasts only as long as this call.
  criteria.root_ = Parser(text, fields).ParseAll();
  return criteria;
}

// A Criteria that was never parsed has no root and matches no row.
bool Criteria::Matches(const std::vector<Variant>& row) const { return root_ && root_->Evaluate(row); }

std::vector<SortKey> ParseSort(const QString& text, const std::vector<FieldInfo>& fields) {
  std::vector<SortKey> keys;
  // Empty pieces are skipped, so "A,,B" gives two keys and empty text gives none.
  for (const QString& part : text.split(u',', Qt::SkipEmptyParts)) {
    QString item = part.trimmed();
    SortKey key;
    // The direction counts only after whitespace at the end of the item, so "Name DESC" is
    // descending; without one, the key stays ascending.
    static const QRegularExpression direction(QStringLiteral("\\s+(ASC|DESC)$"), QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatch match = direction.match(item);
    if (match.hasMatch()) {
      key.descending = match.captured(1).compare(u"DESC", Qt::CaseInsensitive) == 0;
      item.chop(match.capturedLength());
    }
    // One pair of brackets is removed; other quoting is kept as part of the name.
    if (item.startsWith(u'[') && item.endsWith(u']')) item = item.mid(1, item.size() - 2);
    key.field = FieldByName(item.trimmed(), fields);
    keys.push_back(key);
  }
  return keys;
}

int CompareValues(const Variant& left, const Variant& right) {
  // Empty and null come first: null against a value gives 0 - 1 = -1, and two nulls are equal.
  if (left.IsEmptyOrNull() || right.IsEmptyOrNull()) return (left.IsEmptyOrNull() ? 0 : 1) - (right.IsEmptyOrNull() ? 0 : 1);
  // A date on either side converts both; if a conversion throws, the numeric and text steps below
  // decide.
  if (left.Type() == vtDate || right.Type() == vtDate) {
    try {
      DateTimeValue a = left.ConvertTo(vtDate).DateValue();
      DateTimeValue b = right.ConvertTo(vtDate).DateValue();
      return a < b ? -1 : b < a ? 1 : 0;
    } catch (const ComError&) {
      // Not comparable as dates: fall back to their texts.
    }
  }
  if (std::optional<int> order = CompareNumbers(left, right)) return *order;
  return Sign(left.ToPlainText().compare(right.ToPlainText(), Qt::CaseInsensitive));
}

}  // namespace ado
