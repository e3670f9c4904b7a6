// The "|" input files of test data: a byte for the line limit, then the file. Every line read ends
// at a line feed and keeps at most the limit, a cut line ends in a whole character where the file
// held whole ones, and the fields of a line joined with "|" give the line back.
#include "DataHolder.h"

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "Glob.h"
#include "SqlScan.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::size_t limit = std::size_t(input.Byte()) + 1;
  std::string bytes = input.Rest();
  if (bytes.empty()) return 0;
  std::unique_ptr<std::FILE, TFileCloser> file(fmemopen(bytes.data(), bytes.size(), "rb"));
  if (!file) return 0;
  const std::size_t lineFeeds = std::size_t(std::count(bytes.begin(), bytes.end(), '\n'));
  std::size_t lines = 0;
  std::string line;
  bool cut = false;
  while (ReadBoundedLine(file.get(), limit, line, cut)) {
    ++lines;
    FuzzCheck(line.size() <= limit, "a line keeps at most its limit");
    FuzzCheck(line.find('\n') == std::string::npos, "a line ends at its line feed");
    FuzzCheck(!cut || !IsValidUtf8(bytes) || IsValidUtf8(line), "a cut line ends in a whole character");
    const TSourceLine fields = SplitFileLine(line);
    std::string joined;
    for (std::size_t i = 0; i < fields.size(); ++i) joined += (i > 0 ? "|" : "") + fields[i].value.value_or("");
    FuzzCheck(joined == line, "the fields give the line back");
  }
  FuzzCheck(lines == lineFeeds, "every line feed ends one line, and text after the last is not taken");
  return 0;
}
