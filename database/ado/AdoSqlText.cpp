#include "AdoSqlText.h"

#include <QStringList>

namespace ado {

QString QuoteIdentifier(const QString& name, const QString& quote) {
  if (quote.isEmpty()) return name;
  QString escaped = name;
  escaped.replace(quote, quote + quote);
  return quote + escaped + quote;
}

QString QualifiedName(const QString& schema, const QString& name, const QString& quote) {
  QString quotedName = QuoteIdentifier(name, quote);
  return schema.isEmpty() ? quotedName : QuoteIdentifier(schema, quote) + u'.' + quotedName;
}

QString QuoteTableReference(const QString& reference, const QString& quote) {
  QString trimmed = reference.trimmed();
  // Already quoted by the caller: taken as written.
  if (!quote.isEmpty() && trimmed.contains(quote)) return trimmed;
  QStringList parts = trimmed.split(u'.');
  for (QString& part : parts) part = QuoteIdentifier(part.trimmed(), quote);
  return parts.join(u'.');
}

}  // namespace ado
