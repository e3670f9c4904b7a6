// Export templates (".sxt"): any bytes read as a template; what reads is written and read back to
// the same template. Column names lose a broken UTF-8 tail as they are read, so the exact round
// trip is asked of valid names only.
#include "ExpFmt.h"

#include "FuzzCheck.h"

#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

bool IsUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), qsizetype(text.size())).toUtf8().toStdString() == text;
}

bool NamesAreUtf8(const TExpFmt& exportTemplate) {
  const auto& fields = exportTemplate.GetTargetFields();
  return !fields || std::all_of(fields->begin(), fields->end(),
                                [](const TTargetField& field) { return IsUtf8(field.Name); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  TExpFmt read("fuzz.sxt", '1');
  if (!read.ReadFromBytes(bytes)) return 0;
  const std::string written = read.ToBytes();
  TExpFmt again("fuzz.sxt", '1');
  FuzzCheck(again.ReadFromBytes(written), "a written template reads");
  if (NamesAreUtf8(read))
    FuzzCheck(again.ToBytes() == written, "a template reads back as it was written");
  return 0;
}
