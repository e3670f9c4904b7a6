#pragma once
// The records in which the workbench holds what the driver's catalog reports: tables and views with
// their columns, indexes and keys, procedures with their parameters, foreign-key columns and the
// driver's data types. The catalog reads of TDereviDB append records to lists their callers own;
// a record owns the lists it holds, so dropping a table or procedure drops its columns too.
//
// Every field a read does not fill stays 0, false or empty. Texts are UTF-8.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// One column of a table (from SQLColumns) or of a result (from SQLDescribeCol).
struct TDBFields {
  std::string Name;
  std::string TypeName;
  std::int32_t DisplaySize = 0;
  std::int16_t SQLType = 0;
  std::int16_t CType = 0;  // 0 for table columns; the C type to bind a result column with
  std::int32_t ColumnSize = 0;
  std::int16_t Decimals = 0;
  bool Nullable = false;  // a table column whose nullability the driver does not know counts as nullable
  bool IsLong = false;    // a result column of a long character or binary type
  std::int32_t LengthInd = 0;  // kept by the data transfer for long columns
  bool SizeIsLimit = true;  // false: values may be longer than the size declared (SQLite)
  bool Unsigned = false;    // an integer result column its driver reports unsigned
  std::string NameProblem = {};  // why Name may not be the result column's own name; empty when it is
};

// One index of a table.
struct TDBIndex {
  std::string Name;
  std::string Columns;  // the index's columns in the driver's order, joined with ", "
  bool Unique = false;
  bool Ascending = false;
  std::int32_t Pages = 0;  // PAGES of the index's first row
};

// A table as it is passed between windows: its owner and name kept apart, so that a dot in
// either never moves the boundary between them.
struct TObjectName {
  std::string Owner;  // "" where the driver has none
  std::string Name;
  bool operator==(const TObjectName&) const = default;
};

// One table or view.
struct TDBTables {
  std::string Name;
  std::string Owner;
  std::string Remarks;
  std::string PrimaryKeys;      // "ID" or "a, b"
  std::string ForeignKeys;      // "CustID (Customers.ID), ..."
  std::string DependentTables;  // "Orders.CustID, ..."
  bool KeysPending = false;     // true until FillKeyInformation has run
  bool Selected = false;        // the catalog report's choice of tables to print
  std::uint8_t TableType = 0;   // 0 a table, 1 anything else (view, system table)
  std::optional<std::vector<TDBFields>> FieldList;  // none until the columns were read
  std::optional<std::vector<TDBIndex>> IndexList;   // none until the indexes were read
};

// One parameter or result column of a procedure.
struct TDBProcFields {
  std::string Name;
  std::string TypeName;
  std::int32_t ColumnSize = 0;
  std::int16_t ColumnType = 0;  // input, input/output, result column, output, return value
  std::int16_t DataType = 0;
  std::int16_t Decimals = 0;
  std::int16_t Nullable = 0;
  bool Unsigned = false;  // an unsigned numeric type (MariaDB's BIGINT UNSIGNED)
};

// One procedure.
struct TDBProcs {
  std::string Name;
  std::string Owner;
  bool Selected = false;  // the catalog report's choice of procedures to print
  std::optional<std::vector<TDBProcFields>> Fields;  // none until the detail was read
};

// One foreign-key column of a table and the column it refers to.
struct TFKField {
  std::string PKOwner;
  std::string PKTable;
  std::string PKColumn;
  std::string FKColumn;
};

// One row of the driver's type list (SQLGetTypeInfo): a fixed-size record without texts, so callers
// copy it by value. Buffers are NUL-terminated; NULL columns leave them empty.
struct TDBTypeInfo {
  char TypeName[64] = {};  // up to 62 characters are read
  char CreateParams[64] = {};
  char LiteralPrefix[32] = {};
  char LiteralSuffix[32] = {};
  std::int16_t DataType = 0;
  std::int32_t ColumnSize = 0;
  std::int16_t AutoUniqueValue = 0;
  std::int16_t MinimumScale = 0;
  std::int16_t MaximumScale = 0;
  std::int16_t Searchable = 0;
  std::int16_t Nullable = 0;
  bool Unsigned = false;  // an unsigned numeric type (MariaDB's BIGINT UNSIGNED)
};

// Tables and procedures are looked up and then filled in place, so their lists hold them by
// pointer: a record found earlier stays valid while further records are appended.
using TDBTableList = std::vector<std::unique_ptr<TDBTables>>;
using TDBProcList = std::vector<std::unique_ptr<TDBProcs>>;

// ---- Helpers the catalog reads share ----

// The table-type list handed to SQLTables for a table filter: 0 tables, 1 views, 2 tables and
// system tables, 3 system tables, 4 tables and views; any other filter gives an empty list.
// No blank follows a comma: some drivers take the blank as part of the next type's name.
std::string TableTypeList(int typeFilter);

// `name` as a catalog search pattern that matches only itself: "_", "%" and the escape character
// are preceded by `escape`. An empty escape (a driver without one) leaves the name as it is.
std::string EscapeSearchPattern(const std::string& name, const std::string& escape);

// The C type a column of `sqlType` is bound with (SQL_C_DEFAULT for types without a fixed one).
std::int16_t CTypeForSQLType(std::int16_t sqlType);

// "owner.name", or the bare name when the owner is empty after trimming; for showing only.
std::string QualifiedObjectName(const std::string& owner, const std::string& name);
std::string QualifiedObjectName(const TObjectName& table);

// The table as SQL names it: owner and name each quoted with the driver's identifier quote
// (embedded quotes doubled) and joined with "."; the owner is left out when blank, and a blank
// quote means the driver has none.
std::string QuotedTableName(const std::string& owner, const std::string& name,
                            const std::string& quote);

// "select * from " the quoted table, with a LIMIT of `maxRows` on the servers named `dbmsName`
// whose drivers read a result whole at execution and leave the maximum-rows attribute unused
// (SQLite, PostgreSQL), so that a browse of a large table is not read whole.
std::string BrowseStatement(const std::string& owner, const std::string& name, const std::string& quote,
                            const std::string& dbmsName, int maxRows);

// A procedure column's kind as the catalog shows it: "Input", "Input/Output", "Result Column",
// "Output", "Return Value", else "Unknown".
std::string ParameterTypeText(std::int16_t columnType);
// Whether a data type may appear in a WHERE clause, in words (the SEARCHABLE of the type list).
std::string SearchableText(std::int16_t searchable);
