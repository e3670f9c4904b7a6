/*
 * Reads the dialect from the database's active connection, turning a missing connection or an ADO
 * error into no value with its reason.
 */
#include "SqlDialectProbe.h"

#include <ado/AdoSessionDialect.h>

std::optional<SqlDialect> ReadSqlDialect(CMorvelDatabase& database, QString& errorText) {
  try {
    const ado::ConnectionPtr connection = database.GetActiveConnection();
    if (!connection) {
      errorText = QStringLiteral("The database is not open.");
      return std::nullopt;
    }
    return ado::SessionDialect(*connection);
  } catch (const ado::ComError& error) {
    errorText = error.Description();
    return std::nullopt;
  }
}
