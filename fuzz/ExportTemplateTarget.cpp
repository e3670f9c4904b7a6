// Export templates (".sxt"): any bytes read as a template; what reads is written and read back to
// exactly the bytes written. A column name that is not UTF-8 is refused as it is read.
#include "ExpFmt.h"

#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  TExpFmt read("fuzz.sxt", '1');
  if (!read.ReadFromBytes(bytes)) return 0;
  const std::string written = read.ToBytes();
  TExpFmt again("fuzz.sxt", '1');
  FuzzCheck(again.ReadFromBytes(written), "a written template reads");
  FuzzCheck(again.ToBytes() == written, "a template reads back as it was written");
  return 0;
}
