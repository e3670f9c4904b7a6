// Placeholder filling: a query text filled with one row's values through every binding the
// broker uses, database rows and agent rows alike.
#include "JobRecords.h"
#include "QueryBinding.h"

#include "FuzzCheck.h"
#include "FuzzInput.h"

#include <cstddef>
#include <cstdint>

namespace {

// Caps the row at 16 fields, however long the input.
constexpr std::size_t kMaxFields = 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  // Bit 0 passes the filter results to the record binding. Bits 1 to 3 fill the SqlDialect.
  const std::uint8_t flags = input.Byte();
  const QString text = input.TextField();
  RecordFields row;
  AgentRowMap agentRow;
  std::vector<ST_Prepared> prepared;
  FilterResults filterResults;
  // Each field reads a kind byte, a name and a value. Kind bit 1 marks null, 2 adds a prepared
  // entry (4 picks "Y" over "N"), and 8 adds a filter result valued with "!" appended.
  while (!input.AtEnd() && row.size() < kMaxFields) {
    const std::uint8_t kind = input.Byte();
    ST_RecordField field;
    // The name is cut to 29 characters and wrapped, so "ab" becomes "#ab#".
    field.placeholder = u'#' + input.TextField().left(29) + u'#';
    field.value = input.TextField();
    field.isNull = kind & 1;
    if (kind & 2) prepared.push_back(ST_Prepared{field.placeholder, kind & 4 ? "Y" : "N", "s", "f", QString()});
    if (kind & 8) filterResults.push_back({field.placeholder, field.value + u'!'});
    // Keys are upper-cased, so a repeated name overwrites here while the row keeps both.
    agentRow[field.placeholder.toUpper()] = field.value;
    row.push_back(field);
  }

  const SqlDialect dialect{(flags & 2) != 0, (flags & 4) != 0, (flags & 8) != 0};
  ST_BoundQuery query{text, {}};
  BindRecordToQuery(row, query, prepared, flags & 1 ? &filterResults : nullptr, dialect);
  ST_BoundQuery agentQuery{text, {}};
  BindRowToQuery(agentRow, agentQuery, prepared, dialect);
  JoinParamValues(query);
  QString agentText = text;
  BindRecordToAgentQuery(row, agentText);
  BindRowToAgentQuery(agentRow, agentText);
  QString plain = text;
  BindRecordToText(row, plain);

  // Only the plain-text binding is checked, and only when no placeholder occurs in the text.
  bool anyPlaceholder = false;
  for (const ST_RecordField& field : row) anyPlaceholder |= text.contains(field.placeholder);
  if (!anyPlaceholder) FuzzCheck(plain == text, "a text without placeholders stays as it is");
  return 0;
}
