#pragma once
// The declared sizes of a table's columns, as the server's own catalog gives them: a driver
// reports a guess for some (PostgreSQL's varchar without a size as 255, MariaDB's datetime(6)
// with no fraction digits), and a server keeps a value beyond them changed without an error
// (blanks beyond a text's size dropped, fraction digits of a second rounded or cut), so a value
// moved into such a column is measured against the size the table declares.
#include "DBCatalog.h"

#include <cstdint>
#include <map>
#include <string>

class TDereviDB;

struct TDeclaredSizes {
  std::map<std::string, std::int64_t> Characters;      // a text column's size in characters
  std::map<std::string, std::int64_t> FractionDigits;  // the fraction digits of a second a time keeps
};

// By column name. Empty on SQLite, which keeps a value beyond its column's declared size as it is,
// and where the catalog cannot be read.
TDeclaredSizes DeclaredSizes(TDereviDB& db, const TObjectName& table);
