#pragma once
// Filling a job's query texts with the values of one row: "#NAME#" placeholders replaced in one
// pass over the text, and the prepared-statement parameters that the job's "prepared" elements
// ask for collected beside it.
#include "ColumnFilters.h"

#include <MorvelDatabase.h>

#include <QString>

#include <map>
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
};
using RecordFields = std::vector<ST_RecordField>;

// The fields of one agent row: "#" + tag name in upper case + "#" -> the element's text.
using AgentRowMap = std::map<QString, QString>;

// The replacements of one row. They are applied in a single pass over the text, so a value is
// never searched again for another field's placeholder. At one position the placeholder added
// first wins.
class PlaceholderFill {
 public:
  // `nullable`: an SQL NULL value; it is written as NULL where the placeholder stands outside a
  // string literal or is a literal's whole content ('#NAME#' becomes NULL), else as empty text.
  void Add(const QString& placeholder, const QString& replacement, bool nullable = false);
  QString Apply(const QString& text) const;
  bool IsEmpty() const { return entries.empty(); }

 private:
  struct Entry {
    QString placeholder;
    QString replacement;
    bool nullable;
  };
  std::vector<Entry> entries;
};

// Reads the current row of `recordset` in field order. Errors the recordset passes on (field
// count, field descriptions) travel to the caller.
RecordFields ReadRecordFields(CMorvelRecordset& recordset);
// The text of the named field of the current row; false when it cannot be read.
bool ReadFieldText(CMorvelRecordset& recordset, const QString& fieldName, QString& value);
// NUMERIC and variable numeric values as SQL number texts: the point that ends a whole number is
// dropped ("12." -> "12"), and a decimal separator of the runtime locale that a driver wrote
// into the text ("12,5" under a comma locale) becomes a point. Other types keep their text.
QString NumericFieldText(int adoType, QString value);
// The value text of an 8-byte real keeps 10 significant digits; when that is not the stored
// number (a SQLite NUMERIC column holding money, say), the shortest text that reads back as
// exactly `value` takes its place, so no digit is lost on the way.
QString ExactRealText(double value, const QString& text);

// Database query filled from a database row; `filterResults` (may be null) replace field values.
void BindRecordToQuery(const RecordFields& row, ST_BoundQuery& query,
                       const std::vector<ST_Prepared>& prepared, const FilterResults* filterResults);
// Agent request filled from a database row: quotes doubled, then XML-escaped.
void BindRecordToAgentQuery(const RecordFields& row, QString& text);
// Web-host send data filled from a database row, values as they are.
void BindRecordToText(const RecordFields& row, QString& text);
// Database query filled from an agent row: every key in upper and in lower case.
void BindRowToQuery(const AgentRowMap& row, ST_BoundQuery& query, const std::vector<ST_Prepared>& prepared);
// Agent request or send data filled from an agent row.
void BindRowToAgentQuery(const AgentRowMap& row, QString& text);

// Records the replacement of `placeholder` (and, with `lowerCasePass`, of its lower-case form,
// which then becomes `placeholder`) by `value` as the content of an SQL string literal, and
// appends a parameter for every prepared element naming the placeholder.
void ReplacePlaceholder(ST_BoundQuery& query, PlaceholderFill& fill, const std::vector<ST_Prepared>& prepared,
                        QString& placeholder, const QString& value, bool lowerCasePass, bool isNull = false);
// Appends an output parameter for every prepared element with out "Y" whose placeholder no
// parameter holds yet.
void AddOutParameters(ST_BoundQuery& query, const std::vector<ST_Prepared>& prepared);
// The value of every parameter, joined with ", ".
QString JoinParamValues(const ST_BoundQuery& query);
// A value as the content of an SQL string literal.
QString QuoteDoubled(const QString& value);
// Entities for the characters an agent request must not carry raw.
void XmlEscape(QString& text);
