#pragma once
// A broker program folder as a user sets it up: "Morvel Broker.ini", the two lists and the
// query files of one job that moves new orders from a source database into an archive and
// marks them sent.
#include "BrokerTestFolder.h"
#include "ExecutorTestSupport.h"

#include <QString>

namespace brokershell {

struct BrokerIni {
  QString name;  // [MUTEX] Name
  int show = 1;
  int level = 3;
};

class BrokerFolder {
 public:
  // Creates the orders table in `source` with `orders` new rows and the archive table in `dest`.
  BrokerFolder(const executortest::TestDatabase& source, const executortest::TestDatabase& dest, int orders);

  const QString& Path() const { return folder.Path(); }
  // The "Archive" database becomes `connectionString` (a server of the test's own, whose archive
  // table the test makes); call it before AddDatabase. ArchivedOrders no longer counts it.
  void MoveArchiveTo(executortest::Engine engine, const QString& connectionString);
  // Adds a database without password to the database list.
  void AddDatabase(const QString& name, const QString& connectionString);
  void WriteIni(const BrokerIni& ini);
  // Writes the job list with job items made by JobItem.
  void WriteJobList(const QString& jobItems);
  static QString JobItem(const QString& name, const QString& interval, const QString& hour, bool autostart);
  void RemoveJobList();

  // Source rows marked sent, and archive rows.
  int SentOrders() const;
  int ArchivedOrders() const;
  // The text of today's log files.
  QString LogText() const;

 private:
  const executortest::TestDatabase& source;
  void WriteDatabaseList();

  const executortest::TestDatabase& dest;
  BrokerTestFolder folder;
  QString databaseItems;
};

// A connection string whose password moves into the database list's cipher text, as a user
// would write it: the "PWD=" item is cut out and returned in `password`.
QString WithoutPassword(const QString& connectionString, QString& password);

}  // namespace brokershell
