#pragma once
// The description of one column of a recordset and the mapping between ODBC, ADO and variant
// types.
#include "AdoEnums.h"
#include "AdoVariant.h"

#include <QString>

#include <cstdint>

namespace ado {

struct FieldInfo {
  QString name;
  DataType type = adVarChar;
  std::int64_t definedSize = 0;
  int precision = 0;
  int numericScale = 0;
  int attributes = 0;
  QString baseCatalog;
  QString baseSchema;
  QString baseTable;
  QString baseColumn;
};

// The ADO type for an ODBC SQL type. NUMERIC and DECIMAL both become adNumeric.
DataType DataTypeForOdbc(short odbcType, bool isUnsigned);
// The variant type a field of the ADO type holds.
VarType VarTypeFor(DataType type);
bool IsTextType(DataType type);
bool IsBinaryType(DataType type);
bool IsLongType(DataType type);
// Bytes a value of a fixed-size type occupies; 0 for text and binary types.
std::int64_t FixedSizeOf(DataType type);
// The size ADO reports for a value: bytes of its UTF-8 text, its byte count, or its fixed size.
std::int64_t ActualSizeOf(const FieldInfo& field, const Variant& value);

}  // namespace ado
