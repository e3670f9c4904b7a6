// The mask language: a length byte, then a mask and a starting value separated by a NUL. A mask
// expands to at most its length in characters without splitting a character, a unique
// successor keeps the value's length, and the mask as a key's padding always ends.
#include "GenData.h"

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "Glob.h"
#include "SqlScan.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const int maxLength = input.Byte();
  const std::string mask = input.Field();
  const std::string start = input.Rest();
  static TGenData engine;
  engine.SeedSource = [size] { return std::uint32_t(size); };
  engine.seedRandom();
  engine.fillRandomPool();
  const std::string value = engine.expandFormat(mask, maxLength);
  FuzzCheck(CharacterCount(value) <= std::size_t(maxLength), "an expansion fits its length");
  FuzzCheck(DropIncompleteTail(value) == value || !IsValidUtf8(mask),
            "an expansion of whole characters ends in a whole character");
  FuzzCheck(TGenData::nextUniqueValue(start, mask).size() == start.size(),
            "a successor keeps its length");
  engine.SequenceState = {start};
  const std::string filled = engine.generateFormattedString(mask, 0, maxLength, false, false, true, false);
  FuzzCheck(CharacterCount(filled) <= std::size_t(std::max(maxLength, 1)) + CharacterCount(mask),
            "a filled mask stays near its column");
  // The mask as the padding of a numeric key counting from the starting value: padding ends for
  // every text, and the value never has more characters than the column or its number.
  engine.SequenceState = {start};
  const std::string padded = engine.generateFormattedString("", 0, maxLength, true, true, false, true, mask);
  FuzzCheck(CharacterCount(padded) <= std::max<std::size_t>(std::size_t(maxLength), CharacterCount(engine.SequenceState[0])),
            "a padded key fits its column or is its number");
  return 0;
}
