#pragma once
// Log levels of the broker and the route its engine lines take. The engine hands every line to a
// sink with its level; the main dialog passes it to the logger (which compares the level) and shows
// levels 2 and 3 in its log list.
#include <QString>

#include <functional>

enum BrokerLogLevel : int {
  Broker_Nolog = 1,
  Broker_Error_Only = 2,
  Broker_Simple = 3,
  Broker_Detail = 4,
  Broker_Developer = 5,
};

// "Broker_Error_Only" for any level outside 1 to 5.
QString BrokerLogLevelName(int level);

using BrokerLogSink = std::function<void(int level, const QString& text)>;
