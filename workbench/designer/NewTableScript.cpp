#include "NewTableScript.h"

#include "Glob.h"
#include "SqlParams.h"
#include "ado/AdoSqlText.h"

#include <QString>
#include <QStringList>

#include <sqlext.h>

#include <algorithm>
#include <cctype>

namespace {

bool ParamsContain(const TDBTypeInfo& type, const char* word) {
  return QString::fromUtf8(type.CreateParams).contains(QLatin1String(word), Qt::CaseInsensitive);
}

// Plain names are written as typed, so a database that folds unquoted names still does so;
// reserved words are quoted.
bool IsPlainName(const QString& name, const QString& keywords) {
  return ado::IsPlainIdentifier(name, SQL_IC_MIXED, keywords);
}

std::string ColumnName(const std::string& name, const QString& quote, const QString& keywords) {
  const QString text = QString::fromStdString(name);
  return IsPlainName(text, keywords) ? name : ado::QuoteIdentifier(text, quote).toStdString();
}

std::string TableName(const std::string& name, const QString& quote, const QString& keywords) {
  const QString text = QString::fromStdString(name);
  const QStringList parts = text.split(u'.');
  if (std::all_of(parts.begin(), parts.end(), [&](const QString& part) { return IsPlainName(part, keywords); }))
    return name;
  return ado::QuoteTableReference(text, quote).toStdString();
}

bool IsWholeNumber(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// The first of Size, Precision and Scale of `row` that holds more than digits, or "".
std::string BadNumberCell(const TNewTableRow& row) {
  if (!IsWholeNumber(TrimText(row.Size))) return "Size";
  if (!IsWholeNumber(TrimText(row.Precision))) return "Precision";
  if (!IsWholeNumber(TrimText(row.Scale))) return "Scale";
  return {};
}

// "(size)" or "(precision, scale)" as the type's create parameters ask; a precision without a
// scale, or numbers the type does not take, add nothing.
std::string SizeClause(const TNewTableRow& row, const TDBTypeInfo& type) {
  const std::string size = TrimText(row.Size);
  const std::string precision = TrimText(row.Precision);
  const std::string scale = TrimText(row.Scale);
  if (TakesLength(type)) return size.empty() ? std::string() : "(" + size + ")";
  if (TakesPrecision(type) && !precision.empty() && !scale.empty())
    return "(" + precision + ", " + scale + ")";
  return {};
}

std::string ColumnLine(const TNewTableRow& row, const TDBTypeInfo& type, const QString& quote,
                       const QString& keywords, bool backslashEscapes) {
  std::string line = "\t" + ColumnName(TrimText(row.Name), quote, keywords) + "\t" + row.DataType +
                     SizeClause(row, type);
  if (!TrimText(row.Default).empty()) line += " default " + DefaultLiteral(row.Default, type, backslashEscapes);
  if (!TrimText(row.Null).empty()) line += " " + row.Null;
  return line;
}

bool NameBlank(const TNewTableRow& row) { return TrimText(row.Name).empty(); }

}  // namespace

const TDBTypeInfo* GetDataTypeStruct(const std::vector<TDBTypeInfo>& types, const std::string& typeName) {
  for (const TDBTypeInfo& type : types)
    if (typeName == type.TypeName) return &type;
  WriteDebugLog("GetDataTypeStruct returned null");
  return nullptr;
}

bool TakesLength(const TDBTypeInfo& type) { return ParamsContain(type, "leng"); }

bool TakesPrecision(const TDBTypeInfo& type) { return ParamsContain(type, "prec"); }

TDesignColumn ColumnAfterType(const TDBTypeInfo& type) {
  if (TakesLength(type)) return kColSize;
  return TakesPrecision(type) ? kColPrecision : kColDefault;
}

std::string DefaultLiteral(const std::string& value, const TDBTypeInfo& type, bool backslashEscapes) {
  const std::string prefix = TrimText(type.LiteralPrefix);
  const std::string suffix = TrimText(type.LiteralSuffix);
  if (prefix.empty()) return value;
  const bool enclosed = value.size() >= prefix.size() + suffix.size() && value.starts_with(prefix) &&
                        value.ends_with(suffix);
  if (enclosed) return value;
  if (suffix.empty()) return prefix + value;
  return ParamLiteral(value, prefix, suffix, backslashEscapes).Text;
}

TCreateScriptBuild BuildCreateScript(const std::string& tableName, const std::vector<TNewTableRow>& rows,
                                     const std::vector<TDBTypeInfo>& types,
                                     const std::string& identifierQuote, const std::string& keywords,
                                     bool backslashEscapes) {
  TCreateScriptBuild build;
  if (TrimText(tableName).empty()) {
    build.Outcome = TBuildOutcome::NoTableName;
    build.Status = "Table Name is empty. Cannot proceed";
    return build;
  }
  const QString quote = QString::fromStdString(TrimText(identifierQuote));
  const QString reserved = QString::fromStdString(keywords);
  std::string script = "create table " + TableName(TrimText(tableName), quote, reserved) + "(";
  std::size_t columns = 0;
  for (std::size_t i = 0; i < rows.size() && !NameBlank(rows[i]); ++i) {
    const TNewTableRow& row = rows[i];
    if (TrimText(row.DataType).empty()) {
      build.Outcome = TBuildOutcome::MissingType;
      return build;
    }
    const TDBTypeInfo* type = GetDataTypeStruct(types, row.DataType);
    if (!type) {
      build.Outcome = TBuildOutcome::UnknownType;
      return build;
    }
    if (const std::string cell = BadNumberCell(row); !cell.empty()) {
      build.Outcome = TBuildOutcome::BadNumber;
      build.Status = cell + " of " + TrimText(row.Name) + " must be a whole number";
      return build;
    }
    script += "\n" + ColumnLine(row, *type, quote, reserved, backslashEscapes);
    if (i + 1 < rows.size() && !NameBlank(rows[i + 1])) script += ",";
    ++columns;
  }
  build.Script = script + "\n)";
  build.Ready = columns > 0;
  return build;
}
