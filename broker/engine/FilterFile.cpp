/*
 * Parses a filter file's text into ST_Filter records, one line at a time, with a small tokenizer
 * that remembers its position within the line between calls. ParseFilterText first removes every
 * blank, then splits at line breaks and skips empty lines. It stops at the first line
 * ParseFilterLine rejects, records that line, and keeps the filters parsed before it.
 */
#include "FilterFile.h"

#include <QStringList>

namespace {

// A token as the classic string tokenizer finds it: delimiters at the position are skipped, the
// token runs to the next delimiter, which is consumed. Empty at the end of the line.
class Tokenizer {
 public:
  explicit Tokenizer(const QString& line) : line(line) {}

  // Delimiters at the current position are skipped first, so the first Next('=') on "==a=b" gives
  // "a"; without a later delimiter the token runs to the end of the line.
  std::optional<QString> Next(QChar delimiter) {
    while (position < line.size() && line[position] == delimiter) ++position;
    if (position >= line.size()) return std::nullopt;
    qsizetype end = line.indexOf(delimiter, position);
    QString token = line.mid(position, end < 0 ? -1 : end - position);
    position = end < 0 ? line.size() : end + 1;
    return token;
  }

  // Consumes one character, and only when it is the expected one.
  bool SkipIf(QChar expected) {
    if (position >= line.size() || line[position] != expected) return false;
    ++position;
    return true;
  }

 private:
  // Holds a reference only, so the line must outlive the tokenizer.
  const QString& line;
  qsizetype position = 0;
};

}  // namespace

std::optional<ST_Filter> ParseFilterLine(const QString& line) {
  Tokenizer tokens(line);
  ST_Filter filter;
  std::optional<QString> column = tokens.Next(QLatin1Char('='));
  if (!column) return std::nullopt;
  filter.column = *column;
  // The "{" counts only when it directly follows the "=" that Next has just consumed.
  filter.braced = tokens.SkipIf(QLatin1Char('{')) ? 1 : 0;
  std::optional<QString> function = tokens.Next(QLatin1Char('('));
  // "#ID#=BASE64_ENCODING(#ID#)LEFT(1,x);" gives function "BASE64_ENCODING" and argument "#ID#";
  // the argument ends at the first ")", so it cannot contain one.
  std::optional<QString> argument = function ? tokens.Next(QLatin1Char(')')) : std::nullopt;
  if (!argument) return std::nullopt;
  filter.function = *function;
  filter.argument = *argument;
  // The braced form's chain ends at "}", the plain form's at ";"; without the closing character
  // the chain runs to the end of the line, and with nothing left it stays empty.
  std::optional<QString> rest = tokens.Next(filter.braced ? QLatin1Char('}') : QLatin1Char(';'));
  // Blanks are removed here as well, because ParseFilterLine can be called without
  // ParseFilterText.
  if (rest) filter.chain = QString(*rest).remove(QLatin1Char(' '));
  return filter;
}

FilterFileContent ParseFilterText(QString text) {
  FilterFileContent content;
  // Blanks are removed from the whole text, including those inside arguments and inserted chain
  // text.
  text.remove(QLatin1Char(' '));
  for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    std::optional<ST_Filter> filter = ParseFilterLine(line);
    if (!filter) {
      content.malformedLine = line;
      // Lines after the first malformed one are not parsed.
      break;
    }
    content.filters.push_back(*filter);
  }
  return content;
}
