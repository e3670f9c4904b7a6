/*
 * Compiles the find text once into a QRegularExpression, escaped unless regular-expression mode is
 * on, and runs every search through FirstFrom, which drops matches failing the whole-word test by
 * retrying one character after their start. Backward search and Replace All are built from
 * repeated forward searches: LastEndingBy keeps the last forward match that ends by its limit, and
 * MatchesBetween collects successive matches, which PlanReplaceAll reverses when searching
 * backwards and then filters through the confirm callback.
 */
#include "TextFind.h"

#include <algorithm>

namespace {

// Letters, digits and the underscore are what the whole-word test counts as part of a word.
bool IsWordChar(QChar c) { return c.isLetterOrNumber() || c == '_'; }

}  // namespace

TTextFinder::TTextFinder(const QString& find, const TFindOptions& options)
    : find_(find), options_(options) {
  QRegularExpression::PatternOptions flags = QRegularExpression::UseUnicodePropertiesOption;
  if (!options.CaseSensitive) flags |= QRegularExpression::CaseInsensitiveOption;
  // Lets ^ and $ match at each line of a multi-line text.
  if (options.RegularExpression) flags |= QRegularExpression::MultilineOption;
  pattern_ = QRegularExpression(options.RegularExpression ? find : QRegularExpression::escape(find), flags);
}

bool TTextFinder::Valid() const { return !find_.isEmpty() && pattern_.isValid(); }

QString TTextFinder::Error() const {
  if (find_.isEmpty()) return "Nothing to find";
  return pattern_.isValid() ? QString() : "The regular expression is not valid: " + pattern_.errorString();
}

bool TTextFinder::IsWholeWord(const QString& text, const QRegularExpressionMatch& match) const {
  if (!options_.WholeWord) return true;
  const qsizetype start = match.capturedStart(), end = match.capturedEnd();
  // Finding "id" in "o.id,": start 2, end 4; '.' before and ',' after are not word characters, so
  // it counts, whereas in "oid" the preceding 'o' rejects it.
  return (start == 0 || !IsWordChar(text[start - 1])) && (end >= text.size() || !IsWordChar(text[end]));
}

TTextMatch TTextFinder::FirstFrom(const QString& text, qsizetype from) const {
  while (from <= text.size()) {
    // The text comes from a QString, so its UTF-16 needs no check on each of many searches.
    const QRegularExpressionMatch match =
        pattern_.match(text, from, QRegularExpression::NormalMatch,
                       QRegularExpression::DontCheckSubjectStringMatchOption);
    if (!match.hasMatch()) break;
    if (IsWholeWord(text, match)) return {match.capturedStart(), match.capturedLength()};
    // Retrying one character after the rejected start still finds a later match that overlaps the
    // rejected one.
    from = match.capturedStart() + 1;
  }
  return {};
}

TTextMatch TTextFinder::LastEndingBy(const QString& text, qsizetype limit) const {
  TTextMatch last;
  // Example: "abab", find "ab", limit 3: the match at 0 (ending 2) is kept, the match at 2 ends at
  // 4, past the limit, so Start 0 is returned.
  for (qsizetype from = 0; from <= limit;) {
    const TTextMatch match = FirstFrom(text, from);
    if (!match.Found() || match.Start > limit) break;
    if (match.End() <= limit) last = match;
    from = match.Start + 1;
  }
  return last;
}

TTextMatch TTextFinder::FindFrom(const QString& text, qsizetype from) const {
  if (!Valid()) return {};
  // Out-of-range positions are pulled into the text, so -5 searches from 0.
  from = std::clamp<qsizetype>(from, 0, text.size());
  return options_.Backward ? LastEndingBy(text, from) : FirstFrom(text, from);
}

std::vector<TTextMatch> TTextFinder::MatchesBetween(const QString& text, qsizetype from,
                                                    qsizetype until) const {
  std::vector<TTextMatch> matches;
  while (from <= text.size()) {
    const TTextMatch match = FirstFrom(text, from);
    if (!match.Found() || match.End() > until) break;
    matches.push_back(match);
    // After an empty match the search moves one character on; otherwise it would find the same
    // empty match again forever.
    from = match.Length > 0 ? match.End() : match.End() + 1;
  }
  return matches;
}

std::vector<TTextMatch> TTextFinder::PlanReplaceAll(
    const QString& text, qsizetype from, const std::function<bool(const TTextMatch&)>& confirm) const {
  if (!Valid()) return {};
  from = std::clamp<qsizetype>(from, 0, text.size());
  std::vector<TTextMatch> found = options_.Backward ? MatchesBetween(text, 0, from)
                                                    : MatchesBetween(text, from, text.size());
  // Reversed, so the match nearest to `from` comes first.
  if (options_.Backward) std::reverse(found.begin(), found.end());
  std::vector<TTextMatch> planned;
  for (const TTextMatch& match : found)
    if (!confirm || confirm(match)) planned.push_back(match);
  return planned;
}

QStringList WithRecentText(const QStringList& items, const QString& text, int limit) {
  QStringList out = items;
  // An item equal to the text apart from case keeps its place and spelling; cutting from the end
  // drops the oldest items first.
  if (!out.contains(text, Qt::CaseInsensitive)) out.prepend(text);
  while (out.size() > limit) out.removeLast();
  return out;
}
