#pragma once
// The anchor of the broker benchmark: the physical limit of the driver for the job's work. It
// streams the source rows and per row runs the destination and mark statements directly and
// commits both connections, with nothing else in between.
#include <functional>
#include <string>
#include <vector>

using PlainRow = std::vector<std::string>;
using StatementOfRow = std::function<std::string(const PlainRow&)>;

// Returns the number of rows moved; throws std::runtime_error with the driver's diagnostics.
long RunPlainOdbcLoop(const std::string& sourceConnection, const std::string& destConnection,
                      const std::string& sourceQuery, const StatementOfRow& destinationStatement,
                      const StatementOfRow& markStatement);

// The same with the destination statement prepared once (markers "?") and each row's values
// bound to its markers as text before it runs: the prepared job's anchor.
long RunPreparedOdbcLoop(const std::string& sourceConnection, const std::string& destConnection,
                         const std::string& sourceQuery, const std::string& preparedDestination,
                         const StatementOfRow& markStatement);
