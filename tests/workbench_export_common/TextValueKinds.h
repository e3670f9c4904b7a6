#pragma once
// Every value kind of a server through the text export and compared, value by value, with the
// server's own text of it, as the export writes a value: delimited ones whole (trimmed unless
// quoted), fixed-length ones cut to their width with line breaks and tabs as blanks; NULL and ''
// empty; bytes as their hexadecimal literal.
#include "ExportEndpoints.h"
#include "ValueKinds.h"

#include <string>
#include <vector>

namespace exporttest {

// Every kind arrives as its text; each kind the text paths refuse (TextPathRefusals) fails the run
// with its name and the reason.
void ExpectValueKindsExported(const Endpoint& e, bool fixed);

// A kind of the server's own catalog (CatalogKinds) in a table of its own, column k, and the
// server's text of its values.
struct CatalogKindTable {
  std::string type;
  std::string name;
  valuekinds::Kind kind;
  valuekinds::Rows source = {};
  std::string select = {};  // "SELECT id, k FROM <name> ORDER BY id"
  bool itsText = false;     // `source` is the server's own text, not the value's exact form
};
// Every kind `e`'s catalog lists that the fixture has values for, each in its table; a kind the
// fixture does not name fails.
std::vector<CatalogKindTable> CatalogKindTables(const Endpoint& e);

// A value as a path wrote it, in the kind's form: text and bytes (their literal) as they are, a bit
// string written as the literal of its bytes (MariaDB's BIT) as its digits.
valuekinds::Text FieldInForm(const valuekinds::Kind& kind, const std::string& field);

// Every catalog kind through the text export: each value as the server's text of it (as the export
// writes it: trimmed, bytes as their literal), or the run refused, naming the column. What became
// of each kind is printed.
void ExpectCatalogKindsExported(const Endpoint& e, bool fixed);

}  // namespace exporttest
