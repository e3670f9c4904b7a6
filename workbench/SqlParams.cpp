/*
 * Finds the named places of a query text, lists the literal forms a driver's types offer, guesses
 * a family for a typed value and pastes values in as literals. FindParams and SubstituteParams
 * read a place the same way: the marker, a check through StartsParam that it is no cast, then the
 * longest run of name characters. TypeFamilies turns the driver's type list into the entries whose
 * indexes TSQLParam::TypeIndex and GuessTypeFamily refer to. ParamLiteral turns a value and its
 * entry's prefix and suffix into the text that SubstituteParams puts in place of each name.
 */
#include "SqlParams.h"

#include "Glob.h"
#include "SqlLiteral.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Passed to TextToInt as its fallback value; GuessTypeFamily only compares the printed result with
// the text, so this value needs no special handling.
constexpr int kNotANumber = -9999;

// The length of the name that starts at `from`.
std::size_t NameLength(const std::string& sql, std::size_t from) {
  std::size_t end = from;
  while (end < sql.size() && IsParamNameChar(sql[end])) ++end;
  return end - from;
}

// A marker right after a name, a closing bracket or a closing quote is a cast ("a::int"), not
// a parameter.
bool StartsParam(const std::string& sql, std::size_t at) {
  if (at == 0) return true;
  const char before = sql[at - 1];
  // For example, in "a::int" and "'1'::int" the marker follows "a" or a quote and is skipped,
  // while in "= ::a" it follows a blank and starts a parameter.
  return !IsParamNameChar(before) && before != ')' && before != ']' && before != '"' && before != '\'';
}

bool IsSharedFamily(const std::string& family) {
  // Only these three names are shared by many driver types, so only they are merged by literal
  // form in TypeFamilies.
  return family == "Character" || family == "Numeric" || family == "Date time";
}

int FirstStartingWith(const std::vector<TTypeFamily>& families, const std::string& start) {
  for (std::size_t i = 0; i < families.size(); ++i)
    if (families[i].Family.rfind(start, 0) == 0) return int(i);
  return -1;
}

bool ReadsAsDateTime(const QString& text, const QLocale& locale) {
  // Tries a date and time reading, then a date-only reading, in both the short and the long format
  // of the locale, before falling back to ISO form.
  for (QLocale::FormatType format : {QLocale::ShortFormat, QLocale::LongFormat}) {
    if (locale.toDateTime(text, format).isValid() || locale.toDate(text, format).isValid())
      return true;
  }
  return QDateTime::fromString(text, Qt::ISODate).isValid() ||
         QDate::fromString(text, Qt::ISODate).isValid();
}

// What a value may be when no closing delimiter protects it.
bool IsBareLiteral(const std::string& value, bool afterPrefix) {
  static const QRegularExpression number(
      R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)");
  static const QRegularExpression hexDigits(R"(^[0-9A-Fa-f]+$)");
  static const QRegularExpression word(R"(^(?i)(true|false|null)$)");
  const QString text = QString::fromStdString(value);
  // After a prefix, the value may only be hex digits; for example, "1F" passes and "1G" or an
  // empty value fails.
  if (afterPrefix) return hexDigits.match(text).hasMatch();
  // The number pattern accepts "12", "-3.", ".5" and "1.5e3" but not "1e" or "1,5"; the words are
  // matched in any letter case.
  return number.match(text).hasMatch() || word.match(text).hasMatch();
}

}  // namespace

bool IsParamNameChar(char c) {
  const unsigned char code = static_cast<unsigned char>(c);
  // The range from '_' to 'z' takes '_', '`' and a to z together.
  return (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') || (code >= '_' && code <= 'z');
}

int FindParams(const std::string& sql, const std::string& marker, std::vector<TSQLParam>& params) {
  // Used is cleared even when the marker is empty, so an empty marker leaves every parameter
  // unused.
  for (TSQLParam& param : params) param.Used = false;
  if (marker.empty()) return 0;
  int found = 0;
  // After each hit, at is moved past the marker before the next search, so the search always moves
  // forward; a marker followed by no name character gives the empty name, which is counted and
  // listed like any other.
  for (std::size_t at = sql.find(marker); at != std::string::npos; at = sql.find(marker, at)) {
    if (!StartsParam(sql, at)) {
      at += marker.size();
      continue;
    }
    at += marker.size();
    const std::string name = sql.substr(at, NameLength(sql, at));
    auto known = std::find_if(params.begin(), params.end(),
                              [&](const TSQLParam& param) { return param.Name == name; });
    // A name seen for the first time keeps TypeIndex -1 until a family is chosen for it.
    if (known == params.end()) params.push_back(TSQLParam{name, "", -1, true});
    else known->Used = true;
    ++found;
  }
  return found;
}

// Any code outside the three ranges returns the driver's own type name, so such a type becomes a
// family of its own.
std::string TypeFamilyName(int sqlType, const std::string& typeName) {
  if (sqlType == 1 || sqlType == 12 || sqlType == -1) return "Character";
  if ((sqlType >= 2 && sqlType <= 8) || (sqlType >= -7 && sqlType <= -5)) return "Numeric";
  if (sqlType >= 9 && sqlType <= 11) return "Date time";
  return typeName;
}

std::vector<TTypeFamily> TypeFamilies(const std::vector<TDBTypeInfo>& types) {
  std::vector<TTypeFamily> families;
  for (const TDBTypeInfo& type : types) {
    // Types with Searchable 0 never get an entry.
    if (type.Searchable == 0) continue;
    TTypeFamily entry{TypeFamilyName(type.DataType, type.TypeName), type.LiteralPrefix,
                      type.LiteralSuffix};
    const bool listed = std::any_of(families.begin(), families.end(), [&](const TTypeFamily& f) {
      return f.Family == entry.Family && f.Prefix == entry.Prefix && f.Suffix == entry.Suffix;
    });
    // Two types that both map to Character with prefix and suffix ' give one entry, while one with
    // another prefix adds a second; any other type is always added, even with the same name as an
    // earlier one.
    if (!IsSharedFamily(entry.Family) || !listed) families.push_back(std::move(entry));
  }
  return families;
}

int GuessTypeFamily(const std::string& text, const std::vector<TTypeFamily>& families,
                    const QLocale& locale) {
  // The date test runs first, so text that the locale reads as a date is a date even if it is also
  // made only of digits.
  if (ReadsAsDateTime(QString::fromStdString(text), locale)) return FirstStartingWith(families, "Date");
  const std::string trimmed = TrimText(text);
  const int number = TextToInt(trimmed, kNotANumber);
  // Printing an int never gives a plus sign or leading zeros, so " 42 " counts as a number but
  // "042" and "+42" fall through to Char.
  if (std::to_string(number) == trimmed) return FirstStartingWith(families, "Num");
  return FirstStartingWith(families, "Char");
}

TParamLiteral ParamLiteral(const std::string& value, const std::string& prefix,
                           const std::string& suffix, bool backslashEscapes) {
  // A type without a suffix has nothing to close its literal, so the value itself must be a bare
  // number, hex run or keyword; for example, "12" becomes 12 and "abc" is refused with "it is not
  // a number".
  if (suffix.empty()) {
    if (!IsBareLiteral(value, !prefix.empty()))
      return {false, {}, prefix.empty() ? "it is not a number" : "it is not a run of hex digits"};
    return {true, prefix + value, {}};
  }
  return {true, EnclosedLiteral(value, prefix, suffix, backslashEscapes), {}};
}

std::string SubstituteParams(const std::string& sql, const std::string& marker,
                             const std::map<std::string, std::string>& literals) {
  if (marker.empty()) return sql;
  std::string out;
  std::size_t from = 0;
  // from marks how much of sql is already copied to out; each pass copies the text up to the
  // marker and then decides what replaces the marker and name.
  for (std::size_t at = sql.find(marker); at != std::string::npos; at = sql.find(marker, from)) {
    out += sql.substr(from, at - from);
    const std::size_t nameStart = at + marker.size();
    if (!StartsParam(sql, at)) {
      // A cast keeps its marker, and the scan goes on right behind it.
      out += marker;
      from = nameStart;
      continue;
    }
    const std::size_t nameLength = NameLength(sql, nameStart);
    auto literal = literals.find(sql.substr(nameStart, nameLength));
    // With literals {a: '1'}, "x = ::a and y = ::ab" becomes "x = '1' and y = ::ab"; the unknown
    // name ab keeps its marker and text.
    out += literal != literals.end() ? literal->second : sql.substr(at, marker.size() + nameLength);
    from = nameStart + nameLength;
  }
  return out + sql.substr(from);
}
