// The format catalogue reader: the lines of any bytes parse, and a line written for a parsed entry
// reads back as that entry.
#include "FormatCatalogue.h"

#include "FuzzCheck.h"
#include "Glob.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  for (const std::string& line : SplitFormatLines(bytes)) {
    FuzzCheck(line.find('\n') == std::string::npos, "a line holds no line feed");
    const TFormatEntry entry = ParseFormatLine(line);
    FuzzCheck(entry.format == formatOfItem(line), "the grid and the list read one mask");
    FuzzCheck(entry.description == TrimText(entry.description), "descriptions come trimmed");
    // The writer turns a carriage return into a blank, so that no line breaks inside an entry.
    if (entry.description.empty() || line.find('\r') != std::string::npos) continue;
    const TFormatEntry back = ParseFormatLine(FormatLine(entry.description, entry.format));
    FuzzCheck(back.description == entry.description && back.format == entry.format,
              "a written entry reads back");
  }
  return 0;
}
