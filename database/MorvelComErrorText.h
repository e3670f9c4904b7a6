#pragma once
// The texts the library makes of a failure of the ADO-like layer.
#include "ado/AdoError.h"

#include <QString>

namespace morvel {

// "Description = %s, Code meaning = %s" with every line feed removed (carriage returns stay).
QString ShortErrorText(const ado::ComError& error);
// "<title> Error\n\tCode = %08lx\n\tCode meaning = %s\n\tSource = %s\n\tDescription = %s\n".
QString ErrorReport(const QString& title, const ado::ComError& error);
// Hides every password item of a connection string.
QString MaskedConnectionString(const QString& connectionString);

}  // namespace morvel
