// Query files: the bytes of a file to the text the broker runs.
#include "QueryFile.h"

#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  QueryFileText content =
      QueryTextFromBytes(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  FuzzCheck(content.text == content.untrimmed.trimmed(), "the text is the untrimmed text trimmed");
  return 0;
}
