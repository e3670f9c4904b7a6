#include "NewTableScript.h"

#include "Glob.h"
#include "SqlLiteral.h"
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
// reserved words are quoted. A name the user types is always one name, whatever it holds.
bool IsPlainName(const std::string& name, const QString& keywords) {
  return ado::IsPlainIdentifier(QString::fromStdString(name), SQL_IC_MIXED, keywords);
}

std::string QuotedName(const std::string& name, const QString& quote) {
  return ado::QuoteIdentifier(QString::fromStdString(name), quote).toStdString();
}

std::string ColumnName(const std::string& name, const QString& quote, const QString& keywords) {
  return IsPlainName(name, keywords) ? name : QuotedName(name, quote);
}

std::string TableName(const std::string& owner, const std::string& name, const QString& quote,
                      const QString& keywords) {
  const std::string table = ColumnName(name, quote, keywords);
  return owner.empty() ? table : ColumnName(owner, quote, keywords) + "." + table;
}

// The first name of the design that is not a plain identifier, where the driver has no quote to
// write it with; "" when every name can be written.
std::string UnwritableName(const std::string& tableName, const std::vector<TNewTableRow>& rows,
                           const QString& quote, const QString& keywords) {
  if (!quote.isEmpty()) return {};
  if (!IsPlainName(tableName, keywords)) return tableName;
  for (const TNewTableRow& row : rows) {
    const std::string name = TrimText(row.Name);
    if (name.empty()) break;
    if (!IsPlainName(name, keywords)) return name;
  }
  return {};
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
// scale adds nothing. A type whose create parameters name nothing may still take numbers (the
// driver does not say), so what the user typed is kept and the server judges it.
std::string SizeClause(const TNewTableRow& row, const TDBTypeInfo& type) {
  const std::string size = TrimText(row.Size);
  const std::string precision = TrimText(row.Precision);
  const std::string scale = TrimText(row.Scale);
  if (TakesLength(type)) return size.empty() ? std::string() : "(" + size + ")";
  if (TakesPrecisionAndScale(type) && !precision.empty() && !scale.empty())
    return "(" + precision + ", " + scale + ")";
  return {};
}

// Why numbers typed for the row are left out of its line; "" when none are.
std::string NumbersLeftOut(const TNewTableRow& row, const TDBTypeInfo& type) {
  if (TakesPrecisionAndScale(type) || (TrimText(row.Precision).empty() && TrimText(row.Scale).empty()))
    return {};
  return "Precision and scale of " + TrimText(row.Name) + " are left out: " + row.DataType + " takes none";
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

bool NamesNoParameters(const TDBTypeInfo& type) { return TrimText(type.CreateParams).empty(); }

bool TakesPrecisionAndScale(const TDBTypeInfo& type) {
  return TakesPrecision(type) || NamesNoParameters(type);
}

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
  return EnclosedLiteral(value, prefix, suffix, backslashEscapes);
}

TCreateScriptBuild BuildCreateScript(const std::string& tableName, const std::vector<TNewTableRow>& rows,
                                     const std::vector<TDBTypeInfo>& types,
                                     const std::string& identifierQuote, const std::string& keywords,
                                     bool backslashEscapes, const std::string& owner) {
  TCreateScriptBuild build;
  if (TrimText(tableName).empty()) {
    build.Outcome = TBuildOutcome::NoTableName;
    build.Status = "Table Name is empty. Cannot proceed";
    return build;
  }
  const QString quote = QString::fromStdString(TrimText(identifierQuote));
  const QString reserved = QString::fromStdString(keywords);
  if (const std::string name = UnwritableName(TrimText(tableName), rows, quote, reserved); !name.empty()) {
    build.Outcome = TBuildOutcome::UnquotableName;
    build.Status = name + " is not a plain name, and the driver has no quote to write it with";
    return build;
  }
  std::string script = "create table " + TableName(TrimText(owner), TrimText(tableName), quote, reserved) + "(";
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
    if (const std::string leftOut = NumbersLeftOut(row, *type); !leftOut.empty()) build.Status = leftOut;
    script += "\n" + ColumnLine(row, *type, quote, reserved, backslashEscapes);
    if (i + 1 < rows.size() && !NameBlank(rows[i + 1])) script += ",";
    ++columns;
  }
  build.Script = script + "\n)";
  build.Ready = columns > 0;
  return build;
}
