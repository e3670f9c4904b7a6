#pragma once
// Every value kind of a server through the text export and compared, value by value, with the
// server's own text of it, as the export writes a value: delimited ones whole (trimmed unless
// quoted), fixed-length ones cut to their width with line breaks and tabs as blanks; NULL and ''
// empty; bytes as their hexadecimal literal.
#include "ExportEndpoints.h"

namespace exporttest {

// Every kind arrives as its text; each kind the text paths refuse (TextPathRefusals) fails the run
// with its name and the reason.
void ExpectValueKindsExported(const Endpoint& e, bool fixed);

}  // namespace exporttest
