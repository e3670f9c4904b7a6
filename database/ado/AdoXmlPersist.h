#pragma once
// Recordsets saved to and read from XML: a schema section describing each column and a data
// section with one row element per record, each non-null value an attribute of it.
#include "AdoField.h"
#include "AdoStatement.h"

#include <QString>

#include <vector>

namespace ado {

// Throws ComError when the file cannot be written.
void SaveRowsetXml(const QString& path, const std::vector<FieldInfo>& fields, const std::vector<Row>& rows);
// Throws ComError when the file cannot be read or is not such a rowset.
ResultSet LoadRowsetXml(const QString& path);
// The same reading of a file's bytes already in memory; `path` names them in error texts.
ResultSet ParseRowsetXml(const QByteArray& bytes, const QString& path);

}  // namespace ado
