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
  QString typeName;  // the server's own name of the column's type
};

// The ADO type for an ODBC SQL type. NUMERIC and DECIMAL both become adNumeric.
DataType DataTypeForOdbc(short odbcType, bool isUnsigned);
// The variant type a field of the ADO type holds; inline, as every cell read asks it.
inline VarType VarTypeFor(DataType type) {
  switch (type) {
    case adSmallInt: return vtI2;
    case adInteger: return vtI4;
    case adBigInt: return vtI8;
    case adTinyInt: return vtI1;
    case adUnsignedTinyInt: return vtUI1;
    case adUnsignedSmallInt: return vtUI2;
    case adUnsignedInt: return vtUI4;
    case adUnsignedBigInt: return vtUI8;
    case adSingle: return vtR4;
    case adDouble: return vtR8;
    case adCurrency: return vtCurrency;
    case adDecimal:
    case adNumeric: return vtDecimal;
    case adBoolean: return vtBool;
    case adDate:
    case adDBDate:
    case adDBTime:
    case adDBTimeStamp: return vtDate;
    case adGUID: return vtGuid;
    case adBinary:
    case adVarBinary:
    case adLongVarBinary: return vtBytes;
    default: return vtText;
  }
}
bool IsTextType(DataType type);
bool IsBinaryType(DataType type);
bool IsLongType(DataType type);
// Bytes a value of a fixed-size type occupies; 0 for text and binary types.
std::int64_t FixedSizeOf(DataType type);
// The size ADO reports for a value: bytes of its UTF-8 text, its byte count, or its fixed size.
std::int64_t ActualSizeOf(const FieldInfo& field, const Variant& value);

}  // namespace ado
