#pragma once
// Every value kind of a server published on a page and compared, cell by cell, with the server's
// own text of the value, as a page shows a value: trimmed and cut after 515 bytes, NULL empty,
// bytes as their hexadecimal literal.
#include "ExportEndpoints.h"

#include <string>

namespace htmltest {

// Every kind arrives as its text; each kind the text paths refuse (TextPathRefusals) fails the run
// with its name and the reason.
void ExpectValueKindsPublished(const exporttest::Endpoint& e);

// Every kind of the server's own catalog on a page: each value as the server's text of it, or the
// run refused, naming the column. What became of each kind is printed.
void ExpectCatalogKindsPublished(const exporttest::Endpoint& e);

}  // namespace htmltest
