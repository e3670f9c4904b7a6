#pragma once
// Hides passwords in ODBC/ADO connection strings before they reach a log line, an error text or
// a window. Every item whose key is PWD or Password (any case, blanks around the key allowed)
// has its value replaced by "****"; a braced value is replaced whole, ";" inside it included.
#include <string>

std::string MaskConnectionString(const std::string& connectionString);
