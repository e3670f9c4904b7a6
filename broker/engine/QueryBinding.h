#pragma once
// Filling a job's query texts with the values of one row: "#NAME#" placeholders replaced in one
// pass over the text, and the prepared-statement parameters that the job's "prepared" elements
// ask for collected beside it.
#include "ColumnFilters.h"
#include "SqlZoneScanner.h"

#include <MorvelDatabase.h>

#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

struct ST_Prepared;

// A query text being filled with one row's values and the parameters collected for it.
struct ST_BoundQuery {
  QString text;
  CPreparedParamArray params;
};

// One field of a database row as the binding sees it.
struct ST_RecordField {
  QString placeholder;  // "#" + the name the field information reports (at most 29 characters) + "#"
  QString value;        // the field's text; numeric fields without the point of a whole number
  bool isNull = false;
  bool hasText = true;  // false: a value with no text (bytes), which may stand nowhere
};
using RecordFields = std::vector<ST_RecordField>;

// The fields of one agent row: "#" + tag name in upper case + "#" -> the element's text.
using AgentRowMap = std::map<QString, QString>;

// A value that may not stand where its placeholder is: the placeholder and the kind of text
// around it. Or (`unfilled`) a placeholder that no field of the row fills, which would otherwise
// be delivered as literal text. Or (`noText`) the placeholder of a value that has no text, which
// would otherwise be delivered empty.
struct FillRefusal {
  QString placeholder;
  SqlZone zone = SqlZone::Code;
  bool unfilled = false;
  bool noText = false;
};
using FillOutcome = std::optional<FillRefusal>;

// The replacements of one row. They are applied in a single pass over the text, so a value is
// never searched again for another field's placeholder. At one position the placeholder added
// first wins. An SQL fill writes each value in the form the text around its placeholder needs:
// inside '...' with quotes (and, where the dialect escapes them, backslashes) doubled, inside
// "..." or `...` with that quote doubled, outside any quotes only a number or NULL; a value in a
// comment, a dollar-quoted body or an escape-string literal is refused. A plain fill writes the
// values as they are.
class PlaceholderFill {
 public:
  explicit PlaceholderFill(SqlDialect dialect) : sql(true), dialect(dialect) {}
  static PlaceholderFill PlainText() { return PlaceholderFill(); }

  // `isNull`: an SQL NULL; written as NULL outside quotes and where it is a literal's whole
  // content ('#NAME#' becomes NULL), else as empty text.
  void Add(const QString& placeholder, const QString& value, bool isNull = false);
  // The field's placeholder with `value` (its text as this fill writes it); a field whose value
  // has no text refuses every text that holds its placeholder.
  void AddField(const ST_RecordField& field, const QString& value);
  // A placeholder whose value has no text: every text that holds it is refused.
  void AddWithoutText(const QString& placeholder);
  void Reserve(std::size_t values) { entries.reserve(values); }
  // A placeholder that may stay in the text unfilled (an output parameter the statement fills);
  // compared in any case.
  void AllowUnfilled(const QString& placeholder) { allowedUnfilled << placeholder; }
  // The filled text in `filled`; the refusal when a value may not stand where it is, or when a
  // "#NAME#" of the text is filled by no value and not allowed to stay.
  FillOutcome Apply(const QString& text, QString& filled) const;

 private:
  struct Entry {
    QString placeholder;
    QString value;
    bool isNull;
    bool noText = false;
  };
  // Where the placeholders stand in one text: what lies between them and the kind of text
  // around each. It depends on the text, the dialect and the placeholders only, not on the
  // values, so every row of a run fills the same text from one plan.
  struct Slot {
    qsizetype runStart = 0;   // the text copied before the placeholder
    qsizetype runLength = 0;
    std::size_t entry = 0;    // index into entries
    SqlZone zone = SqlZone::Code;
    qsizetype wholeLiteralClose = 0;  // > 0: '#NAME#' is a whole literal; its closing token's length
  };
  struct Plan {
    std::vector<Slot> placeholders;
    qsizetype tailStart = 0;
    QStringList unfilled;  // the "#NAME#" placeholders no value fills, in text order
  };
  PlaceholderFill() = default;
  qsizetype EntryAt(QStringView text, qsizetype i) const;
  Plan MakePlan(QStringView text) const;
  const Plan& PlanFor(const QString& text) const;
  FillOutcome FillSlot(const Slot& slot, QString& filled, qsizetype& skip) const;
  FillOutcome UnfilledRefusal(const Plan& plan) const;

  bool sql = false;
  SqlDialect dialect;
  std::vector<Entry> entries;
  QStringList allowedUnfilled;
};

// A number as SQL reads it: sign, digits, point, exponent; nothing else.
bool IsSqlNumber(const QString& value);

// Whether two placeholders name the same field: in any case, as the job's settings may spell it.
bool SamePlaceholder(const QString& a, const QString& b);

// What every row of one recordset shares: where each field is, its placeholder and ADO type.
struct ST_FieldLayout {
  int position = 0;
  QString placeholder;  // "#" + the name the field information reports (at most 29 characters) + "#"
  int type = 0;
};
using RecordLayout = std::vector<ST_FieldLayout>;

// The recordset's fields, read once for all its rows. Errors the recordset passes on (field
// count, field descriptions) travel to the caller.
RecordLayout ReadRecordLayout(CMorvelRecordset& recordset);
// Reads the current row of `recordset` in the layout's field order.
RecordFields ReadRecordFields(CMorvelRecordset& recordset, const RecordLayout& layout);
// The text of the named field of the current row; false when it cannot be read.
bool ReadFieldText(CMorvelRecordset& recordset, const QString& fieldName, QString& value);
// Whether the named field of the current row holds bytes, which have no text.
bool HoldsBytes(CMorvelRecordset& recordset, const QString& fieldName);
// NUMERIC and variable numeric values as SQL number texts: the point that ends a whole number is
// dropped ("12." -> "12"), and a decimal separator of the runtime locale that a driver wrote
// into the text ("12,5" under a comma locale) becomes a point. Other types keep their text.
QString NumericFieldText(int adoType, QString value);
// The value text of an 8-byte real keeps 10 significant digits; when that is not the stored
// number (a SQLite NUMERIC column holding money, say), the shortest text that reads back as
// exactly `value` takes its place, so no digit is lost on the way.
QString ExactRealText(double value, const QString& text);

// Database query filled from a database row for a server of `dialect`; `filterResults` (may be
// null) replace field values. On a refusal the query is left as it was.
FillOutcome BindRecordToQuery(const RecordFields& row, ST_BoundQuery& query, const std::vector<ST_Prepared>& prepared,
                              const FilterResults* filterResults, SqlDialect dialect);
// Agent request filled from a database row: quotes doubled, the text otherwise as read.
// Every fill refuses a text with a placeholder no field fills, and leaves it as it was.
FillOutcome BindRecordToAgentQuery(const RecordFields& row, QString& text);
// Web-host send data filled from a database row, values as they are.
FillOutcome BindRecordToText(const RecordFields& row, QString& text);
// Web-host form data filled from a database row or an agent row (keys in upper and lower case):
// each value percent-encoded (UTF-8), so "&", "=" or "+" in a value stay inside it.
FillOutcome BindRecordToFormData(const RecordFields& row, QString& text);
FillOutcome BindRowToFormData(const AgentRowMap& row, QString& text);
// Database query filled from an agent row: every key in upper and in lower case.
FillOutcome BindRowToQuery(const AgentRowMap& row, ST_BoundQuery& query, const std::vector<ST_Prepared>& prepared,
                           SqlDialect dialect);
// Agent request or send data filled from an agent row.
FillOutcome BindRowToAgentQuery(const AgentRowMap& row, QString& text);

// Records the replacement of `placeholder` (and, with `lowerCasePass`, of its lower-case form,
// which then becomes `placeholder`) by `value`, and appends a parameter for every prepared
// element naming the placeholder.
void ReplacePlaceholder(ST_BoundQuery& query, PlaceholderFill& fill, const std::vector<ST_Prepared>& prepared,
                        QString& placeholder, const QString& value, bool lowerCasePass, bool isNull = false);
// Appends an output parameter for every prepared element with out "Y" whose placeholder no
// parameter holds yet.
void AddOutParameters(ST_BoundQuery& query, const std::vector<ST_Prepared>& prepared);
// The value of every parameter, joined with ", ".
QString JoinParamValues(const ST_BoundQuery& query);
// A value as the content of an SQL string literal (quotes doubled; backslashes doubled too
// where the dialect reads them as escapes).
QString QuoteDoubled(const QString& value, SqlDialect dialect = {});
