#pragma once
// "Morvel Broker.ini" in the program folder. The broker only reads it.
#include <QString>

struct BrokerSettings {
  QString mutexName;   // [MUTEX] Name: single-instance name; empty means no guard
  int show = 1;        // [STARTUP] SHOW: 0 starts with the window hidden
  int logLevel = 2;    // [LogLevel] Level
  int logPeriod = 15;  // [LogLevel] Period: days log files are kept
  QString readError;   // why the file was not read (every setting then has its default)
};

QString BrokerSettingsPath(const QString& programFolder);
BrokerSettings ReadBrokerSettings(const QString& programFolder);
