#pragma once
// The declared sizes of a table's character columns, as the server's own catalog gives them: a
// driver reports a guess for some (PostgreSQL's varchar without a size as 255, a long one as a
// long text), and a server cuts blanks beyond the size without an error, so a value moved into
// such a column is measured against the size the table declares.
#include "DBCatalog.h"

#include <cstdint>
#include <map>
#include <string>

class TDereviDB;

// Each character column's declared size in characters, by column name. Empty on SQLite, which
// keeps a text longer than its column declares, and where the catalog cannot be read.
std::map<std::string, std::int64_t> DeclaredTextSizes(TDereviDB& db, const TObjectName& table);
