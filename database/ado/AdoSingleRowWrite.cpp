/*
 * Opens a transaction at construction, or a savepoint when the connection has autocommit off. Keep
 * then commits or releases it, and Undo, which the destructor calls, rolls it back. open_ makes
 * the bracket end once: after Keep or Undo, the destructor does nothing.
 */
#include "AdoSingleRowWrite.h"

#include "AdoConnection.h"
#include "AdoError.h"

namespace ado {
namespace {

const QString kSavepoint = QStringLiteral("morvel_row_write");

void RunPlain(Connection& connection, const QString& sql) {
  connection.Run(sql, {}, connection.CommandTimeout(), RowReading::None);
}

}  // namespace

SingleRowWrite::SingleRowWrite(Connection& connection)
    : connection_(connection), ownTransaction_(!connection.AutocommitOff()) {
  if (ownTransaction_) {
    connection_.BeginTrans();
  } else {
    RunPlain(connection_, QStringLiteral("SAVEPOINT ") + kSavepoint);
  }
}

SingleRowWrite::~SingleRowWrite() { Undo(); }

// A count of 0 passes here, since the caller has judged it before. If the commit itself throws,
// open_ is still true, so the destructor rolls back.
void SingleRowWrite::Keep(long changedRows, const char* located) {
  if (changedRows != 1 && changedRows != 0) {
    Undo();
    throw ComError(kRowNotLocated, QStringLiteral("ADO.Recordset"),
                   QStringLiteral("%1 rows of the table match the row to change (located %2); the change was undone: a "
                                  "row is written only where exactly one matches.")
                       .arg(changedRows)
                       .arg(QString::fromLatin1(located)));
  }
  if (ownTransaction_) {
    connection_.CommitTrans();
  } else {
    RunPlain(connection_, QStringLiteral("RELEASE SAVEPOINT ") + kSavepoint);
  }
  open_ = false;
}

void SingleRowWrite::Undo() noexcept {
  if (!open_) return;
  open_ = false;
  try {
    if (ownTransaction_) {
      connection_.RollbackTrans();
      return;
    }
    // Rolling back to the savepoint keeps it; releasing it afterwards leaves the caller's
    // transaction as it was before the write.
    RunPlain(connection_, QStringLiteral("ROLLBACK TO SAVEPOINT ") + kSavepoint);
    RunPlain(connection_, QStringLiteral("RELEASE SAVEPOINT ") + kSavepoint);
  } catch (const ComError&) {
    // A lost connection ends the transaction on the server, and with it the write.
  }
}

}  // namespace ado
