#pragma once
// The new-table designer's engine: the rows of the design grid, which of Size, Precision and
// Scale a type takes (from its create parameters), and the CREATE TABLE script built from the
// rows. Each name the user typed is one name: when it is not a plain identifier it is quoted
// whole with the driver's identifier quote (that quote doubled inside); an owner comes apart. A
// default value is written between the type's literal delimiters with embedded delimiters
// doubled (and backslashes too for a server that reads them as escapes), so a value such as
// O'Brien or C:\temp cannot end or change the literal.
#include "DBCatalog.h"

#include <string>
#include <vector>

// One row of the design grid, cells as typed.
struct TNewTableRow {
  std::string Name;
  std::string DataType;
  std::string Size;
  std::string Precision;
  std::string Scale;
  std::string Default;
  std::string Null;  // "", " ", "null" or "not null"
};

// The grid column a cell edit goes to next, and which numbers a type takes.
enum TDesignColumn { kColName = 0, kColType, kColSize, kColPrecision, kColScale, kColDefault, kColNull };

// The record of `types` whose type name equals `typeName` exactly; none is written to the debug
// log ("GetDataTypeStruct returned null").
const TDBTypeInfo* GetDataTypeStruct(const std::vector<TDBTypeInfo>& types, const std::string& typeName);

// The type's create parameters name a length (Size applies).
bool TakesLength(const TDBTypeInfo& type);
// The type's create parameters name a precision (Precision and Scale apply).
bool TakesPrecision(const TDBTypeInfo& type);
// The driver names no create parameters for the type (it may still take numbers).
bool NamesNoParameters(const TDBTypeInfo& type);
// Precision and Scale may be given: the type names a precision, or names no parameters at all.
bool TakesPrecisionAndScale(const TDBTypeInfo& type);
// Where the cursor goes once a type was chosen: Size, Precision or Default.
TDesignColumn ColumnAfterType(const TDBTypeInfo& type);

// What one build of the script gave.
enum class TBuildOutcome {
  Built,        // Script holds the new text
  NoTableName,  // the table name is blank: Status says so; the script stays, creation refused
  MissingType,  // a named row has no type: the script stays, creation refused
  UnknownType,  // a type not in the driver's list: nothing changes
  BadNumber,    // Size, Precision or Scale holds more than digits: Status says where
  UnquotableName,  // a name needs quoting and the driver has no quote: Status names it
};
struct TCreateScriptBuild {
  TBuildOutcome Outcome = TBuildOutcome::Built;
  std::string Script;
  bool Ready = false;  // Built with at least one column
  std::string Status;
};

// The script for `rows` (the walk ends at the first row whose name is blank); `identifierQuote`
// blank or empty means the driver has none; `keywords` are the driver's reserved words besides
// ODBC's (comma-separated); `backslashEscapes`: the server reads a backslash in a literal as an
// escape; `owner` (blank: none) is written before the table name.
TCreateScriptBuild BuildCreateScript(const std::string& tableName, const std::vector<TNewTableRow>& rows,
                                     const std::vector<TDBTypeInfo>& types,
                                     const std::string& identifierQuote, const std::string& keywords,
                                     bool backslashEscapes = false, const std::string& owner = "");

// `value` as a default of `type`: enclosed in its literal delimiters (embedded suffixes, and
// with `backslashEscapes` backslashes, doubled) when the type has a prefix and the value is not
// already enclosed.
std::string DefaultLiteral(const std::string& value, const TDBTypeInfo& type, bool backslashEscapes = false);
