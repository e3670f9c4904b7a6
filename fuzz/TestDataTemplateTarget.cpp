// The test-data template reader: any file is refused or read whole, and what was read survives a
// write and a second read unchanged.
#include "GenData.h"

#include "FuzzCheck.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <tuple>

namespace {

// The run's own file, removed when the run ends (every run would otherwise leave one in /tmp).
struct ScratchFile {
  char path[21] = "/tmp/fuzz-tdt-XXXXXX";
  ScratchFile() { ::close(::mkstemp(path)); }
  ~ScratchFile() { ::unlink(path); }
};

auto Stored(const TTDFieldInfo& c) {
  return std::tie(c.kind, c.nullPercent, c.isPrimaryKey, c.isForeignKey, c.autoNumber, c.ignored,
                  c.allowDecimals, c.maxLength, c.withTime, c.sequentialRead, c.bitOn, c.numericKey,
                  c.name, c.dataType, c.typeName, c.rangeFrom, c.rangeTo, c.sequenceStart, c.format,
                  c.increment, c.padding, c.fileName, c.tokenNumber, c.sourceOwner, c.sourceTable,
                  c.sourceField, c.recordsPerDay, c.cacheSize, c.groupPercent);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const ScratchFile scratch;
  const std::string path = scratch.path;
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), std::streamsize(size));
  TGenData first;
  const int read = first.readFromFile(path, true);
  FuzzCheck(read >= 0 && std::size_t(read) <= size, "a read never claims more bytes than the file");
  if (read == 0) return 0;
  FuzzCheck(first.DSN.size() <= 63 * 4 && first.UID.size() <= 63 * 4, "login texts are bounded");
  if (first.writeToFile(path) == 0) return 0;
  TGenData second;
  FuzzCheck(second.readFromFile(path, true) > 0, "a written template reads back");
  FuzzCheck(first.DSN == second.DSN && first.UID == second.UID && first.PWD == second.PWD,
            "login texts survive a round trip");
  FuzzCheck(first.FieldInfoList->size() == second.FieldInfoList->size(), "the block count survives");
  for (std::size_t i = 0; i < first.FieldInfoList->size(); ++i)
    FuzzCheck(Stored((*first.FieldInfoList)[i]) == Stored((*second.FieldInfoList)[i]),
              "every column setting survives a round trip");
  return 0;
}
