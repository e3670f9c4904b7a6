#pragma once
// Every value kind of a server written by the batch output and compared, value by value, with the
// server's own text of it, as the output shows a value: cut to its column's width (and to 511
// bytes), padded, NULL and '' as "NULL", bytes as their hexadecimal literal.
#include "ExportEndpoints.h"

#include <string>

namespace batchtest {

// Every kind arrives as its text but those the server's driver gives changed (DriverChangedKinds),
// which must differ.
void ExpectValueKindsWritten(const exporttest::Endpoint& e);

}  // namespace batchtest
