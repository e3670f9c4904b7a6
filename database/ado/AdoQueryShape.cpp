#include "AdoQueryShape.h"

#include <QStringList>

#include <vector>

namespace ado {
namespace {

struct Token {
  enum Kind { Word, QuotedName, Punctuation, Other, End } kind = End;
  QString text;
};

// Splits SQL into words, quoted names and punctuation, skipping literals and comments.
class Scanner {
 public:
  explicit Scanner(const QString& text) : text_(text) {}

  Token Next() {
    SkipBlanksAndComments();
    if (pos_ >= text_.size()) return {};
    const QChar c = text_[pos_];
    if (c == u'\'') {
      SkipEnclosed(u'\'');
      return {Token::Other, QString()};
    }
    if (c == u'"' || c == u'`' || c == u'[') {
      const qsizetype start = pos_ + 1;
      SkipEnclosed(c == u'[' ? QChar(u']') : c);
      return {Token::QuotedName, text_.mid(start, pos_ - start - 1)};
    }
    if (c.isLetterOrNumber() || c == u'_' || c == u'$') {
      const qsizetype start = pos_;
      while (pos_ < text_.size() && (text_[pos_].isLetterOrNumber() || text_[pos_] == u'_' || text_[pos_] == u'$')) ++pos_;
      return {Token::Word, text_.mid(start, pos_ - start)};
    }
    ++pos_;
    return {QStringLiteral(".,();").contains(c) ? Token::Punctuation : Token::Other, QString(c)};
  }

 private:
  void SkipBlanksAndComments() {
    while (pos_ < text_.size()) {
      if (text_[pos_].isSpace()) {
        ++pos_;
      } else if (text_.mid(pos_, 2) == u"--") {
        while (pos_ < text_.size() && text_[pos_] != u'\n') ++pos_;
      } else if (text_.mid(pos_, 2) == u"/*") {
        const qsizetype end = text_.indexOf(QStringLiteral("*/"), pos_ + 2);
        pos_ = end < 0 ? text_.size() : end + 2;
      } else {
        return;
      }
    }
  }

  // Past the closing character; a doubled one stands for itself.
  void SkipEnclosed(QChar close) {
    ++pos_;
    while (pos_ < text_.size()) {
      if (text_[pos_++] != close) continue;
      if (pos_ < text_.size() && text_[pos_] == close && close != u']') {
        ++pos_;
        continue;
      }
      return;
    }
  }

  const QString& text_;
  qsizetype pos_ = 0;
};

bool IsWord(const Token& token, const char* word) {
  return token.kind == Token::Word && token.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool IsName(const Token& token) { return token.kind == Token::Word || token.kind == Token::QuotedName; }

// Keywords that end a FROM list at its own nesting level.
bool EndsFromList(const Token& token) {
  for (const char* word : {"WHERE", "GROUP", "ORDER", "HAVING", "LIMIT", "WINDOW", "UNION", "INTERSECT", "EXCEPT", "OFFSET",
                           "FETCH", "FOR", "RETURNING"})
    if (IsWord(token, word)) return true;
  return false;
}

}  // namespace

bool IsCompoundQuery(const QString& statement) {
  Scanner scanner(statement);
  for (Token token = scanner.Next(); token.kind != Token::End; token = scanner.Next())
    if (IsWord(token, "UNION") || IsWord(token, "INTERSECT") || IsWord(token, "EXCEPT")) return true;
  return false;
}

int TableReferenceCount(const QString& statement, const QString& table) {
  Scanner scanner(statement);
  std::vector<bool> inFromList{false};  // per nesting level
  bool expectTable = false;
  int count = 0;
  Token token = scanner.Next();
  while (token.kind != Token::End) {
    if (expectTable && (IsWord(token, "ONLY") || IsWord(token, "LATERAL"))) {
      token = scanner.Next();
      continue;
    }
    if (expectTable && IsName(token)) {
      // A dotted name: catalog, schema and table; its last part is the table.
      QString last = token.text;
      token = scanner.Next();
      while (token.kind == Token::Punctuation && token.text == u".") {
        token = scanner.Next();
        if (!IsName(token)) break;
        last = token.text;
        token = scanner.Next();
      }
      if (last.compare(table, Qt::CaseInsensitive) == 0) ++count;
      expectTable = false;
      continue;
    }
    expectTable = false;
    if (token.kind == Token::Punctuation && token.text == u"(") {
      inFromList.push_back(false);
    } else if (token.kind == Token::Punctuation && token.text == u")") {
      if (inFromList.size() > 1) inFromList.pop_back();
    } else if (IsWord(token, "FROM")) {
      inFromList.back() = true;
      expectTable = true;
    } else if (IsWord(token, "JOIN") || IsWord(token, "STRAIGHT_JOIN")) {
      expectTable = true;
    } else if (token.kind == Token::Punctuation && token.text == u",") {
      expectTable = inFromList.back();
    } else if (EndsFromList(token)) {
      inFromList.back() = false;
    }
    token = scanner.Next();
  }
  return count;
}

}  // namespace ado
