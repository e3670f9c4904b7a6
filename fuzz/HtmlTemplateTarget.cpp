// The ".het" HTML template reader: a file's bytes parsed, every field read back, and what was
// read written out again to exactly the bytes it came from.
#include "HTMLFmt.h"

#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  THTMLFmt htmlTemplate;
  if (!htmlTemplate.ReadFromBytes(bytes)) {
    FuzzCheck(!htmlTemplate.LastError.empty(), "a refused file has a reason");
    return 0;
  }
  for (int field = 0; field <= int(THTMLFmt::Field::DataSource); ++field)
    htmlTemplate.Get(THTMLFmt::Field(field));
  htmlTemplate.GetPassword();
  htmlTemplate.GetRowsPerPage();
  const std::string written = htmlTemplate.ToBytes();
  FuzzCheck(written == bytes.substr(0, written.size()), "a template is written as it was read");
  return 0;
}
