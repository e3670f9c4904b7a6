#pragma once
// The table of value kinds on the export suites' endpoints, and every transfer direction over it.
#include "ExportEndpoints.h"
#include "ValueKinds.h"

#include <string>
#include <vector>

namespace exporttest {

valuekinds::Server ServerOf(Engine engine);

// The value-kinds table on `e`: every value reads back, cast to text by the server, as recorded.
void ExpectValueKindsAsRecorded(const Endpoint& e);

enum class TargetTable { Existing, Proposed };

// Transfers source's value kinds named in `columns` (every common kind when empty) into a
// table of target: one of the target's own types for the same kinds, or the one proposed for the
// source's columns. The proposal names no kind it cannot hold, the run succeeds and every value,
// cast to text by the target, reads as the source's text of it.
void ExpectValueKindsTransferred(const Endpoint& source, const Endpoint& target, TargetTable table,
                                 const std::vector<std::string>& columns = {});

// The kinds named in `columns` (a source's own ones too) from source into a table of target: the
// run fails, its log holds `logged`, and the target keeps the first `rowsKept` rows, whole.
void ExpectValueKindsRefused(const Endpoint& source, const Endpoint& target, TargetTable table,
                             const std::vector<std::string>& columns, const std::string& logged,
                             std::size_t rowsKept);

// A kind that a direction cannot carry whole.
struct Refusal {
  std::string column;
  // Where the run says so: in the proposal's list of columns the target cannot hold, in the log
  // before the first row, or in its outcome line (the row fails); or nowhere, a limit of a
  // driver or of the target's storage that the README names (the values arrive changed).
  enum class Said { Proposal, Log, FailedRow, Readme } said = Said::FailedRow;
  std::string limit;  // of Said::Readme: the limit
};

// The common kinds a direction refuses, and where it says so.
std::vector<Refusal> RefusedKinds(Engine source, Engine target, TargetTable table);

// Every kind of the source through one direction: the common kinds but the refused ones together,
// each whole; then each refused kind and each kind of the source's own range alone, either whole
// or refused as said, never changed behind a success. The refusals seen are printed.
void ExpectEveryValueKindWholeOrRefused(Engine source, Engine target, TargetTable table);

// One direction and table for a parameterised suite, named like "PostgresToMariadbProposed".
struct TransferDirection {
  Engine source;
  Engine target;
  TargetTable table;
};
std::string DirectionName(const TransferDirection& direction);
// Both tables of each (source, target) pair.
std::vector<TransferDirection> BothTables(const std::vector<std::pair<Engine, Engine>>& pairs);

}  // namespace exporttest
