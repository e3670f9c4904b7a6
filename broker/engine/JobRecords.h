#pragma once
// The records the broker's configuration is read into. Built once at start-up on the
// user-interface thread; afterwards workers only read them, except ST_Job::enabled.
#include <QString>

#include <atomic>
#include <vector>

// "Y" in any case: the value of autostart, Tamsel and a prepared element's "out".
inline bool IsYes(const QString& flag) { return flag.compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0; }

// One item of the database list.
struct ST_Database {
  QString number;  // running number from 1, as text
  QString databaseType;
  QString databaseName;  // the key job steps name
  QString characterSet;
  QString listener;
  // Seconds a statement may run (0 = no limit); -1 when the list names none: the database
  // library's default of 30.
  long commandTimeout = -1;
  QString connectionString;  // without password
  QString password;          // password cipher text, or empty
  // connectionString with the decrypted password added; connectionString alone when the
  // database has no password.
  QString fullConnectionString;
};

// One "prepared" element of a query.
struct ST_Prepared {
  QString placeholder;
  QString out;
  QString success;
  QString failure;
  QString reserved;  // always empty
};

// One line of a filter file: column=function(argument)chain, or column={function(argument)chain}.
struct ST_Filter {
  QString column;
  QString function;
  QString argument;
  QString chain;
  int braced = 0;  // 1 for the "={" form
};

struct ST_DestinationQuery {
  QString query;
  std::vector<ST_Prepared> prepared;
};

// One job of the job list. A step whose Tamsel is "Y" is served by the remote query agent.
struct ST_Job {
  int number = 0;  // 1-based position in the job list
  std::atomic<bool> enabled{false};  // runs on its timer; changed by the user and run-once jobs
  bool hourMode = false;             // interval 0: once a day at `hour`
  int interval = 0;                  // seconds
  int hour = 0;
  QString jobName;
  QString autostart;

  QString preDatabaseName;
  QString preTamsel;
  QString preConnection;
  QString preQuery;
  std::vector<ST_Filter> preFilters;
  QString preUser;
  QString prePassword;
  QString preCharacterSet;
  QString preListener;
  long preCommandTimeout = -1;  // as ST_Database::commandTimeout

  QString sourceDatabaseName;
  QString sourceTamsel;
  QString sourceConnection;
  QString sourceQuery;
  std::vector<ST_Filter> sourceFilters;
  QString sourceUser;
  QString sourcePassword;
  QString sourceCharacterSet;
  QString sourceListener;
  long sourceCommandTimeout = -1;
  std::vector<ST_Prepared> sourcePrepared;  // placeholders only

  QString destDatabaseName;
  QString destTamsel;
  QString destConnection;
  QString destUser;
  QString destPassword;
  QString destCharacterSet;
  QString destListener;
  long destCommandTimeout = -1;
  QString webHostUrl;
  QString webHostSendData;
  int webHostInterval = 0;  // seconds to wait before each post
  std::vector<ST_DestinationQuery> destQueries;
  bool useWebHost = false;  // a web host and no destination query

  QString markQuery;
  std::vector<ST_Prepared> markPrepared;
  QString premarkQuery;
  std::vector<ST_Prepared> premarkPrepared;
};
