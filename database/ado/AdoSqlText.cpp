/*
 * Builds identifier text for generated SQL. It quotes with the driver's quote string, and decides
 * whether a name may stand unquoted from its characters, the driver's case folding and both ODBC's
 * and the driver's keyword lists. It also joins catalog, schema and table parts with dots.
 */
#include "AdoSqlText.h"

#include <QStringList>

#include <sqlext.h>

namespace ado {

namespace {

bool ListsWord(QStringView keywords, QStringView word) {
  // Each comma-separated entry is trimmed and compared without regard to case, so an entry "
  // Select" matches select.
  for (QStringView keyword : keywords.tokenize(u',')) {
    if (keyword.trimmed().compare(word, Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

const QString& OdbcKeywords() {
  // The header's list runs ROWS and SCHEMA together.
  static const QString keywords =
      QString::fromLatin1(SQL_ODBC_KEYWORDS).replace(QLatin1String("ROWSSCHEMA"), QLatin1String("ROWS,SCHEMA"));
  return keywords;
}

bool IsReservedWord(const QString& name, const QString& driverKeywords) {
  return ListsWord(OdbcKeywords(), name) || ListsWord(driverKeywords, name);
}

}  // namespace

QString QuoteIdentifier(const QString& name, const QString& quote) {
  if (quote.isEmpty()) return name;
  QString escaped = name;
  // Example with the quote ": a"b becomes "a""b".
  escaped.replace(quote, quote + quote);
  return quote + escaped + quote;
}

bool IsPlainIdentifier(const QString& name, int identifierCase, const QString& driverKeywords) {
  if (name.isEmpty() || name.front().isDigit()) return false;
  for (QChar c : name) {
    const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    if (!letter && c != u'_' && !(c >= u'0' && c <= u'9')) return false;
    // An upper-case letter on a driver that folds unquoted names to lower case would be read as
    // another name, so Name is quoted there, while name is not.
    if (identifierCase == SQL_IC_LOWER && c.isUpper()) return false;
    if (identifierCase == SQL_IC_UPPER && c.isLower()) return false;
  }
  return !IsReservedWord(name, driverKeywords);
}

QString QuoteIdentifierIfNeeded(const QString& name, const QString& quote, int identifierCase,
                                const QString& driverKeywords) {
  return IsPlainIdentifier(name, identifierCase, driverKeywords) ? name : QuoteIdentifier(name, quote);
}

QString QualifiedName(const QString& schema, const QString& name, const QString& quote) {
  QString quotedName = QuoteIdentifier(name, quote);
  return schema.isEmpty() ? quotedName : QuoteIdentifier(schema, quote) + u'.' + quotedName;
}

QString QualifiedName(const QString& catalog, const QString& schema, const QString& name, const QString& quote) {
  QString qualified = QualifiedName(schema, name, quote);
  return catalog.isEmpty() ? qualified : QuoteIdentifier(catalog, quote) + u'.' + qualified;
}

QString QuoteTableReference(const QString& reference, const QString& quote) {
  QString trimmed = reference.trimmed();
  // Already quoted by the caller: taken as written.
  if (!quote.isEmpty() && trimmed.contains(quote)) return trimmed;
  // Splits on every dot: dbo.Orders with the quote " gives "dbo"."Orders". With an empty quote,
  // the trimmed parts come back joined unquoted.
  QStringList parts = trimmed.split(u'.');
  for (QString& part : parts) part = QuoteIdentifier(part.trimmed(), quote);
  return parts.join(u'.');
}

bool IsMySqlFamily(const QString& dbmsName) {
  // Matches either name as a substring, without regard to case.
  return dbmsName.contains(QLatin1String("MySQL"), Qt::CaseInsensitive) ||
         dbmsName.contains(QLatin1String("MariaDB"), Qt::CaseInsensitive);
}

}  // namespace ado
