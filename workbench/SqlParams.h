#pragma once
// Query parameters: the `::name` places of a query text, the data type families a value can be
// given as, the guess of a family from what the user types, and the substitution of the values as
// literals. A value never changes what the statement does beyond being that value: it is quoted
// with its type's literal prefix and suffix (the suffix doubled inside it), and a value for a type
// without a suffix must be a plain number, TRUE, FALSE or NULL.
#include "DBCatalog.h"

#include <QLocale>

#include <map>
#include <string>
#include <vector>

// One parameter of a query window, kept between runs.
struct TSQLParam {
  std::string Name;    // as written after the marker, letter case kept
  std::string Value;   // as typed
  int TypeIndex = -1;  // the chosen entry of the type families; -1 until one is chosen
  bool Used = false;   // the name occurs in the text being run
};

// Whether `c` belongs to a parameter name: 0-9, A-Z, "_", "`" and a-z.
bool IsParamNameChar(char c);

// Clears Used on every parameter, then marks the names found after each `marker` of `sql`,
// appending new names in the order they are first found. Returns the number of markers found. A
// marker right after a name, ")", "]" or a quote is a cast ("a::int", "'1'::int"), not a marker.
int FindParams(const std::string& sql, const std::string& marker, std::vector<TSQLParam>& params);

// One entry of the type family list.
struct TTypeFamily {
  std::string Family;  // "Character", "Numeric", "Date time" or a type's own name
  std::string Prefix;  // the type's literal prefix and suffix; empty for most numbers
  std::string Suffix;
};

// The family of one SQL data type: "Character", "Numeric", "Date time", or `typeName`.
std::string TypeFamilyName(int sqlType, const std::string& typeName);
// The families of the searchable types of a driver's type list; the three shared families
// appear once per literal form, other types once each.
std::vector<TTypeFamily> TypeFamilies(const std::vector<TDBTypeInfo>& types);

// The family a value as typed most likely has: the first "Date..." entry when it reads as a date
// (and time) of `locale` or in ISO form, the first "Num..." entry when it is a whole number
// written plainly, else the first "Char..." entry; -1 when the list has no such entry.
int GuessTypeFamily(const std::string& text, const std::vector<TTypeFamily>& families,
                    const QLocale& locale);

// How a value goes into the text.
struct TParamLiteral {
  bool Valid = false;
  std::string Text;   // the literal, when valid
  std::string Error;  // why the value cannot stand as such a literal
};
// `value` between `prefix` and `suffix`, each suffix inside it doubled; `backslashEscapes` (a
// server that reads a backslash in a literal as an escape) doubles backslashes too. Without a
// suffix the value must be a plain number (hex digits after a prefix), TRUE, FALSE or NULL.
TParamLiteral ParamLiteral(const std::string& value, const std::string& prefix,
                           const std::string& suffix, bool backslashEscapes);

// `sql` with every `marker` + name replaced by the literal of that exact name (letter case
// counts). A name is always the longest run of name characters after the marker, so "::a" never
// touches "::ab"; inserted literals are not searched again. Casts and unknown names stay as they are.
std::string SubstituteParams(const std::string& sql, const std::string& marker,
                             const std::map<std::string, std::string>& literals);
