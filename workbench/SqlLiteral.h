#pragma once
// The one writer of values as SQL literals, for every place that pastes a value into a
// statement (query parameters, the query builder's criteria, the designer's defaults): the value
// between its type's literal prefix and suffix, each suffix inside it doubled, and on a server
// that reads a backslash in a literal as an escape each backslash doubled too. So O'Brien,
// C:\temp\new.txt or a value ending in "\" stay that exact value and cannot end the literal.
#include <string>

std::string EnclosedLiteral(const std::string& value, const std::string& prefix,
                            const std::string& suffix, bool backslashEscapes);
