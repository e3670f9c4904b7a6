#pragma once
// RAII ownership of ODBC handles and the one place where ODBC return codes are checked: a
// failing call becomes an ado::ComError carrying the driver's diagnostics.
#include "AdoError.h"

#include <QByteArray>
#include <QString>

#include <sql.h>
#include <sqlext.h>

#include <memory>

namespace ado {

// The process's ODBC environment (ODBC 3 behaviour). Shared by every connection so that it
// outlives the last of them.
class OdbcEnvironment {
 public:
  static std::shared_ptr<OdbcEnvironment> Shared();
  ~OdbcEnvironment();
  OdbcEnvironment(const OdbcEnvironment&) = delete;
  OdbcEnvironment& operator=(const OdbcEnvironment&) = delete;
  SQLHENV Handle() const { return env_; }

 private:
  OdbcEnvironment();
  SQLHENV env_ = SQL_NULL_HENV;
};

class OdbcHandle {
 public:
  OdbcHandle() = default;
  OdbcHandle(SQLSMALLINT type, SQLHANDLE parent, const QString& source);
  ~OdbcHandle() { Reset(); }
  OdbcHandle(OdbcHandle&& other) noexcept;
  OdbcHandle& operator=(OdbcHandle&& other) noexcept;
  OdbcHandle(const OdbcHandle&) = delete;
  OdbcHandle& operator=(const OdbcHandle&) = delete;

  SQLHANDLE Get() const { return handle_; }
  SQLSMALLINT Type() const { return type_; }
  explicit operator bool() const { return handle_ != SQL_NULL_HANDLE; }
  void Reset();

 private:
  SQLSMALLINT type_ = 0;
  SQLHANDLE handle_ = SQL_NULL_HANDLE;
};

// Throws a ComError with the handle's diagnostics unless rc is SQL_SUCCESS or
// SQL_SUCCESS_WITH_INFO. SQL_NO_DATA is accepted only when allowNoData is set.
SQLRETURN CheckOdbc(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const QString& source,
                    bool allowNoData = false);
inline SQLRETURN CheckOdbc(SQLRETURN rc, const OdbcHandle& handle, const QString& source,
                           bool allowNoData = false) {
  return CheckOdbc(rc, handle.Type(), handle.Get(), source, allowNoData);
}

// Narrow ODBC calls take UTF-8.
inline QByteArray ToOdbcText(const QString& text) { return text.toUtf8(); }
inline SQLCHAR* OdbcChars(QByteArray& bytes) { return reinterpret_cast<SQLCHAR*>(bytes.data()); }

}  // namespace ado
