#pragma once
// Where a job's run is, for a shutdown that cannot wait for it (a server that does not answer):
// the run says which row it works on and when it commits; the owning thread reads it to say
// where the run was left. Each call takes a lock of its own, held only to copy.
#include "JobRecords.h"
#include "QueryBinding.h"

#include <QString>

#include <mutex>
#include <vector>

class JobProgress {
 public:
  enum class RowKind { Source, Pre };

  // From the run's thread. A new run starts before its first row.
  void Start();
  // A database row, named (when the run is left there) by the fields `keyQuery` and
  // `keyPrepared` use; both must outlive the run.
  void AtRow(RowKind kind, long number, const RecordFields& fields, const QString& keyQuery,
             const std::vector<ST_Prepared>& keyPrepared);
  // An agent row, with its name made already.
  void AtRow(RowKind kind, long number, const QString& key);
  // The row's transactions are being committed (true) or are done with (false).
  void Committing(bool committing);

  // From any thread: "row 553 (#ID#=553)", "pre row 2 (#BATCH#=2)", or "its start, before its
  // first row".
  QString Where() const;
  bool InCommit() const;

 private:
  mutable std::mutex mutex;
  RowKind kind = RowKind::Source;
  long number = 0;
  RecordFields fields;
  const QString* keyQuery = nullptr;
  const std::vector<ST_Prepared>* keyPrepared = nullptr;
  QString key;
  bool committing = false;
};
