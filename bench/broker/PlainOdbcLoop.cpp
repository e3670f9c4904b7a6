/*
 * Copies rows from a source ODBC connection to a destination one and marks each on the source,
 * committing both per row, with nothing else in the loop. MoveRows opens both connections under
 * one ODBC 3 environment with autocommit off, allocates a read and a mark statement on the source
 * and one statement on the destination, then streams the source query through SourceRows. Per row
 * it calls the row writer, runs the row's mark statement, and commits the destination before the
 * source. RunPlainOdbcLoop writes each row as generated statement text; RunPreparedOdbcLoop
 * prepares one statement and binds each row's values as text. Every return code passes through
 * Check, which throws std::runtime_error carrying the handle's diagnostic records.
 */
#include "PlainOdbcLoop.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <stdexcept>

namespace {

// Owns one ODBC handle; copying is deleted so that the destructor frees each handle exactly once.
class OdbcHandle {
 public:
  OdbcHandle(SQLSMALLINT type, SQLHANDLE parent);
  OdbcHandle(const OdbcHandle&) = delete;
  OdbcHandle& operator=(const OdbcHandle&) = delete;
  ~OdbcHandle() { SQLFreeHandle(type, handle); }
  SQLHANDLE get() const { return handle; }
  SQLSMALLINT kind() const { return type; }

 private:
  SQLSMALLINT type;
  SQLHANDLE handle = SQL_NULL_HANDLE;
};

// The one place return codes are checked: a failure becomes an exception with the diagnostics.
void Check(SQLRETURN rc, const OdbcHandle& on, const char* what) {
  // SQL_NO_DATA is not a failure: a statement that touches no rows returns it and must not throw.
  if (SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA) return;
  std::string message = std::string(what) + " failed:";
  SQLCHAR state[6] = {};
  SQLCHAR text[1024] = {};
  SQLINTEGER native = 0;
  SQLSMALLINT length = 0;
  // Diagnostic records are numbered from 1; the loop stops at the first one the driver cannot
  // return, so a failure without records gives only "<what> failed:".
  for (SQLSMALLINT record = 1; SQL_SUCCEEDED(SQLGetDiagRec(on.kind(), on.get(), record, state, &native, text,
                                                           sizeof text, &length));
       ++record) {
    message += std::string(" [") + reinterpret_cast<char*>(state) + "] " + reinterpret_cast<char*>(text);
  }
  throw std::runtime_error(message);
}

OdbcHandle::OdbcHandle(SQLSMALLINT type, SQLHANDLE parent) : type(type) {
  if (!SQL_SUCCEEDED(SQLAllocHandle(type, parent, &handle))) throw std::runtime_error("SQLAllocHandle failed");
}

class Connection {
 public:
  Connection(const OdbcHandle& environment, const std::string& connectionString)
      : dbc(SQL_HANDLE_DBC, environment.get()) {
    Check(SQLDriverConnect(dbc.get(), nullptr, (SQLCHAR*)connectionString.c_str(), SQL_NTS, nullptr, 0, nullptr,
                           SQL_DRIVER_NOPROMPT),
          dbc, "SQLDriverConnect");
    // With autocommit off, a row's writes stay open until Commit, so the loop decides when the
    // destination and the mark become durable.
    Check(SQLSetConnectAttr(dbc.get(), SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)SQL_AUTOCOMMIT_OFF, 0), dbc,
          "autocommit off");
  }
  ~Connection() { SQLDisconnect(dbc.get()); }
  void Execute(const OdbcHandle& statement, const std::string& sql) {
    Check(SQLExecDirect(statement.get(), (SQLCHAR*)sql.c_str(), (SQLINTEGER)sql.size()), statement, "SQLExecDirect");
    // Closing the cursor lets the same statement handle run the next row's statement.
    Check(SQLFreeStmt(statement.get(), SQL_CLOSE), statement, "SQLFreeStmt");
  }
  void Commit() { Check(SQLEndTran(SQL_HANDLE_DBC, dbc.get(), SQL_COMMIT), dbc, "SQLEndTran"); }
  const OdbcHandle& handle() const { return dbc; }

 private:
  OdbcHandle dbc;
};

// Fetches the source rows one at a time as the loop asks for them; nothing is held but the
// current row and what the driver buffers.
class SourceRows {
 public:
  // Keeps only a reference, so the statement handle must outlive this object; in MoveRows it is
  // declared before the rows.
  SourceRows(const OdbcHandle& statement, const std::string& query) : statement(statement) {
    Check(SQLExecDirect(statement.get(), (SQLCHAR*)query.c_str(), SQL_NTS), statement, "source query");
    SQLSMALLINT count = 0;
    Check(SQLNumResultCols(statement.get(), &count), statement, "SQLNumResultCols");
    columns = count;
  }
  ~SourceRows() { SQLFreeStmt(statement.get(), SQL_CLOSE); }
  bool Next(PlainRow& row) {
    const SQLRETURN rc = SQLFetch(statement.get());
    if (rc == SQL_NO_DATA) return false;
    Check(rc, statement, "SQLFetch");
    row.assign(columns, std::string());
    for (SQLUSMALLINT column = 1; column <= columns; ++column) {
      char buffer[512];
      SQLLEN indicator = 0;
      Check(SQLGetData(statement.get(), column, SQL_C_CHAR, buffer, sizeof buffer, &indicator), statement,
            "SQLGetData");
      // A NULL leaves the empty string that assign put there, so NULL and empty text look the same
      // in the row.
      if (indicator != SQL_NULL_DATA) row[column - 1] = buffer;
    }
    return true;
  }

 private:
  const OdbcHandle& statement;
  SQLUSMALLINT columns = 0;
};

}  // namespace

namespace {

// Moves the rows: per row `writeRow` on the destination, the mark on the source, both committed.
using RowWriter = std::function<void(Connection&, const OdbcHandle&, const PlainRow&)>;
long MoveRows(const std::string& sourceConnection, const std::string& destConnection, const std::string& sourceQuery,
              const RowWriter& writeRow, const StatementOfRow& markStatementOf,
              const std::function<void(const OdbcHandle&)>& prepare) {
  // Locals are destroyed in reverse order: the cursor closes and the statements are freed before
  // either connection disconnects, and the environment goes last.
  OdbcHandle environment(SQL_HANDLE_ENV, SQL_NULL_HANDLE);
  Check(SQLSetEnvAttr(environment.get(), SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3, 0), environment,
        "ODBC version");
  Connection source(environment, sourceConnection);
  Connection destination(environment, destConnection);
  OdbcHandle readStatement(SQL_HANDLE_STMT, source.handle().get());
  OdbcHandle markStatement(SQL_HANDLE_STMT, source.handle().get());
  OdbcHandle destStatement(SQL_HANDLE_STMT, destination.handle().get());
  // Runs once, before the source query, on the statement every row will use.
  prepare(destStatement);
  SourceRows rows(readStatement, sourceQuery);
  long moved = 0;
  PlainRow row;
  while (rows.Next(row)) {
    writeRow(destination, destStatement, row);
    source.Execute(markStatement, markStatementOf(row));
    // The destination commits first, so a row's mark is committed on the source only after the row
    // itself was committed.
    destination.Commit();
    source.Commit();
    ++moved;
  }
  return moved;
}

}  // namespace

long RunPlainOdbcLoop(const std::string& sourceConnection, const std::string& destConnection,
                      const std::string& sourceQuery, const StatementOfRow& destinationStatement,
                      const StatementOfRow& markStatementOf) {
  return MoveRows(
      sourceConnection, destConnection, sourceQuery,
      [&](Connection& destination, const OdbcHandle& statement, const PlainRow& row) {
        destination.Execute(statement, destinationStatement(row));
      },
      markStatementOf, [](const OdbcHandle&) {});
}

long RunPreparedOdbcLoop(const std::string& sourceConnection, const std::string& destConnection,
                         const std::string& sourceQuery, const std::string& preparedDestination,
                         const StatementOfRow& markStatementOf) {
  // These outlive each call, so the buffers bound to the markers stay valid until SQLExecute reads
  // them; they are rebound per row because assigning the row may move the strings' data.
  std::vector<std::string> values;
  std::vector<SQLLEN> lengths;
  return MoveRows(
      sourceConnection, destConnection, sourceQuery,
      [&](Connection&, const OdbcHandle& statement, const PlainRow& row) {
        values = row;
        lengths.resize(row.size());
        for (std::size_t i = 0; i < row.size(); ++i) {
          lengths[i] = SQLLEN(values[i].size());
          // For "abc" the length is 3, the column size 3 and the buffer length 4, counting the
          // terminator; an empty value binds length 0 with column size 1.
          Check(SQLBindParameter(statement.get(), SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR,
                                 SQLULEN(std::max<std::size_t>(values[i].size(), 1)), 0, values[i].data(),
                                 SQLLEN(values[i].size() + 1), &lengths[i]),
                statement, "SQLBindParameter");
        }
        Check(SQLExecute(statement.get()), statement, "SQLExecute");
        // SQL_CLOSE keeps the preparation, so the next row only rebinds and executes.
        Check(SQLFreeStmt(statement.get(), SQL_CLOSE), statement, "SQLFreeStmt");
      },
      markStatementOf,
      [&](const OdbcHandle& statement) {
        Check(SQLPrepare(statement.get(), (SQLCHAR*)preparedDestination.c_str(), SQL_NTS), statement, "SQLPrepare");
      });
}
