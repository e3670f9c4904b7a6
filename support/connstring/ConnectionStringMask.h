#pragma once
// Hides passwords in ODBC/ADO connection strings before they reach a log line, an error text or
// a window: exactly the values the connection sends as a password (see ConnectionStringItems.h),
// braced or quoted values whole, and those inside Extended Properties, become "****".
#include <string>

std::string MaskConnectionString(const std::string& connectionString);
