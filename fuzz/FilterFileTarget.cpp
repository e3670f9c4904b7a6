// Filter files: a file's bytes read as the broker reads a filter file, then parsed line by line.
#include "FilterFile.h"
#include "QueryFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  QString text =
      QueryTextFromBytes(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))).text;
  ParseFilterText(text);
  return 0;
}
