/*
 * Reads Morvel Broker.ini from the program folder. Each value falls back to the default that
 * BrokerSettings starts with, and the profile's read error is kept so it can be logged.
 */
#include "BrokerSettings.h"

#include "CPrivateProfile.h"

namespace {
constexpr int kMutexNameMaxChars = 254;
}

QString BrokerSettingsPath(const QString& programFolder) {
  return programFolder + QStringLiteral("/Morvel Broker.ini");
}

BrokerSettings ReadBrokerSettings(const QString& programFolder) {
  CPrivateProfile profile(BrokerSettingsPath(programFolder));
  BrokerSettings settings;
  // The instance name defaults to empty and is read with a limit of kMutexNameMaxChars.
  settings.mutexName = profile.GetString(QStringLiteral("MUTEX"), QStringLiteral("Name"), QString(), kMutexNameMaxChars);
  settings.show = profile.GetInt(QStringLiteral("STARTUP"), QStringLiteral("SHOW"), settings.show);
  settings.logLevel = profile.GetInt(QStringLiteral("LogLevel"), QStringLiteral("Level"), settings.logLevel);
  settings.logPeriod = profile.GetInt(QStringLiteral("LogLevel"), QStringLiteral("Period"), settings.logPeriod);
  settings.readError = profile.ReadError();
  return settings;
}
