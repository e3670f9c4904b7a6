// The broker's database list read from a document, then each item's credentials looked up the
// way the job binding does.
#include "CJobData.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CJobData jobData(BrokerLogSink(), QStringLiteral("/nonexistent"));
  if (!jobData.Reader().LoadBytes(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))))
    return 0;
  jobData.ReadDatabaseList();
  for (const auto& database : jobData.Databases()) {
    CJobData::GetConnectionValue(database->connectionString, ConnectionValueKey::User);
    CJobData::GetConnectionValue(database->connectionString, ConnectionValueKey::Password);
  }
  return 0;
}
