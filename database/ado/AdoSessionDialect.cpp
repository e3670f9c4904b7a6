/*
 * Asks the server, with one query per call, for the session setting that decides how it reads
 * backslashes and quotes, and turns it into an SqlDialect. PostgreSQL and the MySQL family are
 * asked; any other server gets the default dialect.
 */
#include "AdoSessionDialect.h"

#include "AdoConnection.h"
#include "AdoError.h"
#include "AdoSqlText.h"

namespace ado {
namespace {

QString Setting(Connection& connection, const QString& query) {
  ResultSet result = connection.Run(query, {}, connection.CommandTimeout(), RowReading::Whole);
  // A missing result set, no row, or an empty or NULL first cell all count as no value, so the
  // dialect is never guessed.
  if (!result.rows || result.rows->RowCount() == 0 || result.rows->Value(0, 0).IsEmptyOrNull()) {
    throw ComError(kUnspecifiedError, QStringLiteral("ADO.Connection"), QStringLiteral("%1 returned no value").arg(query));
  }
  return result.rows->Value(0, 0).ToPlainText().trimmed();
}

}  // namespace

SqlDialect SessionDialect(Connection& connection) {
  const QString dbms = connection.DbmsName();
  if (dbms.contains(QLatin1String("PostgreSQL"), Qt::CaseInsensitive)) {
    const QString conforming = Setting(connection, QStringLiteral("SHOW standard_conforming_strings"));
    return SqlDialect{conforming.compare(QLatin1String("on"), Qt::CaseInsensitive) != 0, false};
  }
  if (IsMySqlFamily(dbms)) {
    const QString mode = Setting(connection, QStringLiteral("SELECT @@SESSION.sql_mode"));
    // Backslashes escape unless NO_BACKSLASH_ESCAPES is in the mode. ANSI_QUOTES is read on its
    // own: a mode of just ANSI_QUOTES gives escapes true and ansiQuotes true.
    const bool escapes = !mode.contains(QLatin1String("NO_BACKSLASH_ESCAPES"), Qt::CaseInsensitive);
    const bool ansiQuotes = mode.contains(QLatin1String("ANSI_QUOTES"), Qt::CaseInsensitive);
    return SqlDialect{escapes, escapes && !ansiQuotes, true, !ansiQuotes};
  }
  return SqlDialect{};
}

}  // namespace ado
