#pragma once
// The CREATE TABLE statement that the export wizard proposes for a new target table: one column
// per result column of the SELECT, each with a name the target accepts and a type from the
// target's own type list (never an auto-increment type), falling back between SQL types where
// the target lacks one. Names are quoted with the target's identifier quote.
#include "DBCatalog.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class TDereviDB;

// What the builder reads from the target connection.
struct TCreateTableTarget {
  std::vector<TDBTypeInfo> TypeInfoList;
  std::uint16_t MaxTableNameLen = 0;   // 0: no limit
  std::uint16_t MaxColumnNameLen = 0;  // 0: no limit
  std::uint16_t IdentifierCase = 0;    // SQL_IC_*
  std::string IdentifierQuote;         // blank or empty: none
  bool TypeListMarksAutoNumbering = true;  // see TDereviDB::TypeListMarksAutoNumbering
  bool LengthsAreLimits = true;  // SQLite keeps any length whatever a column declares
};
TCreateTableTarget CreateTableTargetOf(TDereviDB& target);

// A type of the target chosen for an SQL type, and which clause its create parameters ask for.
struct TTargetType {
  std::string Name = "Not_supported";
  bool Length = false;
  bool Precision = false;
  bool Scale = false;
  std::int32_t MaxSize = 0;
  std::int16_t DataType = 0;
  std::string Clause;  // for the column it was chosen for: "(255)", "(38, 10)", "(6)" or none
  bool Whole = true;   // holds every value of that column
};

// The fallback types a column's search has turned to (CHAR, VARCHAR, LONGVARCHAR, FLOAT, DOUBLE).
using TTriedTypes = std::set<std::int16_t>;

// Whether `column` is a character or binary column that may hold a value of any length, its source
// vouching for no declared length (SQLite).
bool SizeUnknown(const TDBFields& column);
// The SQL type to try after `sqlType`, or `sqlType` itself when there is none.
std::int16_t NextFallbackType(std::int16_t sqlType, TTriedTypes& tried);
// The first non-auto-increment type of `sqlType` or of its fallbacks (at most 32 attempts) that
// holds `column`'s values whole (its length or floating digits); when none of the first one's kind
// does, the first one, marked as not whole. Exact numbers never land on a floating type (a double
// keeps 15 digits): without an exact type they take a character type. A timestamp keeps its
// fractions of a second and stays without a time zone when it has none. An unsigned integer takes
// an unsigned type of its size or a wider type. A character or binary
// column whose source vouches for no length gets the widest variable-length type of its kind.
TTargetType FindTargetType(std::int16_t sqlType, const TCreateTableTarget& target,
                           const TDBFields& column = {});
// The source columns that no type of the target holds whole, or whose name may be another
// column's, each as "name - why".
std::vector<std::string> ColumnsTheTargetCannotHold(const std::vector<TDBFields>& columns,
                                                    const TCreateTableTarget& target);
// The name of source column `position` (from 0) on the target: in the target's identifier case,
// cut to its maximum length (a cut name equal to an earlier one ends in the position), quoted.
std::string TargetColumnName(const std::vector<TDBFields>& columns, std::size_t position,
                             const TCreateTableTarget& target);
// The statement for `columns`. `tableName` is the wizard's name box: it is trimmed, and a name
// longer than the target allows is cut there and the user told.
std::string BuildCreateTable(std::string& tableName, const std::vector<TDBFields>& columns,
                             const TCreateTableTarget& target);
