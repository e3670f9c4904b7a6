#pragma once
// Checks every direction of a transfer shares: the items table copied whole, a failing INSERT
// midway, and a text export of the items.
#include "ExportEndpoints.h"

namespace exporttest {

// Copies source's items into a new table of target and compares it, row by row, with target's
// own items table (the same values written by target's shell).
void ExpectItemsCopied(const Endpoint& source, const Endpoint& target);
// A NOT NULL target column makes row 2 fail: row 1 stays, the run fails, no success message.
void ExpectInsertErrorStopsTheRun(const Endpoint& source, const Endpoint& target);

// The CREATE TABLE proposed for source's items, from the SELECT's columns and the target driver's
// own type list and quote, is accepted by the target and takes every item whole.
void ExpectProposedTableTakesEveryItem(const Endpoint& source, const Endpoint& target);

// The CREATE TABLE proposed for source's extremes is accepted by the target, names no column it
// cannot hold, and the transfer into it keeps every value: both tables read back through their
// drivers compare value for value.
void ExpectProposedTableKeepsExtremes(const Endpoint& source, const Endpoint& target);

// Timestamps with six fraction digits from source into an existing SQLite table keep all six.
void ExpectTimestampsReachSqliteWhole(const Endpoint& source);

}  // namespace exporttest
