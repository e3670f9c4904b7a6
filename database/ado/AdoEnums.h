/*
 * Declares ADO's enumerations and flag bits as plain enums over int, with long for positions, so
 * their values pass to and from integers directly. Flag values can be or-ed together and tested by
 * mask.
 */
#pragma once
// The ADO enumeration values the layer understands, with ADO's numbers.

namespace ado {

// The values are not contiguous, so they can be compared but not used as indexes. Because the
// underlying type is fixed, a value missing from the list can still be held.
enum DataType : int {
  adEmpty = 0,
  adSmallInt = 2,
  adInteger = 3,
  adSingle = 4,
  adDouble = 5,
  adCurrency = 6,
  adDate = 7,
  adBSTR = 8,
  adBoolean = 11,
  adVariant = 12,
  adDecimal = 14,
  adTinyInt = 16,
  adUnsignedTinyInt = 17,
  adUnsignedSmallInt = 18,
  adUnsignedInt = 19,
  adBigInt = 20,
  adUnsignedBigInt = 21,
  adGUID = 72,
  adBinary = 128,
  adChar = 129,
  adWChar = 130,
  adNumeric = 131,
  adDBDate = 133,
  adDBTime = 134,
  adDBTimeStamp = 135,
  adVarChar = 200,
  adLongVarChar = 201,
  adVarWChar = 202,
  adLongVarWChar = 203,
  adVarBinary = 204,
  adLongVarBinary = 205,
};

enum ObjectState : int { adStateClosed = 0, adStateOpen = 1 };
enum CursorType : int { adOpenForwardOnly = 0, adOpenKeyset = 1, adOpenDynamic = 2, adOpenStatic = 3 };
enum LockType : int { adLockReadOnly = 1, adLockPessimistic = 2, adLockOptimistic = 3, adLockBatchOptimistic = 4 };
// Cursor locations start at 2, so a zero-initialized value is neither of them.
enum CursorLocation : int { adUseServer = 2, adUseClient = 3 };

enum CommandType : int {
  adCmdUnspecified = -1,
  adCmdText = 1,
  adCmdTable = 2,
  adCmdStoredProc = 4,
  adCmdUnknown = 8,
  adCmdFile = 256,
  adCmdTableDirect = 512,
};
// Execute options that may be or-ed into a command type.
inline constexpr int adExecuteNoRecords = 0x80;
// The command type of such an or-ed value: every type's bit, none of the options'.
inline constexpr int adCommandTypeMask = adCmdText | adCmdTable | adCmdStoredProc | adCmdUnknown | adCmdFile | adCmdTableDirect;

enum ParameterDirection : int {
  adParamUnknown = 0,
  adParamInput = 1,
  adParamOutput = 2,
  adParamInputOutput = 3,
  adParamReturnValue = 4,
};

// Read and write combine as bits: adModeReadWrite = 1 | 2 = 3, and adModeShareExclusive = 4 | 8 =
// 12.
enum ConnectMode : int {
  adModeUnknown = 0,
  adModeRead = 1,
  adModeWrite = 2,
  adModeReadWrite = 3,
  adModeShareDenyRead = 4,
  adModeShareDenyWrite = 8,
  adModeShareExclusive = 12,
  adModeShareDenyNone = 16,
};

enum SearchDirection : int { adSearchBackward = -1, adSearchForward = 1 };
enum EditMode : int { adEditNone = 0, adEditInProgress = 1, adEditAdd = 2, adEditDelete = 4 };
// Positions are negative, so they never collide with a record number of 0 or more.
enum PositionValue : long { adPosEOF = -3, adPosBOF = -2, adPosUnknown = -1 };
enum StringFormat : int { adClipString = 2 };
enum PersistFormat : int { adPersistXML = 1 };

enum SchemaKind : int {
  adSchemaProviderSpecific = -1,
  adSchemaColumns = 4,
  adSchemaIndexes = 12,
  adSchemaProcedures = 16,
  adSchemaTables = 20,
  adSchemaProviderTypes = 22,
  adSchemaProcedureParameters = 26,
  adSchemaForeignKeys = 27,
  adSchemaPrimaryKeys = 28,
};

// Field attribute bits.
enum FieldAttribute : int {
  // Each attribute is a separate bit, so a field's attributes or together: updatable and nullable
  // gives 0x4 | 0x20 = 0x24.
  adFldUpdatable = 0x4,
  adFldFixed = 0x10,
  adFldIsNullable = 0x20,
  adFldMayBeNull = 0x40,
  adFldLong = 0x80,
  adFldKeyColumn = 0x8000,
};

}  // namespace ado
