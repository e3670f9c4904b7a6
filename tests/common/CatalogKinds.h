#pragma once
// The kinds a server's own catalog lists, with boundary values for each: PostgreSQL's base, enum,
// range and multirange types of pg_catalog and the arrays of them, MariaDB's data types (its
// driver's type list, the types its data type plugins add, and the geometries, YEAR and JSON that
// neither names), and each of SQLite's storage classes under each declared affinity. The fixture names the values of every kind the catalog lists, or
// why a kind can have none; a kind it does not name is a kind a test must fail on, so that a new
// one is never skipped silently.
#include "ValueKinds.h"

#include <optional>
#include <string>
#include <vector>

namespace valuekinds {

struct CatalogKind {
  std::string type;                   // as the catalog names it
  std::string declared;               // the column type a table of it is made with
  Form form = Form::Text;
  std::vector<std::string> literals = {};  // SQL for each boundary value
  std::string noValue = {};                // why the kind can have no value; empty when it has values
};

// The kinds `server`'s catalog lists, in its order; `error` says why they could not be read.
std::vector<std::string> CatalogTypes(SQLHDBC dbc, Server server, std::string& error);

// The fixture's values for catalog kind `type` of `server`; none when the fixture does not name it.
std::optional<CatalogKind> FixtureKind(Server server, const std::string& type);

// A catalog kind as a kind of the value-kind table, in column `column`; its texts are the
// server's, read from the table it is written to.
Kind AsKind(const CatalogKind& kind, const std::string& column);

}  // namespace valuekinds
