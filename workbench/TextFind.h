#pragma once
// Finding and replacing in a text the way the find-and-replace window does it: plain or regular
// expression, with or without letter case, whole words only, forwards or backwards. Positions are
// indexes into the QString (UTF-16). Replace All plans its replacements on the text as it stands:
// each replacement is counted, the search goes on behind the replaced match (one character further
// after an empty match), so a replacement that holds the find text never loops.
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

struct TFindOptions {
  bool CaseSensitive = false;
  bool WholeWord = false;
  bool RegularExpression = false;
  bool Backward = false;
};

struct TTextMatch {
  qsizetype Start = -1;
  qsizetype Length = 0;
  bool Found() const { return Start >= 0; }
  qsizetype End() const { return Start + Length; }
};

class TTextFinder {
 public:
  TTextFinder(const QString& find, const TFindOptions& options);

  // False for an empty find text or a regular expression that does not compile; Error says why.
  bool Valid() const;
  QString Error() const;
  const TFindOptions& Options() const { return options_; }

  // Forwards: the first match that starts at `from` or later. Backwards: the last match that ends
  // at `from` or earlier.
  TTextMatch FindFrom(const QString& text, qsizetype from) const;

  // The matches Replace All replaces, from `from` in the search direction, in the order they are
  // met; `confirm` (when given) is asked about each match and a No leaves it.
  std::vector<TTextMatch> PlanReplaceAll(const QString& text, qsizetype from,
                                         const std::function<bool(const TTextMatch&)>& confirm) const;

 private:
  TTextMatch FirstFrom(const QString& text, qsizetype from) const;
  TTextMatch LastEndingBy(const QString& text, qsizetype limit) const;
  // The matches from `from` on that end by `until`, each search going on behind the last match.
  std::vector<TTextMatch> MatchesBetween(const QString& text, qsizetype from, qsizetype until) const;
  bool IsWholeWord(const QString& text, const QRegularExpressionMatch& match) const;

  QString find_;
  TFindOptions options_;
  QRegularExpression pattern_;
};

// `items` with `text` at the top when no item equals it regardless of letter case, cut to `limit`
// items: the remembered texts of a search combo.
QStringList WithRecentText(const QStringList& items, const QString& text, int limit = 20);
