#include "CreateTable.h"

#include "Glob.h"
#include "Todbc.h"
#include "ado/AdoSqlText.h"

#include <sql.h>
#include <sqlext.h>

#include <QString>

#include <algorithm>
#include <optional>

namespace {

constexpr int kMaxTypeAttempts = 32;
constexpr int kNamePadding = 25;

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

std::string Clause(const TTargetType& type, const TDBFields& column) {
  if (type.Length)
    return "(" + std::to_string(std::min(type.MaxSize, column.DisplaySize)) + ")";
  if (type.Scale)
    return "(" + std::to_string(column.ColumnSize) + ", " + std::to_string(column.Decimals) + ")";
  if (type.Precision) return "(" + std::to_string(column.ColumnSize) + ")";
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
bool Holds(const TTargetType& type, const TDBFields& column) {
  if (type.Length) return type.MaxSize >= column.DisplaySize;
  if (IsApproximate(type.DataType) && IsApproximate(column.SQLType)) return type.MaxSize >= column.ColumnSize;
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

}  // namespace

TCreateTableTarget CreateTableTargetOf(TDereviDB& target) {
  return {target.TypeInfoList, target.MaxTableNameLen, target.MaxColumnNameLen,
          target.IdentifierCase, target.IdentifierQuote,
          target.TypeListMarksAutoNumbering()};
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
  TTriedTypes tried;
  std::optional<TTargetType> first;
  for (int attempt = 0; attempt < kMaxTypeAttempts; ++attempt) {
    const auto found = std::find_if(
        target.TypeInfoList.begin(), target.TypeInfoList.end(), [&](const TDBTypeInfo& t) {
          return t.DataType == sqlType && (t.AutoUniqueValue == 0 || !target.TypeListMarksAutoNumbering);
        });
    if (found != target.TypeInfoList.end()) {
      const TTargetType type = TypeOf(*found);
      if (Holds(type, column)) return type;
      if (!first) first = type;
    }
    const std::int16_t next = NextFallbackType(sqlType, tried);
    // A larger type is looked for among the first one's kind only.
    if (next == sqlType || (first && KindOf(next) != KindOf(first->DataType))) break;
    sqlType = next;
  }
  return first.value_or(TTargetType{});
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
  const std::size_t maxName = target.MaxTableNameLen;
  if (maxName > 0 && CharacterCount(TrimText(tableName)) > maxName) {
    tableName = CutCharacters(tableName, maxName);
    ShowInfoMsg("Length for the table name you specified was greater than what is allowed. The "
                "name has been truncated to: " + tableName);
  }
  // A name with a blank is quoted with the target's own quote (the bracket form is not SQL).
  const bool quoted = TrimText(tableName).find(' ') != std::string::npos;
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
    sql += type.Name + Clause(type, columns[i]);
    if (i + 1 < columns.size()) sql += ", ";
    sql += "\r\n";
  }
  return sql + ")";
}
