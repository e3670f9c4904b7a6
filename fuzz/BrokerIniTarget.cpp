// The broker's INI reader over a whole file, asked for the keys the broker reads.
#include "CPrivateProfile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CPrivateProfile profile =
      CPrivateProfile::FromBytes(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  profile.GetString(QStringLiteral("MUTEX"), QStringLiteral("Name"), QString(), 254);
  profile.GetInt(QStringLiteral("STARTUP"), QStringLiteral("SHOW"), 1);
  profile.GetInt(QStringLiteral("LogLevel"), QStringLiteral("Level"), 2);
  profile.GetInt(QStringLiteral("LogLevel"), QStringLiteral("Period"), 15);
  return 0;
}
