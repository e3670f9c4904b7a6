/*
 * Records, under one mutex, which row a job's run is on and whether it is committing, so that
 * another thread can say where the run was left. The run's thread calls Start, then one AtRow form
 * for each row, and Committing around its commits; Where and InCommit read from any thread. A
 * database row keeps a copy of its fields plus pointers to the key query and its prepared list,
 * and the name is built only when Where asks. An agent row keeps a name already made.
 */
#include "JobProgress.h"

#include "RowKey.h"

void JobProgress::Start() {
  std::lock_guard<std::mutex> lock(mutex);
  // A number of 0 is what Where reads as the start, before the first row.
  number = 0;
  fields.clear();
  keyQuery = nullptr;
  keyPrepared = nullptr;
  key.clear();
  committing = false;
}

void JobProgress::AtRow(RowKind kind, long number, const RecordFields& fields, const QString& keyQuery,
                        const std::vector<ST_Prepared>& keyPrepared) {
  std::lock_guard<std::mutex> lock(mutex);
  this->kind = kind;
  this->number = number;
  // Copied, not named: the name is made only for a run that is left.
  this->fields = fields;
  // Only addresses are kept, so the caller's query and prepared list must stay alive for as long
  // as Where may be called.
  this->keyQuery = &keyQuery;
  this->keyPrepared = &keyPrepared;
  // Clearing the agent key keeps a name from an earlier agent row from showing for this row.
  key.clear();
}

void JobProgress::AtRow(RowKind kind, long number, const QString& key) {
  std::lock_guard<std::mutex> lock(mutex);
  this->kind = kind;
  this->number = number;
  fields.clear();
  keyQuery = nullptr;
  keyPrepared = nullptr;
  this->key = key;
}

void JobProgress::Committing(bool committing) {
  std::lock_guard<std::mutex> lock(mutex);
  this->committing = committing;
}

QString JobProgress::Where() const {
  std::lock_guard<std::mutex> lock(mutex);
  if (number == 0) return QStringLiteral("its start, before its first row");
  // The name is built while the lock is held, so the fields and both pointers come from the same
  // AtRow call; the two pointers are always set or cleared together.
  const QString name = keyQuery ? RowKey(fields, *keyQuery, *keyPrepared) : key;
  QString where = QStringLiteral("%1 %2").arg(kind == RowKind::Pre ? QStringLiteral("pre row") : QStringLiteral("row"),
                                              QString::number(number));
  // An empty name leaves just "row 553".
  if (!name.isEmpty()) where += QStringLiteral(" (%1)").arg(name);
  return where;
}

bool JobProgress::InCommit() const {
  std::lock_guard<std::mutex> lock(mutex);
  return committing;
}
