#pragma once
// The table of value kinds on the export suites' endpoints, and every transfer direction over it.
#include "ExportEndpoints.h"
#include "ValueKinds.h"

#include <map>
#include <string>
#include <vector>

namespace exporttest {

valuekinds::Server ServerOf(Engine engine);

// The value-kinds table on `e`: every value reads back, cast to text by the server, as recorded.
void ExpectValueKindsAsRecorded(const Endpoint& e);

// The first `width` characters of `text`, without trailing blanks: a value as a column of that
// width shows it.
std::string FirstCharacters(const std::string& text, std::size_t width);

// A kind that the paths writing values as text refuse, in part or whole, and what their
// refusal says (besides the column's name).
struct TextRefusal {
  std::string column;
  std::string said;
};
// The kinds of `server` that the text paths refuse: a SQLite double rounded beyond the largest one.
// (Every text path reads PostgreSQL's dates, timestamps and uuids of a query as the server's text.)
std::vector<TextRefusal> TextPathRefusals(valuekinds::Server server);

// What a path that writes values as text made of the value-kinds table, against the server's own
// text of each value.
class TKindTexts {
 public:
  // Creates the table of every kind of `e`'s server and reads the server's text of it; Kinds()
  // are those the text paths write (all but TextPathRefusals').
  explicit TKindTexts(const Endpoint& e);
  const std::vector<valuekinds::Kind>& Kinds() const { return kinds_; }
  const valuekinds::Rows& Source() const { return source_; }
  // "SELECT id, <every kind> FROM value_kinds ORDER BY id"
  std::string Select() const;
  // "SELECT id, <the kind> FROM value_kinds ORDER BY id" of each refused kind, with its refusal.
  std::vector<std::pair<std::string, TextRefusal>> RefusedSelects() const;
  // The path wrote `written` for row `row` (from 0) of kind `kind` where `wanted` was due.
  void Compare(std::size_t row, std::size_t kind, const valuekinds::Text& written, const valuekinds::Text& wanted);
  // Every kind arrived as due.
  void ExpectEveryKindAsItsText();

 private:
  valuekinds::Server server_;
  std::vector<valuekinds::Kind> kinds_;
  valuekinds::Rows source_;
  std::map<std::string, std::string> differing_;
};

enum class TargetTable { Existing, Proposed };

// Transfers source's value kinds named in `columns` (every common kind when empty) into a
// table of target: one of the target's own types for the same kinds, or the one proposed for the
// source's columns. The proposal names no kind it cannot hold, the run succeeds and every value,
// cast to text by the target, reads as the source's text of it.
void ExpectValueKindsTransferred(const Endpoint& source, const Endpoint& target, TargetTable table,
                                 const std::vector<std::string>& columns = {});

// As ExpectValueKindsTransferred, for kinds of a test's own; an existing target table of the
// columns `targetColumns` where given.
void ExpectKindsTransferred(const Endpoint& source, const Endpoint& target, TargetTable table,
                            const std::vector<valuekinds::Kind>& kinds,
                            const std::vector<valuekinds::Kind>& targetColumns = {});

// The kinds named in `columns` (a source's own ones too) from source into a table of target: the
// run fails, its log holds `logged`, and the target keeps the first `rowsKept` rows, whole.
void ExpectValueKindsRefused(const Endpoint& source, const Endpoint& target, TargetTable table,
                             const std::vector<std::string>& columns, const std::string& logged,
                             std::size_t rowsKept);

// As ExpectValueKindsRefused, for kinds of a test's own; an existing target table of the columns
// `targetColumns` where given.
void ExpectKindsRefused(const Endpoint& source, const Endpoint& target, TargetTable table,
                        const std::vector<valuekinds::Kind>& kinds, const std::string& logged, std::size_t rowsKept,
                        const std::vector<valuekinds::Kind>& targetColumns = {});

// A kind that a direction cannot carry whole.
struct Refusal {
  std::string column;
  // Where the run says so: in the proposal's list of columns the target cannot hold, in the log
  // before the first row (nothing written), or in its outcome line (the row fails, naming the
  // value; the rows before it are whole).
  enum class Said { Proposal, Log, FailedRow } said = Said::FailedRow;
};

// The common kinds a direction refuses, and where it says so.
std::vector<Refusal> RefusedKinds(Engine source, Engine target, TargetTable table);

// Every kind of the source through one direction: the common kinds but the refused ones together,
// each whole; then each refused kind and each kind of the source's own range alone, either whole
// or refused as said, never changed behind a success, the rows before a failure whole. The
// refusals seen are printed.
void ExpectEveryValueKindWholeOrRefused(Engine source, Engine target, TargetTable table);

// Every kind of the source server's own catalog (CatalogKinds) alone through one direction: whole,
// or refused as said, the rows before a failure whole; a kind the fixture has no values for
// fails. What became of each kind is printed. An existing table across servers is one of the
// source's column type where the target has it, and one of the target's plain text.
void ExpectCatalogKindsWholeOrRefused(Engine source, Engine target, TargetTable table);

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
