/*
 * Names a row for log lines by "placeholder=value" pairs of the fields a query uses.
 */
#include "RowKey.h"

#include <QStringList>

QString RowKey(const RecordFields& row, const QString& query, const std::vector<ST_Prepared>& prepared) {
  QStringList parts;
  for (const ST_RecordField& field : row) {
    // A field is used when the query holds its placeholder exactly as spelled, or when a prepared
    // element names it in any case.
    bool used = query.contains(field.placeholder);
    for (const ST_Prepared& element : prepared) {
      used = used || SamePlaceholder(element.placeholder, field.placeholder);
    }
    if (used) parts << field.placeholder + u'=' + (field.isNull ? QStringLiteral("NULL") : field.value);
  }
  return parts.join(QLatin1String(", "));
}

QString AgentRowKey(const AgentRowMap& row, const QString& query) {
  QStringList parts;
  for (const auto& [key, value] : row) {
    // Keys match the query in any case, and pairs follow the map's sorted key order.
    if (query.contains(key, Qt::CaseInsensitive)) parts << key + u'=' + value;
  }
  return parts.join(QLatin1String(", "));
}
