#include "AdoRowWriter.h"

#include "AdoConnection.h"
#include "AdoError.h"
#include "AdoQueryShape.h"
#include "AdoSessionDialect.h"
#include "AdoSingleRowWrite.h"
#include "AdoSqlText.h"

#include <QStringList>

#include <algorithm>
#include <functional>

namespace ado {
namespace {

const QString kSource = QStringLiteral("ADO.Recordset");

[[noreturn]] void ThrowNotUpdatable(const QString& why) {
  throw ComError(kFeatureNotAvailable, kSource, QStringLiteral("The recordset cannot be updated: %1").arg(why));
}

bool IsReal(DataType type) { return VarTypeFor(type) == vtR4 || VarTypeFor(type) == vtR8; }

// SQLite keeps a date or time as the text it was given ("06:00", "2024-01-02T10:00"), which the
// driver reads in its own form: such a column is compared as the moment its text stands for, in
// the form the value is bound in (seconds, then the fraction's digits without trailing zeros).
// Empty for every other column.
QString SqliteMomentForm(DataType type) {
  const QString fraction =
      QStringLiteral(" || CASE WHEN instr(%1, '.') > 0 THEN rtrim(substr(%1, instr(%1, '.')), '0.') ELSE '' END");
  switch (type) {
    case adDBTime: return QStringLiteral("strftime('%H:%M:%S', %1)") + fraction;
    case adDBDate: return QStringLiteral("date(%1)");
    case adDate:
    case adDBTimeStamp: return QStringLiteral("strftime('%Y-%m-%d %H:%M:%S', %1)") + fraction;
    default: return {};
  }
}

// Text-like PostgreSQL types that may lack an equality operator of their own (json, xml) are
// compared as the text the server keeps; the driver names json, as every type it does not know,
// "unknown".
bool ComparedAsText(const FieldInfo& field) {
  for (const char* name : {"unknown", "json", "xml"})
    if (field.typeName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return true;
  return false;
}

// The other servers hand a real over as the shortest text that reads back as the same number:
// the value is bound as that text and turned into the column's type on the server, so the
// comparison is of the exact binary value whatever the driver does with a bound double.
QString ServerRealType(DataType type, bool mySqlFamily) {
  if (type == adSingle) return mySqlFamily ? QStringLiteral("FLOAT") : QStringLiteral("REAL");
  return mySqlFamily ? QStringLiteral("DOUBLE") : QStringLiteral("DOUBLE PRECISION");
}

// A value compares exactly in SQL when it holds the field's own type: a non-integer that SQLite
// keeps in an INTEGER column comes from the driver as rounded text and is never matched on.
bool ComparesExactly(const FieldInfo& field, const Variant& value) {
  if (value.IsEmptyOrNull() || value.Type() == VarTypeFor(field.type)) return true;
  switch (VarTypeFor(field.type)) {
    case vtI1:
    case vtI2:
    case vtI4:
    case vtI8:
    case vtUI1:
    case vtUI2:
    case vtUI4:
    case vtUI8: return value.IsSignedInteger() || value.IsUnsignedInteger();  // wider than declared
    default: return false;
  }
}

DataType DataTypeOfValue(const Variant& value) {
  switch (value.Type()) {
    case vtDecimal: return adNumeric;
    case vtR8: return adDouble;
    case vtI8: return adBigInt;
    default: return adVarChar;
  }
}

[[noreturn]] void ThrowChangedByAnotherUser() {
  throw ComError(kRowChanged, kSource, QStringLiteral("the row was changed by another user"));
}

// The statement succeeded yet counted no row: a trigger or rule skipped it.
[[noreturn]] void ThrowNotWritten(const QString& what) {
  throw ComError(kUnspecifiedError, kSource,
                 QStringLiteral("The row was not %1: the database counted no row changed (a trigger or rule skipped it).")
                     .arg(what));
}

}  // namespace

RowWriter::RowWriter(Connection& connection, const std::vector<FieldInfo>& fields, const QString& tableReference,
                     const QString& statement)
    : connection_(connection), fields_(fields), tableReference_(tableReference) {
  QueryShape shape;
  if (!statement.isEmpty()) {
    shape = ReadQueryShape(statement, SessionDialect(connection_));
    if (!shape.unknown.isEmpty()) ThrowNotUpdatable(shape.unknown);
  }
  for (const FieldInfo& field : fields_) {
    if (field.baseTable.isEmpty()) continue;
    if (table_.isEmpty()) {
      table_ = field.baseTable;
      schema_ = field.baseSchema;
    } else if (field.baseTable != table_ || field.baseSchema != schema_) {
      ThrowNotUpdatable(QStringLiteral("its fields come from more than one table"));
    }
    // Some drivers leave the catalog of a field out now and then (PostgreSQL's first column).
    if (field.baseCatalog.isEmpty()) continue;
    if (catalog_.isEmpty()) {
      catalog_ = field.baseCatalog;
    } else if (field.baseCatalog != catalog_) {
      ThrowNotUpdatable(QStringLiteral("its fields come from more than one database"));
    }
  }
  if (table_.isEmpty() && tableReference_.isEmpty()) ThrowNotUpdatable(QStringLiteral("its base table is not known"));
  // A field is a column of the table where the driver names one; with no base table named at all
  // (a table opened by name), every field is.
  for (const FieldInfo& field : fields_) columns_.push_back(!field.baseTable.isEmpty() || table_.isEmpty());
  if (!table_.isEmpty() && !statement.isEmpty()) {
    RequireNamedInFrom(shape);
    KeepPlainlySelected(shape);
  }
}

void RowWriter::RequireNamedInFrom(const QueryShape& shape) const {
  for (const TableReference& reference : shape.tables)
    if (reference.name.last().compare(table_, Qt::CaseInsensitive) == 0) return;
  ThrowNotUpdatable(QStringLiteral("the query reads the table \"%1\" without naming it (through a view), so the row a "
                                   "field comes from cannot be told")
                        .arg(table_));
}

std::vector<const SelectItem*> RowWriter::ItemsOfFields(const QueryShape& shape) const {
  const std::vector<SelectItem>& items = shape.items;
  std::vector<const SelectItem*> ofField(fields_.size(), nullptr);
  size_t firstStar = items.size(), lastStar = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].kind != SelectItem::Star) continue;
    firstStar = std::min(firstStar, i);
    lastStar = i;
  }
  const bool starred = firstStar < items.size();
  const size_t before = starred ? firstStar : items.size();
  const size_t after = starred ? items.size() - lastStar - 1 : 0;
  bool fits = starred ? before + after <= fields_.size() : items.size() == fields_.size();
  for (size_t i = firstStar; starred && i <= lastStar; ++i)
    if (items[i].kind != SelectItem::Star) fits = false;  // its field's place among the stars' is not known
  if (!fits) ThrowNotUpdatable(QStringLiteral("its select list cannot be matched to its fields one by one"));
  for (size_t i = 0; i < before; ++i) ofField[i] = &items[i];
  for (size_t i = 0; i < after; ++i) ofField[fields_.size() - 1 - i] = &items[items.size() - 1 - i];
  return ofField;
}

// Some drivers take a field's label for its column (SQLite's names `boss AS id` the column id):
// a field is written back only where the query selects the column the driver names, as itself.
void RowWriter::KeepPlainlySelected(const QueryShape& shape) {
  const std::vector<const SelectItem*> items = ItemsOfFields(shape);
  for (size_t i = 0; i < fields_.size(); ++i) {
    if (!columns_[i]) continue;
    const FieldInfo& field = fields_[i];
    const SelectItem* item = items[i];
    if (!item) {
      columns_[i] = field.name.compare(field.baseColumn, Qt::CaseInsensitive) == 0;  // from a star: itself
    } else {
      columns_[i] = item->kind == SelectItem::Column && item->column.compare(field.baseColumn, Qt::CaseInsensitive) == 0 &&
                    (item->qualifier.isEmpty() || QualifierNamesTable(shape, item->qualifier));
    }
  }
}

bool RowWriter::QualifierNamesTable(const QueryShape& shape, const QString& qualifier) const {
  for (const TableReference& reference : shape.tables) {
    const QString& name = reference.alias.isEmpty() ? reference.name.last() : reference.alias;
    if (name.compare(qualifier, Qt::CaseInsensitive) == 0) return reference.name.last().compare(table_, Qt::CaseInsensitive) == 0;
  }
  return false;
}

QString RowWriter::TableName() {
  if (table_.isEmpty()) return QuoteTableReference(tableReference_, connection_.IdentifierQuote());
  return QualifiedName(catalog_, schema_, table_, connection_.IdentifierQuote());
}

QString RowWriter::ColumnName(int field) const {
  const FieldInfo& info = fields_[field];
  return info.baseColumn.isEmpty() ? info.name : info.baseColumn;
}

bool RowWriter::BelongsToTable(int field) const { return columns_[static_cast<size_t>(field)]; }

bool RowWriter::OnPostgres() const { return connection_.DbmsName().compare(u"PostgreSQL", Qt::CaseInsensitive) == 0; }

QString RowWriter::EqualityTerm(int field, const Variant& value, Match match, std::vector<ParameterPtr>& parameters) const {
  const FieldInfo& info = fields_[field];
  const QString column = QuoteIdentifier(ColumnName(field), connection_.IdentifierQuote());
  const bool ownType = value.Type() == VarTypeFor(info.type);
  const auto asText = [&] {
    return std::make_shared<Parameter>(QString(), adVarChar, adParamInput, 0, Variant::FromText(value.ToPlainText()));
  };
  parameters.push_back(BoundValue(field, value));
  if (OnSqlite() && IsReal(info.type) && ownType) {
    // The driver reads a real to 15 significant digits: the row is found among those that read
    // the same, and its value then compared exactly with the one those digits stand for.
    const QString asRead = QStringLiteral("printf('%.15g', %1) = printf('%.15g', ?)").arg(column);
    if (match == Match::AsRead) return asRead;
    parameters.push_back(asText());
    return asRead + QStringLiteral(" AND %1 = CAST(? AS REAL)").arg(column);
  }
  const QString moment = OnSqlite() && ownType ? SqliteMomentForm(info.type) : QString();
  if (!moment.isEmpty()) return moment.arg(column) + QStringLiteral(" = ?");
  if (!OnSqlite() && IsReal(info.type) && ownType) {
    parameters.back() = asText();
    return column + QStringLiteral(" = CAST(? AS %1)").arg(ServerRealType(info.type, IsMySqlFamily(connection_.DbmsName())));
  }
  if (IsMySqlFamily(connection_.DbmsName()) && IsTextType(info.type)) {
    // The column's collation may take other texts for equal ("CAFE", "café", "cafe "): the bytes
    // must be the same too, in one character set whatever the column's.
    parameters.push_back(BoundValue(field, value));
    return QStringLiteral("%1 = ? AND CAST(CONVERT(%1 USING utf8mb4) AS BINARY) = CAST(CONVERT(? USING utf8mb4) AS BINARY)")
        .arg(column);
  }
  // Long text is compared as text, and so are the text-like types ComparedAsText names (the
  // driver describes json as a short text).
  if (OnPostgres() && IsTextType(info.type) && (IsLongType(info.type) || ComparedAsText(info)))
    return QStringLiteral("CAST(%1 AS TEXT) = ?").arg(column);
  return column + QStringLiteral(" = ?");
}

ParameterPtr RowWriter::BoundValue(int field, const Variant& value) const {
  // A value of another type than its column's (SQLite allows it) is bound as itself, not rounded.
  DataType type = value.IsEmptyOrNull() || ComparesExactly(fields_[field], value) ? fields_[field].type
                                                                                  : DataTypeOfValue(value);
  return std::make_shared<Parameter>(QString(), type, adParamInput, 0, value);
}

long RowWriter::Run(const QString& sql, const std::vector<ParameterPtr>& parameters) {
  return connection_.Run(sql, parameters, connection_.CommandTimeout(), RowReading::None).recordsAffected;
}

const std::vector<int>& RowWriter::LocatorColumns() {
  if (locator_) return *locator_;
  std::vector<int> key;
  if (!table_.isEmpty()) {
    ResultSet keys = connection_.Catalog(adSchemaPrimaryKeys, {catalog_, schema_, table_});
    for (size_t row = 0; row < keys.rows->RowCount(); ++row) {
      QString column = keys.rows->Fields().size() > 3 ? keys.rows->Value(row, 3).ToPlainText() : QString();
      int found = -1, claimed = -1;
      for (size_t i = 0; i < fields_.size(); ++i) {
        if (ColumnName(static_cast<int>(i)).compare(column, Qt::CaseInsensitive) != 0) continue;
        (BelongsToTable(static_cast<int>(i)) ? found : claimed) = static_cast<int>(i);
      }
      if (found < 0 && claimed >= 0) {
        ThrowNotUpdatable(QStringLiteral("the driver names the field \"%1\" as the key column \"%2\", but the query does not "
                                         "select it as a plain reference to that column")
                              .arg(fields_[claimed].name, column));
      }
      if (found < 0) {
        key.clear();
        break;
      }
      key.push_back(found);
    }
  }
  locatedByKey_ = !key.empty();
  if (!locatedByKey_) {
    for (size_t i = 0; i < fields_.size(); ++i)
      if (BelongsToTable(static_cast<int>(i))) key.push_back(static_cast<int>(i));
  }
  if (key.empty()) ThrowNotUpdatable(QStringLiteral("no column can locate its rows"));
  locator_ = key;
  return *locator_;
}

QString RowWriter::WhereClause(const Row& original, const std::vector<bool>& alsoCompared,
                               std::vector<ParameterPtr>& parameters, Match match) {
  std::vector<bool> compared(fields_.size(), false);
  for (int field : LocatorColumns()) compared[field] = true;
  for (size_t i = 0; i < alsoCompared.size(); ++i)
    if (alsoCompared[i] && BelongsToTable(static_cast<int>(i))) compared[i] = true;
  std::vector<int> columns;
  for (size_t i = 0; i < fields_.size(); ++i) {
    // Where no key locates the row, the single-match check guards the values left out.
    if (compared[i] && (locatedByKey_ || ComparesExactly(fields_[i], original[i]))) columns.push_back(static_cast<int>(i));
  }
  if (columns.empty()) ThrowNotUpdatable(QStringLiteral("none of the row's values can locate it"));
  return MatchingTerms(original, columns, parameters, match);
}

long RowWriter::CountMatches(const QString& where, const std::vector<ParameterPtr>& parameters) {
  ResultSet count = connection_.Run(QStringLiteral("SELECT COUNT(*) FROM ") + TableName() + where,
                                 parameters, connection_.CommandTimeout(), RowReading::Whole);
  return count.rows->RowCount() == 0 ? 0 : static_cast<long>(count.rows->Value(0, 0).ToDouble());
}

std::optional<std::pair<QString, std::vector<ParameterPtr>>> RowWriter::WhereAsRead(const Row& original,
                                                                                   const std::vector<bool>& compared) {
  std::vector<ParameterPtr> exactParameters, parameters;
  const QString exact = WhereClause(original, compared, exactParameters);
  QString asRead = WhereClause(original, compared, parameters, Match::AsRead);
  if (asRead == exact) return std::nullopt;
  return std::make_pair(asRead, parameters);
}

void RowWriter::RequireOneCandidate(const Row& original, const std::vector<bool>& compared) {
  // MariaDB counts only the rows whose values a write changed, so a row matched beside the one
  // meant would go uncounted where it already holds the new values: the rows are counted first,
  // locked until the write is done. SQLite's driver reads a real to 15 digits, so the row meant
  // is known only among those whose values read the same: it must be the only one. None
  // matching is told apart by the write itself, which then counts none.
  long matches = 0;
  if (IsMySqlFamily(connection_.DbmsName())) {
    std::vector<ParameterPtr> parameters;
    const QString where = WhereClause(original, compared, parameters);
    matches = CountMatches(where + QStringLiteral(" FOR UPDATE"), parameters);
  } else if (OnSqlite()) {
    const auto asRead = WhereAsRead(original, compared);
    if (asRead) matches = CountMatches(asRead->first, asRead->second);
  }
  if (matches > 1) {
    throw ComError(kRowNotLocated, kSource,
                   QStringLiteral("%1 rows of the table match the row to change (located %2); it is written only where "
                                  "exactly one matches.")
                       .arg(matches)
                       .arg(QString::fromLatin1(Located())));
  }
}

void RowWriter::ThrowChangedMeanwhile(const Row& original, const std::vector<bool>& compared) {
  const auto asRead = OnSqlite() ? WhereAsRead(original, compared) : std::nullopt;
  if (asRead && CountMatches(asRead->first, asRead->second) == 1) {
    throw ComError(kRowChanged, kSource,
                   QStringLiteral("the row was changed by another user, or a real value of it has more digits than the "
                                  "SQLite driver reads (15), so that it cannot be told unchanged"));
  }
  ThrowChangedByAnotherUser();
}

const char* RowWriter::Located() const {
  return locatedByKey_ ? "by its key" : "by its values: the result holds no key, and only values that compare exactly are matched";
}

QString RowWriter::TableColumnList() const {
  QStringList columns;
  for (size_t i = 0; i < fields_.size(); ++i)
    columns << (BelongsToTable(static_cast<int>(i)) ? QuoteIdentifier(ColumnName(static_cast<int>(i)), connection_.IdentifierQuote())
                                                    : QStringLiteral("NULL"));
  return columns.join(QStringLiteral(", "));
}

std::optional<Row> RowWriter::ReadBack(const QString& where, const std::vector<ParameterPtr>& parameters) {
  ResultSet found = connection_.Run(QStringLiteral("SELECT ") + TableColumnList() + QStringLiteral(" FROM ") +
                                                           TableName() + where,
                                 parameters, connection_.CommandTimeout(), RowReading::Whole);
  if (!found.rows || found.rows->RowCount() != 1) return std::nullopt;
  return found.rows->Values(0);
}

bool RowWriter::OnSqlite() const { return connection_.DbmsName().compare(u"SQLite", Qt::CaseInsensitive) == 0; }

QString RowWriter::MatchingTerms(const Row& values, const std::vector<int>& columns,
                                 std::vector<ParameterPtr>& parameters, Match match) const {
  QStringList terms;
  for (int i : columns) {
    if (values[i].IsEmptyOrNull()) {
      terms << QuoteIdentifier(ColumnName(i), connection_.IdentifierQuote()) + QStringLiteral(" IS NULL");
      continue;
    }
    terms << EqualityTerm(i, values[i], match, parameters);
  }
  return terms.isEmpty() ? QString() : QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
}

// By the key written where there is one; else SQLite names the new row by its rowid (a table
// WITHOUT ROWID always has its key written); elsewhere the row is found by the values written.
std::optional<Row> RowWriter::ReadBackInserted(const Row& values, const std::vector<bool>& assigned) {
  std::vector<ParameterPtr> parameters;
  const std::vector<int>& locator = LocatorColumns();
  bool keyWritten = locatedByKey_ && std::all_of(locator.begin(), locator.end(), [&](int i) { return assigned[i]; });
  if (keyWritten) return ReadBack(MatchingTerms(values, locator, parameters), parameters);
  if (OnSqlite()) return ReadBack(QStringLiteral(" WHERE rowid = last_insert_rowid()"), {});
  if (IsMySqlFamily(connection_.DbmsName()) && locatedByKey_ && locator.size() == 1 && IsAutoIncrement(locator[0])) {
    const QString key = QuoteIdentifier(ColumnName(locator[0]), connection_.IdentifierQuote());
    return ReadBack(QStringLiteral(" WHERE %1 = LAST_INSERT_ID()").arg(key), {});
  }
  std::vector<int> written;
  for (size_t i = 0; i < fields_.size(); ++i)
    if (assigned[i] && BelongsToTable(static_cast<int>(i))) written.push_back(static_cast<int>(i));
  if (written.empty()) return std::nullopt;
  return ReadBack(MatchingTerms(values, written, parameters), parameters);
}

std::optional<Row> RowWriter::Insert(const Row& values, const std::vector<bool>& assigned) {
  QStringList columns, markers;
  std::vector<ParameterPtr> parameters;
  QString quote = connection_.IdentifierQuote();
  for (size_t i = 0; i < fields_.size(); ++i) {
    if (!assigned[i] || !BelongsToTable(static_cast<int>(i))) continue;
    columns << QuoteIdentifier(ColumnName(static_cast<int>(i)), quote);
    markers << QStringLiteral("?");
    parameters.push_back(BoundValue(static_cast<int>(i), values[i]));
  }
  QString sql = columns.isEmpty() ? QStringLiteral("INSERT INTO ") + TableName() + QStringLiteral(" DEFAULT VALUES")
                                  : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                        .arg(TableName(), columns.join(QStringLiteral(", ")), markers.join(QStringLiteral(", ")));
  if (OnPostgres()) {
    ResultSet inserted = connection_.Run(sql + QStringLiteral(" RETURNING ") + TableColumnList(), parameters,
                                      connection_.CommandTimeout(), RowReading::Whole);
    if (!inserted.rows || inserted.rows->RowCount() == 0) ThrowNotWritten(QStringLiteral("added"));
    return WithOtherFields(inserted.rows->Values(0), values);
  }
  if (Run(sql, parameters) == 0) ThrowNotWritten(QStringLiteral("added"));
  return StoredOrNone([&] { return ReadBackInserted(values, assigned); }, values);
}

std::optional<Row> RowWriter::StoredOrNone(const std::function<std::optional<Row>()>& readBack, const Row& given) {
  // The row is written: failing to read it back keeps the values given, never reports failure.
  try {
    std::optional<Row> stored = readBack();
    if (stored) return WithOtherFields(*stored, given);
  } catch (const ComError&) {
  }
  return std::nullopt;
}

bool RowWriter::IsAutoIncrement(int field) {
  std::vector<ParameterPtr> parameters;
  for (const QString& name : {table_, ColumnName(field)})
    parameters.push_back(std::make_shared<Parameter>(QString(), adVarChar, adParamInput, 0, Variant::FromText(name)));
  QString schema = QStringLiteral("DATABASE()");
  if (!catalog_.isEmpty()) {
    schema = QStringLiteral("?");
    parameters.insert(parameters.begin(), std::make_shared<Parameter>(QString(), adVarChar, adParamInput, 0, Variant::FromText(catalog_)));
  }
  ResultSet found = connection_.Run(QStringLiteral("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = %1 "
                                                   "AND TABLE_NAME = ? AND COLUMN_NAME = ? AND EXTRA LIKE '%auto_increment%'")
                                        .arg(schema),
                                    parameters, connection_.CommandTimeout(), RowReading::Whole);
  return found.rows && found.rows->RowCount() == 1 && found.rows->Value(0, 0).ToDouble() == 1;
}

// Fields from outside the table (expressions, NULL in the read-back) keep what was given.
Row RowWriter::WithOtherFields(Row stored, const Row& given) const {
  for (size_t i = 0; i < fields_.size(); ++i)
    if (!BelongsToTable(static_cast<int>(i))) stored[i] = given[i];
  return stored;
}

std::optional<Row> RowWriter::Update(const Row& original, const Row& values, const std::vector<bool>& changed) {
  QStringList assignments;
  std::vector<ParameterPtr> parameters;
  QString quote = connection_.IdentifierQuote();
  for (size_t i = 0; i < fields_.size(); ++i) {
    if (!changed[i] || !BelongsToTable(static_cast<int>(i))) continue;
    assignments << QuoteIdentifier(ColumnName(static_cast<int>(i)), quote) + QStringLiteral(" = ?");
    parameters.push_back(BoundValue(static_cast<int>(i), values[i]));
  }
  if (assignments.isEmpty()) return std::nullopt;
  std::vector<ParameterPtr> locating;
  QString where = WhereClause(original, changed, locating);
  parameters.insert(parameters.end(), locating.begin(), locating.end());
  SingleRowWrite write(connection_);
  RequireOneCandidate(original, changed);
  long affected = Run(QStringLiteral("UPDATE ") + TableName() + QStringLiteral(" SET ") +
                          assignments.join(QStringLiteral(", ")) + where,
                      parameters);
  if (affected == 0) RequireWritten(original, values, changed, where, locating);
  write.Keep(affected, Located());
  // What the server stored (a value rounded to its column, a default) is what the row shows.
  return StoredOrNone(
      [&] {
        std::vector<ParameterPtr> parameters;
        const QString written = WhereClause(values, {}, parameters);
        return ReadBack(written, parameters);
      },
      values);
}

void RowWriter::RequireWritten(const Row& original, const Row& values, const std::vector<bool>& changed,
                               const QString& where, const std::vector<ParameterPtr>& locating) {
  // MariaDB counts only rows whose values changed: there none may still mean the row was found
  // and holds the new values. Elsewhere a row found and not counted was skipped.
  if (IsMySqlFamily(connection_.DbmsName())) {
    std::vector<ParameterPtr> parameters;
    const QString written = WhereClause(values, changed, parameters);
    if (CountMatches(written, parameters) == 1) return;
  }
  if (CountMatches(where, locating) == 1) ThrowNotWritten(QStringLiteral("changed"));
  ThrowChangedMeanwhile(original, changed);
}

void RowWriter::Delete(const Row& original) {
  std::vector<ParameterPtr> parameters;
  QString where = WhereClause(original, {}, parameters);
  SingleRowWrite write(connection_);
  RequireOneCandidate(original, {});
  long affected = Run(QStringLiteral("DELETE FROM ") + TableName() + where, parameters);
  if (affected == 0 && CountMatches(where, parameters) == 1) ThrowNotWritten(QStringLiteral("deleted"));
  if (affected == 0) throw ComError(kRowNotLocated, kSource, QStringLiteral("The row to delete no longer exists."));
  write.Keep(affected, Located());
}

}  // namespace ado
