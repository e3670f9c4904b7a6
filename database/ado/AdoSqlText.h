#pragma once
// Identifiers pasted into generated SQL, quoted with the driver's quote character.
#include <QString>

namespace ado {

// The name in quotes with embedded quote characters doubled; unchanged when the driver has no
// quote character.
QString QuoteIdentifier(const QString& name, const QString& quote);
// Schema and name quoted apart and joined with ".", the schema left out when empty.
QString QualifiedName(const QString& schema, const QString& name, const QString& quote);
// A table name as a user writes it ("owner.table", possibly already quoted) split and quoted.
QString QuoteTableReference(const QString& reference, const QString& quote);

}  // namespace ado
