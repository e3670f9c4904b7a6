#pragma once
// An ODBC handle that frees itself. Converts to the raw handle so it can be passed to ODBC calls
// directly (SQLExecDirect(db.hStmt, ...)).
#include <sql.h>
#include <sqlext.h>

#include <utility>

template <SQLSMALLINT HandleType>
class OdbcHandle {
 public:
  OdbcHandle() = default;
  ~OdbcHandle() { Free(); }
  OdbcHandle(const OdbcHandle&) = delete;
  OdbcHandle& operator=(const OdbcHandle&) = delete;
  OdbcHandle(OdbcHandle&& other) noexcept : handle_(std::exchange(other.handle_, SQL_NULL_HANDLE)) {}
  OdbcHandle& operator=(OdbcHandle&& other) noexcept {
    if (this != &other) {
      Free();
      handle_ = std::exchange(other.handle_, SQL_NULL_HANDLE);
    }
    return *this;
  }

  // Frees what is held, then allocates a new handle under `parent`.
  SQLRETURN Allocate(SQLHANDLE parent) {
    Free();
    SQLRETURN rc = SQLAllocHandle(HandleType, parent, &handle_);
    if (!SQL_SUCCEEDED(rc)) handle_ = SQL_NULL_HANDLE;
    return rc;
  }
  void Free() {
    if (handle_ == SQL_NULL_HANDLE) return;
    // A statement is closed first: the PostgreSQL driver keeps what a failed prepared execution
    // left behind unless its cursor is closed before the handle is freed.
    if constexpr (HandleType == SQL_HANDLE_STMT) SQLFreeStmt(handle_, SQL_CLOSE);
    SQLFreeHandle(HandleType, handle_);
    handle_ = SQL_NULL_HANDLE;
  }

  SQLHANDLE Get() const { return handle_; }
  operator SQLHANDLE() const { return handle_; }
  explicit operator bool() const { return handle_ != SQL_NULL_HANDLE; }
  static constexpr SQLSMALLINT Type = HandleType;

 private:
  SQLHANDLE handle_ = SQL_NULL_HANDLE;
};

using OdbcConnectionHandle = OdbcHandle<SQL_HANDLE_DBC>;
using OdbcStatementHandle = OdbcHandle<SQL_HANDLE_STMT>;
