#pragma once
// Rows per block fetch. A driver that reads a result from its server in fetches of its own size
// pays for every block that ends inside one of them, so a block is made a multiple of that size
// (or, when smaller, a size that divides it).
#include <sql.h>

#include <string>

// The rows the connection's driver reads from its server per round trip, 0 when it has no such
// size. The PostgreSQL driver has one while UseDeclareFetch is on: Fetch, else 100. Each setting
// comes from `connectionString` (what the connection was opened with, empty for a data source
// name alone) or else from the data source's settings in odbc.ini.
SQLULEN DriverFetchRows(SQLHDBC connection, const std::string& connectionString);

// The block size for a reader that wants `wantedRows` (at least 1) on a driver that fetches
// `driverRows` (0: none): the largest multiple of `driverRows` that is not above `wantedRows`;
// below one fetch, the largest divisor of it that is not, unless that is under half of
// `wantedRows` (then `wantedRows`).
SQLULEN FetchBlockRows(SQLULEN wantedRows, SQLULEN driverRows);
