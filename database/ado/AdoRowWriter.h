#pragma once
// Writes the edits of a cached recordset back to its base table, named with the catalog and
// schema the driver reports, with generated INSERT, UPDATE and DELETE statements whose values
// are bound as parameters. Rows are located by the table's primary key when the result holds
// all of it, else by every value that compares exactly. Every update and delete must change
// exactly one row: it runs in a transaction of its own, or in a savepoint of the caller's, and
// any other count is undone and refused, however the row was located. An update also requires the
// changed columns, of every type (reals by their exact value, long text and binary by equality on
// the server), to still hold the values read (optimistic concurrency): a row changed by another
// user since is never overwritten. A statement that counts no row written (a trigger skipped it)
// fails. An inserted or updated row is read back, with its generated key, defaults and values as
// stored, where it can be found.
#include "AdoField.h"
#include "AdoQueryShape.h"
#include "AdoStatement.h"

#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace ado {

class Connection;

class RowWriter {
 public:
  // `tableReference` names the table when the driver reports no base table (a table open);
  // `statement` is the query the rows were read with (empty for a table open).
  // Throws ComError (feature not available), with the reason, when the fields come from no
  // single table, or when the query is not a shape read whole (see AdoQueryShape.h) that names
  // that table: the driver names a column's table but not which reference to it the column came
  // from. A key column must be selected as a plain reference to itself.
  RowWriter(Connection& connection, const std::vector<FieldInfo>& fields, const QString& tableReference,
            const QString& statement);

  // The row as the table holds it after the insert (the recordset's fields in order), or none
  // when it cannot be read back.
  std::optional<Row> Insert(const Row& values, const std::vector<bool>& assigned);
  // The row as the table holds it after the update, or none when it cannot be read back.
  std::optional<Row> Update(const Row& original, const Row& values, const std::vector<bool>& changed);
  void Delete(const Row& original);
  // Whether the field is a column of the table, selected as itself: else it cannot be written.
  bool IsTableColumn(int field) const { return BelongsToTable(field); }

 private:
  QString TableName();
  QString ColumnName(int field) const;
  bool BelongsToTable(int field) const;
  void RequireNamedInFrom(const QueryShape& shape) const;
  // The select list's item of each field; none for a field a star stands for.
  std::vector<const SelectItem*> ItemsOfFields(const QueryShape& shape) const;
  void KeepPlainlySelected(const QueryShape& shape);
  bool QualifierNamesTable(const QueryShape& shape, const QString& qualifier) const;
  const std::vector<int>& LocatorColumns();
  // Terms locating the row, plus the original values of `alsoCompared` columns.
  // How a value is matched: exactly, or as the driver reads it (SQLite's reals to 15 digits).
  enum class Match { Exact, AsRead };
  QString WhereClause(const Row& original, const std::vector<bool>& alsoCompared, std::vector<ParameterPtr>& parameters,
                      Match match = Match::Exact);
  // The terms matching the row as the driver reads its values, where they differ from the exact ones.
  std::optional<std::pair<QString, std::vector<ParameterPtr>>> WhereAsRead(const Row& original,
                                                                          const std::vector<bool>& compared);
  long CountMatches(const QString& where, const std::vector<ParameterPtr>& parameters);
  // Where the write's own count cannot tell: throws when more than one row matches.
  void RequireOneCandidate(const Row& original, const std::vector<bool>& compared);
  [[noreturn]] void ThrowChangedMeanwhile(const Row& original, const std::vector<bool>& compared);
  // How rows are located, for a refusal's text.
  const char* Located() const;
  ParameterPtr BoundValue(int field, const Variant& value) const;
  QString TableColumnList() const;
  std::optional<Row> ReadBack(const QString& where, const std::vector<ParameterPtr>& parameters);
  std::optional<Row> ReadBackInserted(const Row& values, const std::vector<bool>& assigned);
  bool OnSqlite() const;
  bool OnPostgres() const;
  // The term comparing the field's column with `value`, whose parameters it appends.
  QString EqualityTerm(int field, const Variant& value, Match match, std::vector<ParameterPtr>& parameters) const;
  // Terms matching the given columns' values, with their parameters.
  QString MatchingTerms(const Row& values, const std::vector<int>& columns, std::vector<ParameterPtr>& parameters,
                        Match match = Match::Exact) const;
  Row WithOtherFields(Row stored, const Row& given) const;
  std::optional<Row> StoredOrNone(const std::function<std::optional<Row>()>& readBack, const Row& given);
  // Whether MariaDB fills the column in itself (AUTO_INCREMENT), so LAST_INSERT_ID() names the new row.
  bool IsAutoIncrement(int field);
  // After an update that counted no row: throws unless the row holds the values written.
  void RequireWritten(const Row& original, const Row& values, const std::vector<bool>& changed, const QString& where,
                      const std::vector<ParameterPtr>& locating);
  long Run(const QString& sql, const std::vector<ParameterPtr>& parameters);

  Connection& connection_;
  std::vector<FieldInfo> fields_;
  QString tableReference_;
  QString catalog_;
  QString schema_;
  QString table_;
  std::vector<bool> columns_;  // per field: a column of the table, selected as itself
  std::optional<std::vector<int>> locator_;
  bool locatedByKey_ = false;
};

}  // namespace ado
