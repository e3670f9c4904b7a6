// The "|" input files of test data. Every line read ends at a line feed and is whole: the lines,
// each with its line feed, give the file back up to its last line feed, and the fields of a line
// joined with "|" give the line back.
#include "DataHolder.h"

#include "FuzzCheck.h"
#include "FuzzInput.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  std::string bytes = input.Rest();
  if (bytes.empty()) return 0;
  std::unique_ptr<std::FILE, TFileCloser> file(fmemopen(bytes.data(), bytes.size(), "rb"));
  if (!file) return 0;
  std::string read;
  std::string line;
  while (ReadFileLine(file.get(), line)) {
    FuzzCheck(line.find('\n') == std::string::npos, "a line ends at its line feed");
    read += line + "\n";
    const TSourceLine fields = SplitFileLine(line);
    std::string joined;
    for (std::size_t i = 0; i < fields.size(); ++i) joined += (i > 0 ? "|" : "") + fields[i].value.value_or("");
    FuzzCheck(joined == line, "the fields give the line back");
  }
  FuzzCheck(read == bytes.substr(0, bytes.rfind('\n') + 1),
            "the lines give the file back whole, and text after the last line feed is not taken");
  return 0;
}
