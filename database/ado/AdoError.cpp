/*
 * Gives each result code its fixed text and builds the failure object that carries a code, source,
 * description, SQLSTATE and native code.
 */
#include "AdoError.h"

#include <utility>

namespace ado {

QString CodeMeaning(HResult code) {
  switch (code) {
    case kUnspecifiedError: return QStringLiteral("Unspecified error");
    case kInvalidPointer: return QStringLiteral("Invalid pointer");
    case kInvalidParameter: return QStringLiteral("The parameter is incorrect.");
    case kTypeMismatch: return QStringLiteral("Type mismatch.");
    case kOutOfRange: return QStringLiteral("Out of present range.");
    case kProviderCommandError: return QStringLiteral("The data source reported an error in the command.");
    case kTimeoutExpired: return QStringLiteral("Query timeout expired");
    case kRowNotLocated:
      return QStringLiteral("The row cannot be located for updating: its values may have changed since they were read.");
    case kRowChanged: return QStringLiteral("The row was changed since it was read; the change was not written.");
    case kNoTransaction: return QStringLiteral("No transaction is active.");
    case kTransactionExists: return QStringLiteral("Only one transaction can be active on this connection.");
    case kInvalidArgument:
      return QStringLiteral("Arguments are of the wrong type, are out of acceptable range, or are in conflict with one another.");
    case kNoCurrentRecord:
      return QStringLiteral("Either BOF or EOF is True, or the current record has been deleted.");
    case kIllegalOperation: return QStringLiteral("Operation is not allowed in this context.");
    case kFeatureNotAvailable:
      return QStringLiteral("The operation is not supported by this recordset or its lock type.");
    case kItemNotFound:
      return QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal.");
    case kObjectClosed: return QStringLiteral("Operation is not allowed when the object is closed.");
    case kObjectOpen: return QStringLiteral("Operation is not allowed when the object is open.");
    case kInvalidConnection: return QStringLiteral("The connection cannot be used to perform this operation.");
    case kFileNotFound: return QStringLiteral("The file cannot be opened or read.");
    default:
      // Any other code prints as eight upper-case hexadecimal digits, padded with zeros: 0x1F
      // gives "Unknown error 0x0000001F".
      return QStringLiteral("Unknown error 0x") + QString::number(code, 16).toUpper().rightJustified(8, QLatin1Char('0'));
  }
}

// what_ is built from description_ after the move. This works because description_ is declared
// before what_. It keeps its own std::string, so the pointer returned by what() lasts as long as
// the error.
ComError::ComError(HResult code, QString source, QString description, QString sqlState, long nativeCode)
    : code_(code),
      source_(std::move(source)),
      description_(std::move(description)),
      sqlState_(std::move(sqlState)),
      nativeCode_(nativeCode),
      what_(description_.toStdString()) {}

}  // namespace ado
