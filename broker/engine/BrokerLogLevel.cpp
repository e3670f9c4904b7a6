/*
 * Maps a level to its enumerator's name, falling back to Broker_Error_Only's name for unknown
 * values.
 */
#include "BrokerLogLevel.h"

QString BrokerLogLevelName(int level) {
  switch (level) {
    case Broker_Nolog: return QStringLiteral("Broker_Nolog");
    case Broker_Simple: return QStringLiteral("Broker_Simple");
    case Broker_Detail: return QStringLiteral("Broker_Detail");
    case Broker_Developer: return QStringLiteral("Broker_Developer");
    default: return QStringLiteral("Broker_Error_Only");
  }
}
