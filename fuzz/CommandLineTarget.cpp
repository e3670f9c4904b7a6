// The workbench's command line: parameters separated by NUL bytes.
#include "CmdLineOpt.h"

#include "FuzzInput.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::vector<std::string> parameters = input.Fields();
  ParseCommandLine(parameters);
  ScanStartupParameters(parameters);
  return 0;
}
