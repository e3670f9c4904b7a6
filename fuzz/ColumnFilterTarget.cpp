// Column filter chains: a value through both Base64 filters with a chain of steps, and single
// insertion and deletion steps.
#include "ColumnFilters.h"

#include "FuzzCheck.h"
#include "FuzzInput.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const bool braced = input.Byte() & 1;
  const QString value = input.TextField();
  const QString chain = input.TextField();
  QString result;
  Base64EncodeFilter(value, chain, braced, result);
  Base64DecodeFilter(value, chain, braced, result);

  QString inserted = value;
  if (InsertChainStep(chain, inserted)) FuzzCheck(inserted.size() > value.size(), "an insertion step adds text");
  else FuzzCheck(inserted == value, "a rejected insertion step leaves the text");
  QString deleted = value;
  if (DeleteChainStep(chain, deleted)) FuzzCheck(deleted.size() <= value.size(), "a deletion step adds nothing");
  else FuzzCheck(deleted == value, "a rejected deletion step leaves the text");
  return 0;
}
