#include "CreateTable.h"

#include "Glob.h"
#include "SourceRoutes.h"
#include "Todbc.h"
#include "ado/AdoSqlText.h"

#include <sql.h>
#include <sqlext.h>

#include <QString>

#include <algorithm>
#include <cstdint>
#include <optional>

namespace {

constexpr int kMaxTypeAttempts = 32;
constexpr int kNamePadding = 25;
constexpr std::int32_t kDoubleDigits = 15;
constexpr std::int32_t kOneByteCharTextLength = 4;

bool Contains(const char* text, const char* word) {
  return QString::fromUtf8(text).contains(QLatin1String(word), Qt::CaseInsensitive);
}

// The quote character; a blank means the driver has none.
QString Quote(const TCreateTableTarget& target) {
  return QString::fromStdString(TrimText(target.IdentifierQuote));
}

// `type` joins the tried set when it is one of the five that the chain may turn back to.
std::int16_t TurnTo(std::int16_t type, TTriedTypes& tried) {
  if (type == SQL_CHAR || type == SQL_VARCHAR || type == SQL_LONGVARCHAR || type == SQL_FLOAT ||
      type == SQL_DOUBLE)
    tried.insert(type);
  return type;
}

std::string CutCharacters(const std::string& text, std::size_t characters) {
  return QString::fromUtf8(text).left(qsizetype(characters)).toStdString();
}

// The digits of an unsigned integer type's largest value; 0 for other types.
std::int32_t UnsignedDigits(std::int16_t sqlType) {
  switch (sqlType) {
    case SQL_TINYINT: return 3;
    case SQL_SMALLINT: return 5;
    case SQL_INTEGER: return 10;
    case SQL_BIGINT: return 20;
    default: return 0;
  }
}

// A column's digits: a driver may count an unsigned integer's as its signed type's (MariaDB's
// BIGINT UNSIGNED is described with 19).
std::int32_t Digits(const TDBFields& column) {
  return column.Unsigned ? std::max(column.ColumnSize, UnsignedDigits(column.SQLType)) : column.ColumnSize;
}

// A column's length: its bytes for a binary one (whose display size counts two hexadecimal digits
// a byte, which a fixed-length type would pad the values to), else its characters.
std::int32_t LengthOf(const TDBFields& column) {
  const bool bytes = column.SQLType == SQL_BINARY || column.SQLType == SQL_VARBINARY || column.SQLType == SQL_LONGVARBINARY;
  return bytes && column.ColumnSize > 0 ? column.ColumnSize : column.DisplaySize;
}

std::string Clause(const TTargetType& type, const TDBFields& column) {
  if (type.Length)
    return "(" + std::to_string(std::min(type.MaxSize, LengthOf(column))) + ")";
  if (type.Scale)
    return "(" + std::to_string(Digits(column)) + ", " + std::to_string(column.Decimals) + ")";
  if (type.Precision) return "(" + std::to_string(Digits(column)) + ")";
  return {};
}

bool IsApproximate(std::int16_t sqlType) {
  return sqlType == SQL_FLOAT || sqlType == SQL_REAL || sqlType == SQL_DOUBLE;
}

enum class TTypeKind { Approximate, Characters, Bytes, Other };

TTypeKind KindOf(std::int16_t sqlType) {
  if (IsApproximate(sqlType)) return TTypeKind::Approximate;
  if (sqlType == SQL_CHAR || sqlType == SQL_VARCHAR || sqlType == SQL_LONGVARCHAR) return TTypeKind::Characters;
  if (sqlType == SQL_BINARY || sqlType == SQL_VARBINARY || sqlType == SQL_LONGVARBINARY) return TTypeKind::Bytes;
  return TTypeKind::Other;
}

// Whether `type` takes the column's values whole: a length as long as its display size, a
// floating type with as many digits (a single-precision FLOAT loses a double's).
bool Holds(const TTargetType& type, const TDBFields& column, const TCreateTableTarget& target) {
  if (type.Length) return !target.LengthsAreLimits || type.MaxSize >= LengthOf(column);
  // Drivers give a double 15 or 17 digits, and SQLite's a declared size beyond any double's.
  if (IsApproximate(type.DataType) && IsApproximate(column.SQLType))
    return type.MaxSize >= std::min(column.ColumnSize, kDoubleDigits);
  return true;
}

TTargetType TypeOf(const TDBTypeInfo& info) {
  TTargetType type;
  type.Name = info.TypeName;
  type.Length = Contains(info.CreateParams, "length");
  type.Precision = Contains(info.CreateParams, "precision");
  type.Scale = Contains(info.CreateParams, "scale");
  // A scale on a floating type (MySQL's FLOAT(M,D)) rounds its values: left out, with the precision.
  if (type.Scale && IsApproximate(info.DataType)) type.Precision = type.Scale = false;
  type.MaxSize = info.ColumnSize;
  type.DataType = info.DataType;
  return type;
}

bool IsExactNumber(std::int16_t sqlType) {
  switch (sqlType) {
    case SQL_NUMERIC:
    case SQL_DECIMAL:
    case SQL_BIGINT:
    case SQL_INTEGER:
    case SQL_SMALLINT:
    case SQL_TINYINT: return true;
    default: return false;
  }
}

bool IsTimestamp(std::int16_t sqlType) { return sqlType == SQL_TIMESTAMP || sqlType == SQL_TYPE_TIMESTAMP; }

bool IsTime(std::int16_t sqlType) { return sqlType == SQL_TIME || sqlType == SQL_TYPE_TIME; }

// "timestamptz", "timestamp with time zone"; not "timestamp without time zone".
bool NamesTimeZone(const std::string& typeName) {
  const QString name = QString::fromStdString(typeName).trimmed();
  return name.endsWith(QLatin1String("tz"), Qt::CaseInsensitive) ||
         name.contains(QLatin1String("with time zone"), Qt::CaseInsensitive);
}

// The finest fraction the servers here keep: microseconds.
constexpr int kFractionDigits = 6;

// A zone type of the target gives way to the standard type without one (`zoneless`) for a source
// without a zone; a type without a clause is asked for every fraction digit (a bare DATETIME or
// TIME keeps whole seconds).
void KeepFractionsWhole(TTargetType& type, const TDBFields& column, const char* zoneless) {
  if (NamesTimeZone(type.Name) && !NamesTimeZone(column.TypeName)) type.Name = zoneless;
  if (type.Clause.empty()) type.Clause = "(" + std::to_string(kFractionDigits) + ")";
}

// Whether a type's sign fits an exact column searched at `sqlType`: an unsigned integer takes an
// unsigned type of its own SQL type (a signed one fails its largest values) or any wider type; a
// signed column never takes an unsigned type.
bool SignFits(const TDBTypeInfo& type, std::int16_t sqlType, const TDBFields& column) {
  if (!IsExactNumber(type.DataType)) return true;
  if (!column.Unsigned) return !type.Unsigned;
  return sqlType != column.SQLType || type.Unsigned;
}

// The fallback chain from `sqlType`: the first type that holds the column whole, else the first
// one found of that kind, marked as not whole.
TTargetType SearchTypeChain(std::int16_t sqlType, const TCreateTableTarget& target,
                            const TDBFields& column) {
  TTriedTypes tried;
  std::optional<TTargetType> first;
  for (int attempt = 0; attempt < kMaxTypeAttempts; ++attempt) {
    const auto found = std::find_if(
        target.TypeInfoList.begin(), target.TypeInfoList.end(), [&](const TDBTypeInfo& t) {
          return t.DataType == sqlType && (t.AutoUniqueValue == 0 || !target.TypeListMarksAutoNumbering) &&
                 SignFits(t, sqlType, column);
        });
    if (found != target.TypeInfoList.end()) {
      TTargetType type = TypeOf(*found);
      type.Clause = Clause(type, column);
      if (Holds(type, column, target)) return type;
      if (!first) {
        first = type;
        first->Whole = false;
      }
    }
    const std::int16_t next = NextFallbackType(sqlType, tried);
    // A larger type is looked for among the first one's kind only.
    if (next == sqlType || (first && KindOf(next) != KindOf(first->DataType))) break;
    sqlType = next;
  }
  return first.value_or(TTargetType{});
}

// The widest variable-length type of the column's kind (a long one before another as wide):
// never a fixed-length type, which would pad shorter values.
std::optional<TTargetType> WidestVariableType(const TDBFields& column, const TCreateTableTarget& target) {
  // A bit string travels as its binary digits.
  const bool bytes = KindOf(column.SQLType) == TTypeKind::Bytes && !IsBitString(column);
  const std::int16_t longType = bytes ? SQL_LONGVARBINARY : SQL_LONGVARCHAR;
  const std::int16_t varType = bytes ? SQL_VARBINARY : SQL_VARCHAR;
  // A size the driver does not know (0 or less) counts as the widest.
  auto width = [](const TDBTypeInfo& t) {
    return t.ColumnSize <= 0 ? std::int64_t(INT64_MAX) : std::int64_t(t.ColumnSize);
  };
  const TDBTypeInfo* widest = nullptr;
  for (const TDBTypeInfo& t : target.TypeInfoList) {
    if ((t.DataType != longType && t.DataType != varType) ||
        (t.AutoUniqueValue != 0 && target.TypeListMarksAutoNumbering))
      continue;
    if (!widest || width(t) > width(*widest) ||
        (width(t) == width(*widest) && t.DataType == longType && widest->DataType != longType))
      widest = &t;
  }
  if (!widest) return std::nullopt;
  TTargetType type = TypeOf(*widest);
  if (type.Length) type.Clause = "(" + std::to_string(type.MaxSize) + ")";
  // Only a type without a length limit holds a value of any length.
  type.Whole = !type.Length || !target.LengthsAreLimits;
  return type;
}

// A column whose values travel as the server's text of a kind of its own, which the driver
// reports as text or as a double with a size that is not its values': the widest text holds it.
bool TravelsAsOwnText(const TDBFields& column) {
  if (IsBitString(column) || MayBeUnconstrainedNumeric(column)) return true;
  if (KindOf(column.SQLType) == TTypeKind::Characters) return !NamesCharacterType(column.TypeName) && !NamesBoolean(column.TypeName);
  return IsApproximate(column.SQLType) && !NamesFloatingType(column.TypeName);
}

// The target's type of the same name as the column's (its declared size left out) where it takes
// no size, which holds the values as the source does (another size would cut them).
std::optional<TTargetType> TypeNamedAsColumns(const TDBFields& column, const TCreateTableTarget& target) {
  const QString name = QString::fromStdString(column.TypeName).section('(', 0, 0).trimmed();
  const auto same = std::find_if(target.TypeInfoList.begin(), target.TypeInfoList.end(), [&](const TDBTypeInfo& t) {
    return !name.isEmpty() && name.compare(QString::fromUtf8(t.TypeName), Qt::CaseInsensitive) == 0 &&
           QString::fromUtf8(t.CreateParams).trimmed().isEmpty();
  });
  if (same == target.TypeInfoList.end()) return std::nullopt;
  return TypeOf(*same);
}

// A MySQL-family target's BIT of the bit string's width, which takes its bytes; elsewhere none
// (its binary digits go as text).
std::optional<TTargetType> BitType(const TDBFields& column, const TCreateTableTarget& target) {
  if (target.TypeListMarksAutoNumbering) return std::nullopt;
  const auto bit = std::find_if(target.TypeInfoList.begin(), target.TypeInfoList.end(), [](const TDBTypeInfo& t) {
    return QString::fromUtf8(t.TypeName).compare(QLatin1String("BIT"), Qt::CaseInsensitive) == 0;
  });
  if (bit == target.TypeInfoList.end()) return std::nullopt;
  TTargetType type = TypeOf(*bit);
  type.Clause = "(" + std::to_string(column.ColumnSize) + ")";
  return type;
}

// A boolean's type: one named for booleans where the target has it, else its bit type.
TTargetType BooleanType(const TCreateTableTarget& target, const TDBFields& column) {
  const auto named = std::find_if(target.TypeInfoList.begin(), target.TypeInfoList.end(), [](const TDBTypeInfo& t) {
    return t.DataType == SQL_BIT && NamesBoolean(t.TypeName);
  });
  return named != target.TypeInfoList.end() ? TypeOf(*named) : SearchTypeChain(SQL_BIT, target, column);
}

}  // namespace

// A source that keeps values longer than a column declares (SQLite) vouches for no length.
bool SizeUnknown(const TDBFields& column) {
  const TTypeKind kind = KindOf(column.SQLType);
  return !column.SizeIsLimit && (kind == TTypeKind::Characters || kind == TTypeKind::Bytes);
}

TCreateTableTarget CreateTableTargetOf(TDereviDB& target) {
  return {target.TypeInfoList, target.MaxTableNameLen, target.MaxColumnNameLen,
          target.IdentifierCase, target.IdentifierQuote,
          target.TypeListMarksAutoNumbering(), target.DeclaredLengthsAreLimits()};
}

std::int16_t NextFallbackType(std::int16_t sqlType, TTriedTypes& tried) {
  auto was = [&](std::int16_t type) { return tried.count(type) != 0; };
  switch (sqlType) {
    case SQL_CHAR: return was(SQL_VARCHAR) ? sqlType : TurnTo(SQL_VARCHAR, tried);
    case SQL_NUMERIC: return SQL_DECIMAL;
    case SQL_DECIMAL: return SQL_REAL;
    case SQL_INTEGER: return SQL_BIGINT;
    case SQL_SMALLINT: return SQL_INTEGER;
    case SQL_FLOAT: return TurnTo(was(SQL_DOUBLE) ? SQL_CHAR : SQL_DOUBLE, tried);
    case SQL_REAL: return TurnTo(SQL_FLOAT, tried);
    case SQL_DOUBLE: return TurnTo(was(SQL_FLOAT) ? SQL_CHAR : SQL_FLOAT, tried);
    case SQL_DATE:
    case SQL_TIME: return SQL_TIMESTAMP;
    case SQL_TIMESTAMP: return TurnTo(SQL_CHAR, tried);
    case SQL_VARCHAR:
      if (was(SQL_LONGVARCHAR)) return sqlType;
      return TurnTo(was(SQL_CHAR) ? SQL_LONGVARCHAR : SQL_CHAR, tried);
    case SQL_LONGVARCHAR: return was(SQL_CHAR) ? sqlType : TurnTo(SQL_CHAR, tried);
    case SQL_BINARY: return SQL_VARBINARY;
    case SQL_VARBINARY: return SQL_LONGVARBINARY;
    case SQL_LONGVARBINARY: return TurnTo(SQL_CHAR, tried);
    case SQL_BIGINT: return SQL_NUMERIC;
    case SQL_TINYINT: return SQL_SMALLINT;
    case SQL_BIT: return SQL_TINYINT;
    default: return sqlType;
  }
}

TTargetType FindTargetType(std::int16_t sqlType, const TCreateTableTarget& target,
                           const TDBFields& column) {
  if (IsBitString(column))
    if (const std::optional<TTargetType> bits = BitType(column, target)) return *bits;
  if (TravelsAsOwnText(column) && !IsBitString(column))
    if (const std::optional<TTargetType> same = TypeNamedAsColumns(column, target)) return *same;
  if (SizeUnknown(column) || TravelsAsOwnText(column))
    if (const std::optional<TTargetType> widest = WidestVariableType(column, target)) return *widest;
  if (NamesBoolean(column.TypeName)) return BooleanType(target, column);
  // A fixed-length type pads shorter values (an ENUM's, a CHAR's read without its blanks).
  // PostgreSQL's one-byte "char", which its driver reports as CHAR(1), shows a byte beyond 127 as
  // an escape of four characters.
  TDBFields sized = column;
  if (sqlType == SQL_CHAR) {
    sqlType = SQL_VARCHAR;
    sized.DisplaySize = std::max(sized.DisplaySize, kOneByteCharTextLength);
  }
  // SQLite keeps a 64-bit integer in an integer column of any declared size.
  if (!column.SizeIsLimit && (sqlType == SQL_TINYINT || sqlType == SQL_SMALLINT || sqlType == SQL_INTEGER))
    sqlType = SQL_BIGINT;
  TTargetType type = SearchTypeChain(sqlType, target, sized);
  // A kind the target has no type for travels as its text.
  if (type.Name == TTargetType{}.Name && KindOf(sqlType) != TTypeKind::Bytes)
    if (const std::optional<TTargetType> widest = WidestVariableType(column, target)) return *widest;
  if (IsExactNumber(sqlType) && IsApproximate(type.DataType)) {
    // Exact digits go as text: its characters are the digits, sign and point.
    TTargetType text = SearchTypeChain(SQL_VARCHAR, target, column);
    if (text.Name != TTargetType{}.Name) return text;
    type.Whole = false;
  }
  if (IsTimestamp(sqlType) && IsTimestamp(type.DataType)) KeepFractionsWhole(type, column, "timestamp");
  if (IsTime(sqlType) && IsTime(type.DataType)) KeepFractionsWhole(type, column, "time");
  return type;
}

std::vector<std::string> ColumnsTheTargetCannotHold(const std::vector<TDBFields>& columns,
                                                    const TCreateTableTarget& target) {
  std::vector<std::string> problems;
  for (const TDBFields& column : columns) {
    const TTargetType type = FindTargetType(column.SQLType, target, column);
    if (!column.NameProblem.empty())
      problems.push_back(column.Name + " - " + column.NameProblem);
    else if (type.Name == TTargetType{}.Name)
      problems.push_back(column.Name + " - the target has no type for " + column.TypeName);
    else if (!type.Whole)
      problems.push_back(column.Name + " - " + type.Name + type.Clause + " cannot hold every " +
                         column.TypeName + " value");
  }
  return problems;
}

std::string TargetColumnName(const std::vector<TDBFields>& columns, std::size_t position,
                             const TCreateTableTarget& target) {
  QString name = QString::fromStdString(columns[position].Name);
  if (target.IdentifierCase == SQL_IC_UPPER) name = name.toUpper();
  if (target.IdentifierCase == SQL_IC_LOWER) name = name.toLower();
  const std::size_t max = target.MaxColumnNameLen;
  if (max > 0 && CharacterCount(TrimText(name.toStdString())) > max) {
    const QString cut = name.left(qsizetype(max));
    name = cut;
    const QString number = QString::number(position);
    for (std::size_t earlier = 0; earlier < position; ++earlier) {
      const QString other = QString::fromStdString(CutCharacters(columns[earlier].Name, max));
      if (other.compare(cut, Qt::CaseInsensitive) == 0) {
        name = cut.left(qsizetype(max) - number.size()) + number;
        break;
      }
    }
  }
  return ado::QuoteIdentifier(name, Quote(target)).toStdString();
}

std::string BuildCreateTable(std::string& tableName, const std::vector<TDBFields>& columns,
                             const TCreateTableTarget& target) {
  // The name is created, looked up and stored without blanks around it.
  tableName = TrimText(tableName);
  const std::size_t maxName = target.MaxTableNameLen;
  if (maxName > 0 && CharacterCount(TrimText(tableName)) > maxName) {
    tableName = CutCharacters(tableName, maxName);
    ShowInfoMsg("Length for the table name you specified was greater than what is allowed. The "
                "name has been truncated to: " + tableName);
  }
  // A name with a blank is quoted with the target's own quote (the bracket form is not SQL).
  const bool quoted = tableName.find(' ') != std::string::npos;
  std::string sql = "create table " +
                    (quoted ? ado::QuoteIdentifier(QString::fromStdString(tableName), Quote(target))
                                  .toStdString()
                            : tableName) +
                    " (\r\n";
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const std::string name = TrimText(TargetColumnName(columns, i, target));
    const TTargetType type = FindTargetType(columns[i].SQLType, target, columns[i]);
    sql += "\t";
    sql += CharacterCount(name) >= std::size_t(kNamePadding) ? name + " "
                                                              : PadRight(name, kNamePadding, ' ');
    sql += type.Name + type.Clause;
    if (i + 1 < columns.size()) sql += ", ";
    sql += "\r\n";
  }
  return sql + ")";
}
