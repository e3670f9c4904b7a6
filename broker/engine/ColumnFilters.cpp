/*
 * Applies a job's column filters to the current row: each filter reads the field its argument
 * names, Base64-encodes or decodes that text, then reshapes it with a chain of steps separated by
 * "^". Encoding filters run insertion steps and decoding filters run deletion steps. RunFilter
 * codes the value first, then runs the steps in order, and stops at the first step that fails. A
 * braced filter applies its coder once more after the chain. ApplyColumnFilters appends one result
 * for each filter that produced one, and a field that holds bytes instead of text yields a result
 * flagged noText.
 */
#include "ColumnFilters.h"

#include "JobRecords.h"
#include "LeadingInteger.h"
#include "QueryBinding.h"

#include <QByteArray>
#include <QStringList>

#include <algorithm>

namespace {

// The integer at the start of a token; a token that is not there gives -1.
int TokenInteger(const QStringList& tokens, qsizetype index) {
  // LeadingInteger gives 0, not -1, for a token without digits, so "LEFT(x,ab)" reads position 0.
  return index < tokens.size() ? LeadingInteger(tokens[index]) : -1;
}

// A step such as "LEFT(1,xy)" cut at "(", "," and ")"; runs of them count as one.
QStringList ChainStepTokens(const QString& step) {
  QStringList tokens;
  QString token;
  for (QChar c : step) {
    if (c == u'(' || c == u',' || c == u')') {
      // std::exchange hands over the collected token and leaves `token` empty, so empty pieces are
      // never appended: "LEFT(1,,x)" gives LEFT, 1, x.
      if (!token.isEmpty()) tokens.append(std::exchange(token, QString()));
    } else {
      token.append(c);
    }
  }
  // A last token without a closing bracket still counts, so "LEFT(1,xy" also gives three tokens.
  if (!token.isEmpty()) tokens.append(token);
  return tokens;
}

enum class ChainSide { None, Left, Right };

ChainSide SideOf(const QStringList& tokens) {
  // A step made only of brackets and commas, such as "()", has no tokens and so no side.
  if (tokens.isEmpty()) return ChainSide::None;
  if (tokens[0].compare(u"LEFT", Qt::CaseInsensitive) == 0) return ChainSide::Left;
  if (tokens[0].compare(u"RIGHT", Qt::CaseInsensitive) == 0) return ChainSide::Right;
  return ChainSide::None;
}

// Text handed to or taken from Base64 is the value's narrow form, which is UTF-8 here.
QString EncodeText(const QString& text) {
  // Base64 output is pure ASCII, so reading it as Latin-1 loses nothing.
  return QString::fromLatin1(text.toUtf8().toBase64());
}

QString DecodeText(const QString& text) {
  // Characters outside the alphabet ("=", blanks, line breaks) are skipped by the decoder.
  QByteArray bytes = QByteArray::fromBase64(text.toUtf8());
  // The decoded bytes are cut at the first zero byte, so nothing after it reaches the result.
  qsizetype zero = bytes.indexOf('\0');
  if (zero >= 0) bytes.truncate(zero);
  return QString::fromUtf8(bytes);
}

using ChainStep = bool (*)(const QString&, QString&);
using Coder = QString (*)(const QString&);

bool RunFilter(const QString& value, const QString& chain, bool braced, QString& result,
               Coder code, ChainStep applyStep) {
  QString working = code(value);
  // With no chain the coded value is the result, and `braced` has no effect: the coder runs only
  // once.
  if (chain.isEmpty()) {
    result = working;
    return true;
  }
  // "LEFT(0,x)^RIGHT(1,y)" runs two steps, left to right, each on the previous step's output;
  // empty pieces from "^^" are skipped.
  for (const QString& step : chain.split(u'^', Qt::SkipEmptyParts)) {
    // A failed step leaves `result` untouched and makes the whole filter produce nothing.
    if (!applyStep(step, working)) return false;
  }
  // The second coding uses the same coder, so a braced decode filter decodes twice.
  result = braced ? code(working) : working;
  return true;
}

}  // namespace

bool InsertChainStep(const QString& step, QString& text) {
  const QStringList tokens = ChainStepTokens(step);
  const ChainSide side = SideOf(tokens);
  const int position = TokenInteger(tokens, 1);
  const QString insertion = tokens.size() > 2 ? tokens[2] : QString();
  // A step fails when its name is neither LEFT nor RIGHT, when its position is negative, or when
  // it has no text to insert.
  if (side == ChainSide::None || position < 0 || insertion.isEmpty()) return false;
  const qsizetype length = text.size();
  // With "abcd" (length 4), RIGHT(1,xy) gives at = 3 and "abcxyd"; LEFT(9,xy) is clamped to 4 and
  // gives "abcdxy".
  qsizetype at = side == ChainSide::Left ? position : length - position;
  at = std::clamp<qsizetype>(at, 0, length);
  text.insert(at, insertion);
  return true;
}

bool DeleteChainStep(const QString& step, QString& text) {
  const QStringList tokens = ChainStepTokens(step);
  const ChainSide side = SideOf(tokens);
  const int position = TokenInteger(tokens, 1);
  const int count = TokenInteger(tokens, 2);
  if (side == ChainSide::None || position < 0 || count < 0) return false;
  const qsizetype length = text.size();
  // With "abcdef" (length 6), RIGHT(1,2) gives at = 6 - 2 - 1 = 3 and removes "de", leaving
  // "abcf"; LEFT(1,2) removes "bc".
  qsizetype at = side == ChainSide::Left ? position : length - count - position;
  // A start before the text is moved to 0: RIGHT(5,3) on "abcdef" gives -2, then 0, and removes
  // "abc".
  at = std::max<qsizetype>(at, 0);
  // A start at or past the end removes nothing, yet the step still succeeds; the count is cut to
  // what remains.
  if (at < length) text.remove(at, std::min<qsizetype>(count, length - at));
  return true;
}

bool Base64EncodeFilter(const QString& value, const QString& chain, bool braced, QString& result) {
  return RunFilter(value, chain, braced, result, EncodeText, InsertChainStep);
}

bool Base64DecodeFilter(const QString& value, const QString& chain, bool braced, QString& result) {
  return RunFilter(value, chain, braced, result, DecodeText, DeleteChainStep);
}

void ApplyColumnFilters(CMorvelRecordset& recordset, const std::vector<ST_Filter>& filters,
                        FilterResults& results) {
  for (const ST_Filter& filter : filters) {
    QString fieldName = filter.argument;
    // The argument may be written as "#ID#"; with every "#" removed, it reads field "ID".
    fieldName.remove(u'#');
    QString value;
    if (!ReadFieldText(recordset, fieldName, value)) {
      // A field that cannot be read as text gives a result only when it holds bytes; any other
      // failure gives no result, so the column keeps its own value.
      if (HoldsBytes(recordset, fieldName)) results.push_back(FilterResult{filter.column, {}, true});
      continue;
    }
    QString result;
    bool produced = false;
    // The function name is matched regardless of case; any other name produces nothing for this
    // filter.
    if (filter.function.compare(u"BASE64_ENCODING", Qt::CaseInsensitive) == 0) {
      produced = Base64EncodeFilter(value, filter.chain, filter.braced != 0, result);
    } else if (filter.function.compare(u"BASE64_DECODING", Qt::CaseInsensitive) == 0) {
      produced = Base64DecodeFilter(value, filter.chain, filter.braced != 0, result);
    }
    // Only a filter that produced a value adds a result; binding then uses it in place of the
    // field whose placeholder equals `column`.
    if (produced) results.push_back(FilterResult{filter.column, result});
  }
}
