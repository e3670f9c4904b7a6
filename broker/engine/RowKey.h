#pragma once
// How a log line names a row: by the values of the fields a query uses (the mark query's, which
// tell the row apart), as "#ID#=5, #KIND#=a".
#include "JobRecords.h"
#include "QueryBinding.h"

#include <QString>

#include <vector>

// The fields of a database row that `query` or its `prepared` elements use; NULL as "NULL".
QString RowKey(const RecordFields& row, const QString& query, const std::vector<ST_Prepared>& prepared);
// The fields of an agent row that `query` uses.
QString AgentRowKey(const AgentRowMap& row, const QString& query);
