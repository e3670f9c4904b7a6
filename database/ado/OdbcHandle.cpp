/*
 * Owns ODBC environment and child handles, and turns failed ODBC return codes into ComError
 * exceptions carrying the first diagnostic record. One environment is shared while any holder
 * keeps it. OdbcHandle frees its handle on destruction or Reset, and a move leaves the source
 * empty so only one owner frees it.
 */
#include "OdbcHandle.h"

#include <mutex>
#include <utility>

namespace ado {
namespace {

struct Diagnostic {
  QString sqlState;
  long nativeCode = 0;
  QString message;
};

// Called once with no buffer to learn the message length, then again with length + 1 bytes to
// leave room for the terminator. If the first call fails, the result stays empty and CheckOdbc
// writes its own message.
Diagnostic FirstDiagnostic(SQLSMALLINT handleType, SQLHANDLE handle) {
  Diagnostic first;
  if (handle == SQL_NULL_HANDLE) return first;
  SQLCHAR state[6] = {0};
  SQLINTEGER native = 0;
  SQLSMALLINT length = 0;
  if (!SQL_SUCCEEDED(SQLGetDiagRec(handleType, handle, 1, state, &native, nullptr, 0, &length))) return first;
  QByteArray message(length + 1, '\0');
  SQLGetDiagRec(handleType, handle, 1, state, &native, reinterpret_cast<SQLCHAR*>(message.data()),
                static_cast<SQLSMALLINT>(message.size()), &length);
  message.truncate(qMin<int>(length, message.size() - 1));
  first.sqlState = QString::fromLatin1(reinterpret_cast<const char*>(state));
  first.nativeCode = native;
  first.message = QString::fromUtf8(message);
  return first;
}

}  // namespace

// Held through a weak pointer, so the environment is freed when its last holder lets go and made
// anew on the next call. The mutex keeps two threads from creating two environments at once.
std::shared_ptr<OdbcEnvironment> OdbcEnvironment::Shared() {
  static std::mutex mutex;
  static std::weak_ptr<OdbcEnvironment> current;
  std::lock_guard lock(mutex);
  std::shared_ptr<OdbcEnvironment> environment = current.lock();
  if (!environment) {
    environment.reset(new OdbcEnvironment());
    current = environment;
  }
  return environment;
}

OdbcEnvironment::OdbcEnvironment() {
  CheckOdbc(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_), SQL_HANDLE_ENV, SQL_NULL_HANDLE,
            QStringLiteral("ODBC"));
  // ODBC requires the version to be set before any connection handle is allocated from the
  // environment.
  CheckOdbc(SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
            SQL_HANDLE_ENV, env_, QStringLiteral("ODBC"));
}

OdbcEnvironment::~OdbcEnvironment() {
  if (env_ != SQL_NULL_HENV) SQLFreeHandle(SQL_HANDLE_ENV, env_);
}

OdbcHandle::OdbcHandle(SQLSMALLINT type, SQLHANDLE parent, const QString& source) : type_(type) {
  // Allocation diagnostics are read from the parent. A statement's parent is a connection, and any
  // other type is taken to hang from an environment.
  CheckOdbc(SQLAllocHandle(type, parent, &handle_), type == SQL_HANDLE_STMT ? SQL_HANDLE_DBC : SQL_HANDLE_ENV,
            parent, source);
}

OdbcHandle::OdbcHandle(OdbcHandle&& other) noexcept
    : type_(other.type_), handle_(std::exchange(other.handle_, nullptr)) {}

OdbcHandle& OdbcHandle::operator=(OdbcHandle&& other) noexcept {
  if (this != &other) {
    Reset();
    type_ = other.type_;
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

void OdbcHandle::Reset() {
  if (handle_ == SQL_NULL_HANDLE) return;
  // A statement is closed first: the PostgreSQL driver keeps what a failed prepared execution
  // left behind unless its cursor is closed before the handle is freed.
  if (type_ == SQL_HANDLE_STMT) SQLFreeStmt(handle_, SQL_CLOSE);
  SQLFreeHandle(type_, handle_);
  handle_ = SQL_NULL_HANDLE;
}

SQLRETURN CheckOdbc(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const QString& source,
                    bool allowNoData) {
  if (SQL_SUCCEEDED(rc) || (allowNoData && rc == SQL_NO_DATA)) return rc;
  Diagnostic diagnostic = FirstDiagnostic(handleType, handle);
  if (diagnostic.message.isEmpty())
    diagnostic.message = QStringLiteral("The ODBC call failed with return code %1.").arg(rc);
  HResult code = handleType == SQL_HANDLE_STMT ? kProviderCommandError : kUnspecifiedError;
  throw ComError(code, source, diagnostic.message, diagnostic.sqlState, diagnostic.nativeCode);
}

}  // namespace ado
