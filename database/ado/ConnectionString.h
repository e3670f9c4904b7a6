#pragma once
// Turns an ADO-style connection string into the ODBC one handed to SQLDriverConnect.
#include <QString>

#include <vector>

namespace ado {

struct ConnectionItem {
  QString key;
  QString value;
};

// Splits "key=value;..." items with the reading the password mask shares
// (support/connstring/ConnectionStringItems.h).
std::vector<ConnectionItem> ParseConnectionString(const QString& text);

// The value written so that the driver manager reads it back unchanged: braced when it holds
// ";" or braces, begins with a quote, or has blanks at either end.
QString OdbcValueText(const QString& value);

// ADO keys become ODBC keys (User ID -> UID, Password -> PWD, Initial Catalog -> Database,
// Data Source -> DSN), Provider is dropped, Extended Properties is opened into its items; a
// text without "=" names a data source. Non-empty user and password replace UID and PWD.
QString ToOdbcConnectionString(const QString& adoConnectionString, const QString& user, const QString& password);

}  // namespace ado
