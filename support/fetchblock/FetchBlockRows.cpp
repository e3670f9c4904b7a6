#include "FetchBlockRows.h"

#include "ConnectionStringItems.h"

#include <odbcinst.h>
#include <sqlext.h>

#include <algorithm>
#include <charconv>
#include <optional>
#include <strings.h>

namespace {

// The driver's own rows per fetch while UseDeclareFetch is on and Fetch is not a count.
constexpr SQLULEN kPostgresDefaultFetchRows = 100;

std::string InfoText(SQLHDBC connection, SQLUSMALLINT item) {
  char text[256] = {};
  SQLSMALLINT length = 0;
  if (!SQL_SUCCEEDED(SQLGetInfo(connection, item, text, sizeof text, &length))) return {};
  return text;
}

bool IsPostgresDriver(SQLHDBC connection) {
  return InfoText(connection, SQL_DRIVER_NAME).starts_with("psqlodbc");
}

// A driver setting by its name or its short name, as the connection string gives it (the last
// one wins, as in the driver) or else as the data source's settings do.
std::optional<std::string> Setting(const std::vector<ConnectionStringItem>& items,
                                   const std::string& dataSource, const char* name,
                                   const char* shortName) {
  std::optional<std::string> value;
  for (const ConnectionStringItem& item : items)
    if (strcasecmp(item.key.c_str(), name) == 0 || strcasecmp(item.key.c_str(), shortName) == 0)
      value = item.value;
  if (value || dataSource.empty()) return value;
  char text[64] = {};
  const char* const absent = "\x01";
  SQLGetPrivateProfileString(dataSource.c_str(), name, absent, text, sizeof text, "odbc.ini");
  if (std::string(text) != absent) return text;
  return std::nullopt;
}

// The driver reads its numbers as C's atoi does: leading blanks, digits, anything after ignored.
long LeadingNumber(const std::string& text) {
  const char* begin = text.c_str();
  while (*begin == ' ' || *begin == '\t') ++begin;
  long number = 0;
  std::from_chars(begin, text.c_str() + text.size(), number);
  return number;
}

}  // namespace

SQLULEN DriverFetchRows(SQLHDBC connection, const std::string& connectionString) {
  if (!IsPostgresDriver(connection)) return 0;
  const std::vector<ConnectionStringItem> items = ParseConnectionStringItems(connectionString);
  const std::string dataSource = InfoText(connection, SQL_DATA_SOURCE_NAME);
  const std::optional<std::string> declareFetch = Setting(items, dataSource, "UseDeclareFetch", "B6");
  if (!declareFetch || LeadingNumber(*declareFetch) == 0) return 0;
  const std::optional<std::string> fetch = Setting(items, dataSource, "Fetch", "A7");
  const long rows = fetch ? LeadingNumber(*fetch) : 0;
  return rows > 0 ? SQLULEN(rows) : kPostgresDefaultFetchRows;
}

SQLULEN FetchBlockRows(SQLULEN wantedRows, SQLULEN driverRows) {
  wantedRows = std::max<SQLULEN>(wantedRows, 1);
  if (driverRows == 0) return wantedRows;
  if (wantedRows >= driverRows) return wantedRows / driverRows * driverRows;
  // Below half the rows wanted, more calls cost more than what a block across fetches does.
  for (SQLULEN rows = wantedRows; rows * 2 >= wantedRows; --rows)
    if (driverRows % rows == 0) return rows;
  return wantedRows;
}
