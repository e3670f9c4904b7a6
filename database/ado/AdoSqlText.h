#pragma once
// Identifiers pasted into generated SQL, quoted with the driver's quote character.
#include <QString>

namespace ado {

// The name in quotes with embedded quote characters doubled; unchanged when the driver has no
// quote character.
QString QuoteIdentifier(const QString& name, const QString& quote);
// Whether `name` can stand unquoted on a driver whose unquoted names fold as `identifierCase`
// (SQL_IC_*) says: an ASCII letter or "_" first, then letters, digits and "_", no letter the
// folding would change, and no reserved word: neither one of ODBC's keywords nor one of the
// comma-separated `driverKeywords` (SQLGetInfo SQL_KEYWORDS), whatever its case.
bool IsPlainIdentifier(const QString& name, int identifierCase, const QString& driverKeywords);
// The name as it stands when it is a plain identifier, else quoted as QuoteIdentifier does.
QString QuoteIdentifierIfNeeded(const QString& name, const QString& quote, int identifierCase,
                                const QString& driverKeywords);
// Schema and name quoted apart and joined with ".", the schema left out when empty.
QString QualifiedName(const QString& schema, const QString& name, const QString& quote);
// Catalog, schema and name the same way, each left out when empty.
QString QualifiedName(const QString& catalog, const QString& schema, const QString& name, const QString& quote);
// A table name as a user writes it ("owner.table", possibly already quoted) split and quoted.
QString QuoteTableReference(const QString& reference, const QString& quote);
// Whether the server that reports `dbmsName` (SQL_DBMS_NAME) is of the MySQL family, whose SQL and
// driver differ from the standard's in comments, escapes and block reads.
bool IsMySqlFamily(const QString& dbmsName);

}  // namespace ado
