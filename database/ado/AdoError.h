#pragma once
// The failure object of the ADO-like layer: a result code with its meaning, the source that
// raised it, the description, and for driver failures the SQLSTATE and native error code.
#include <QString>

#include <cstdint>
#include <exception>
#include <string>

namespace ado {

using HResult = std::uint32_t;

// Result codes raised by the layer. Driver failures carry providerFailure.
inline constexpr HResult kUnspecifiedError = 0x80004005;
inline constexpr HResult kInvalidPointer = 0x80004003;
inline constexpr HResult kInvalidParameter = 0x80070057;
inline constexpr HResult kTypeMismatch = 0x80020005;
inline constexpr HResult kOutOfRange = 0x8002000A;
inline constexpr HResult kProviderCommandError = 0x80040E14;
inline constexpr HResult kTimeoutExpired = 0x80040E31;
inline constexpr HResult kRowNotLocated = 0x80040E38;
inline constexpr HResult kRowChanged = 0x80040E3B;
inline constexpr HResult kNoTransaction = 0x8004D00E;
inline constexpr HResult kTransactionExists = 0x8004D013;
inline constexpr HResult kInvalidArgument = 0x800A0BB9;
inline constexpr HResult kNoCurrentRecord = 0x800A0BCD;
inline constexpr HResult kIllegalOperation = 0x800A0C93;
inline constexpr HResult kFeatureNotAvailable = 0x800A0CB3;
inline constexpr HResult kItemNotFound = 0x800A0CC1;
inline constexpr HResult kObjectClosed = 0x800A0E78;
inline constexpr HResult kObjectOpen = 0x800A0E79;
inline constexpr HResult kInvalidConnection = 0x800A0E7D;
inline constexpr HResult kFileNotFound = 0x800A0BBA;

// The fixed text that explains a result code.
QString CodeMeaning(HResult code);

class ComError : public std::exception {
 public:
  ComError(HResult code, QString source, QString description, QString sqlState = {},
           long nativeCode = 0);

  HResult Error() const { return code_; }
  QString ErrorMessage() const { return CodeMeaning(code_); }
  const QString& Source() const { return source_; }
  const QString& Description() const { return description_; }
  const QString& SqlState() const { return sqlState_; }
  long NativeError() const { return nativeCode_; }
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  HResult code_;
  QString source_;
  QString description_;
  QString sqlState_;
  long nativeCode_;
  std::string what_;
};

}  // namespace ado
