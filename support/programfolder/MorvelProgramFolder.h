#pragma once
// The broker's program folder: where "Morvel Broker.ini", the two XML lists, the query files and
// the "Log" folder lie. It is the folder of the running executable unless the environment variable
// MORVEL_BROKER_HOME names another one (installs whose program folder is not writable, tests).
#include <QString>

inline constexpr const char* kProgramFolderVariable = "MORVEL_BROKER_HOME";

// Absolute, without a trailing "/".
QString MorvelProgramFolder();
