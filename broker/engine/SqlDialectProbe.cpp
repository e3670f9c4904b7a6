#include "SqlDialectProbe.h"

#include <ado/AdoSqlText.h>

#include <sql.h>
#include <sqlext.h>

namespace {

QString DbmsName(CMorvelDatabase& database) {
  char name[128] = {0};
  SQLSMALLINT length = 0;
  const SQLRETURN rc = SQLGetInfo(database.GetActiveConnection()->Handle(), SQL_DBMS_NAME, name, sizeof name, &length);
  return SQL_SUCCEEDED(rc) ? QString::fromUtf8(name) : QString();
}

std::optional<QString> ReadSetting(CMorvelDatabase& database, const QString& query, QString& errorText) {
  CMorvelRecordset recordset;
  std::optional<QString> value;
  if (recordset.Open(errorText, database.GetActiveConnection(), query, 0)) {
    QString text;
    if (!recordset.IsEof() && recordset.GetFieldValue(0, text, QString())) value = text.trimmed();
    else errorText = QStringLiteral("%1 returned no value").arg(query);
  }
  recordset.Close();
  return value;
}

}  // namespace

std::optional<SqlDialect> ReadSqlDialect(CMorvelDatabase& database, QString& errorText) {
  try {
    const QString dbms = DbmsName(database);
    if (dbms.contains(QLatin1String("PostgreSQL"), Qt::CaseInsensitive)) {
      const auto conforming = ReadSetting(database, QStringLiteral("SHOW standard_conforming_strings"), errorText);
      if (!conforming) return std::nullopt;
      return SqlDialect{conforming->compare(QLatin1String("on"), Qt::CaseInsensitive) != 0, false};
    }
    if (ado::IsMySqlFamily(dbms)) {
      const auto mode = ReadSetting(database, QStringLiteral("SELECT @@SESSION.sql_mode"), errorText);
      if (!mode) return std::nullopt;
      const bool escapes = !mode->contains(QLatin1String("NO_BACKSLASH_ESCAPES"), Qt::CaseInsensitive);
      const bool ansiQuotes = mode->contains(QLatin1String("ANSI_QUOTES"), Qt::CaseInsensitive);
      return SqlDialect{escapes, escapes && !ansiQuotes, true};
    }
    return SqlDialect{};
  } catch (const ado::ComError& error) {
    errorText = error.Description();
    return std::nullopt;
  }
}
