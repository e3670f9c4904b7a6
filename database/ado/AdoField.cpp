/*
 * Maps ODBC SQL types to ADO types, sorts ADO types into text, binary and long groups, and gives
 * the byte sizes ADO reports. DataTypeForOdbc fills FieldInfo::type when a result's columns are
 * described. FixedSizeOf and ActualSizeOf later read that type. ActualSizeOf tries three sources
 * in order: a byte value's own length, then the type's fixed size, then the UTF-8 length of the
 * value's text.
 */
#include "AdoField.h"

#include <sql.h>
#include <sqlext.h>

namespace ado {

// The unsigned flag changes only the four integer types. Any ODBC type not listed falls to
// adVarChar, so VarTypeFor gives vtText and its values are read as text.
DataType DataTypeForOdbc(short odbcType, bool isUnsigned) {
  switch (odbcType) {
    case SQL_CHAR: return adChar;
    case SQL_VARCHAR: return adVarChar;
    case SQL_LONGVARCHAR: return adLongVarChar;
    case SQL_WCHAR: return adWChar;
    case SQL_WVARCHAR: return adVarWChar;
    case SQL_WLONGVARCHAR: return adLongVarWChar;
    case SQL_DECIMAL:
    case SQL_NUMERIC: return adNumeric;
    case SQL_SMALLINT: return isUnsigned ? adUnsignedSmallInt : adSmallInt;
    case SQL_INTEGER: return isUnsigned ? adUnsignedInt : adInteger;
    case SQL_TINYINT: return isUnsigned ? adUnsignedTinyInt : adTinyInt;
    case SQL_BIGINT: return isUnsigned ? adUnsignedBigInt : adBigInt;
    case SQL_REAL: return adSingle;
    case SQL_FLOAT:
    case SQL_DOUBLE: return adDouble;
    case SQL_BIT: return adBoolean;
    case SQL_TYPE_DATE:
    case SQL_DATE: return adDBDate;
    case SQL_TYPE_TIME:
    case SQL_TIME: return adDBTime;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP: return adDBTimeStamp;
    case SQL_BINARY: return adBinary;
    case SQL_VARBINARY: return adVarBinary;
    case SQL_LONGVARBINARY: return adLongVarBinary;
    case SQL_GUID: return adGUID;
    default: return adVarChar;
  }
}

// adBSTR counts as text here, although DataTypeForOdbc never produces it.
bool IsTextType(DataType type) {
  return type == adChar || type == adVarChar || type == adLongVarChar || type == adWChar || type == adVarWChar ||
         type == adLongVarWChar || type == adBSTR;
}

bool IsBinaryType(DataType type) { return type == adBinary || type == adVarBinary || type == adLongVarBinary; }

bool IsLongType(DataType type) {
  return type == adLongVarChar || type == adLongVarWChar || type == adLongVarBinary;
}

// A result of 0 means "no fixed size". ActualSizeOf reads that as a cue to measure the value
// itself, so any type not listed is measured like text.
std::int64_t FixedSizeOf(DataType type) {
  switch (type) {
    case adTinyInt:
    case adUnsignedTinyInt: return 1;
    case adSmallInt:
    case adUnsignedSmallInt:
    case adBoolean: return 2;
    case adInteger:
    case adUnsignedInt:
    case adSingle: return 4;
    case adBigInt:
    case adUnsignedBigInt:
    case adDouble:
    case adCurrency:
    case adDate: return 8;
    case adDBDate: return 6;
    case adDBTime: return 6;
    case adDBTimeStamp: return 16;
    case adGUID: return 16;
    case adDecimal:
    case adNumeric: return 19;
    default: return 0;
  }
}

// The order matters. A byte value is counted by its bytes even in a non-binary field, before the
// fixed size is checked. For example, "é" in an adVarWChar field has no fixed size, so it measures
// its UTF-8 length, 2.
std::int64_t ActualSizeOf(const FieldInfo& field, const Variant& value) {
  if (value.IsEmptyOrNull()) return 0;
  if (value.Type() == vtBytes) return value.BytesValue().size();
  if (std::int64_t fixed = FixedSizeOf(field.type)) return fixed;
  return value.ToPlainText().toUtf8().size();
}

}  // namespace ado
