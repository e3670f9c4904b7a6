#pragma once
// Column filters of a job's source and pre steps: a value is encoded to or decoded from Base64,
// optionally reshaped by a chain of LEFT/RIGHT insertion or deletion steps, before it is bound.
#include <QString>

#include <vector>

class CMorvelRecordset;
struct ST_Filter;

// One per filter that produced a result for the current row, in filter order. The column is the
// placeholder the result stands in for, "#" marks included. `noText`: the filter's value has no
// text (bytes), so the column may stand nowhere rather than keep its own value.
struct FilterResult {
  QString column;
  QString result;
  bool noText = false;
};
using FilterResults = std::vector<FilterResult>;

// Runs every filter of `filters` over the current row of `recordset`; results are appended.
// Errors the recordset passes on (field lookups) travel to the caller.
void ApplyColumnFilters(CMorvelRecordset& recordset, const std::vector<ST_Filter>& filters,
                        FilterResults& results);

// `braced` encodes once more after the chain, as the "{...}" filter form asks.
bool Base64EncodeFilter(const QString& value, const QString& chain, bool braced, QString& result);
bool Base64DecodeFilter(const QString& value, const QString& chain, bool braced, QString& result);

// "LEFT(position,text)" / "RIGHT(position,text)": inserts text counted from the start / the end.
bool InsertChainStep(const QString& step, QString& text);
// "LEFT(position,count)" / "RIGHT(position,count)": deletes count characters counted from the
// start / so that the deleted run ends position characters before the end.
bool DeleteChainStep(const QString& step, QString& text);
