#pragma once
// The command timeout kept for every driver: a statement still executing a moment after its time
// is cancelled (SQLCancel) from a watching thread, as a user's Stop would cancel it. A driver or
// server that keeps the timeout itself ends the statement first, in its own words.
#include "OdbcHandle.h"

#include <functional>

namespace ado {

// Runs `execute` (the statement's SQLExecDirect or SQLExecute) and returns its result; throws the
// timeout's error (SQLSTATE HYT00) when the statement failed after being cancelled for running past
// `seconds`, or ended well only after `seconds`. No limit for `seconds` of 0 or less.
SQLRETURN ExecuteWithin(const OdbcHandle& statement, long seconds, const std::function<SQLRETURN()>& execute);

}  // namespace ado
