// The statement splitters, terminator and terminator-line forms: a statement reader must cut
// exactly what repeated in-out calls cut and always come to an end, and bytes that are not UTF-8
// must never move a cut. Comment stripping too.
#include "Glob.h"

#include "FuzzCheck.h"
#include "FuzzInput.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace {

bool IsContinuation(const std::string& text, std::size_t at, unsigned char low = 0x80, unsigned char high = 0xBF) {
  if (at >= text.size()) return false;
  unsigned char c = static_cast<unsigned char>(text[at]);
  return c >= low && c <= high;
}

// Length of the well-formed UTF-8 sequence at `at`; 0 when the byte there starts none.
std::size_t SequenceLength(const std::string& text, std::size_t at) {
  unsigned char lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return IsContinuation(text, at + 1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
    unsigned char high = lead == 0xED ? 0x9F : 0xBF;
    return IsContinuation(text, at + 1, low, high) && IsContinuation(text, at + 2) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
    unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
    return IsContinuation(text, at + 1, low, high) && IsContinuation(text, at + 2) && IsContinuation(text, at + 3)
               ? 4
               : 0;
  }
  return 0;
}

bool HasInvalidByte(const std::string& text) {
  for (std::size_t at = 0, length = 0; at < text.size(); at += length)
    if ((length = SequenceLength(text, at)) == 0) return true;
  return false;
}

// `script` with each byte that belongs to no well-formed sequence replaced by a stand-in of its
// own: a letter that neither `script` nor `terminator` holds in either case, never "e", which may
// prefix a literal. The scanner takes such a letter, as it takes an invalid byte, for a byte of a
// word (an identifier, a dollar-quote tag), and distinct bytes stay distinct in tags. Nothing when
// the letters run out.
std::optional<std::string> WithInvalidBytesReplaced(const std::string& script, const std::string& terminator) {
  std::string letters;
  for (char letter : std::string("abcdfghijklmnopqrstuvwxyz")) {
    const char upper = char(letter - 'a' + 'A');
    const bool used = script.find(letter) != std::string::npos || script.find(upper) != std::string::npos ||
                      terminator.find(letter) != std::string::npos || terminator.find(upper) != std::string::npos;
    if (!used) letters += letter;
  }
  std::map<unsigned char, char> standIns;
  std::string result = script;
  for (std::size_t at = 0, length = 0; at < result.size(); at += length) {
    if ((length = SequenceLength(result, at)) != 0) continue;
    length = 1;
    const unsigned char invalid = static_cast<unsigned char>(result[at]);
    if (!standIns.count(invalid)) {
      if (standIns.size() == letters.size()) return std::nullopt;
      standIns[invalid] = letters[standIns.size()];
    }
    result[at] = standIns[invalid];
  }
  return result;
}

std::vector<std::size_t> StatementLengths(const std::string& script, bool caseSensitive, const std::string& terminator,
                                          bool byLine) {
  std::vector<std::size_t> lengths;
  StatementReader reader(script, caseSensitive, terminator, byLine);
  for (std::string statement; reader.Next(statement);) lengths.push_back(statement.size());
  return lengths;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::uint8_t flags = input.Byte();
  const bool caseSensitive = flags & 1;
  const bool byLine = flags & 2;
  const std::string terminator = input.Field();
  const std::string script = input.Rest();

  StatementReader reader(script, caseSensitive, terminator, byLine);
  std::string rest = script;
  std::size_t count = 0;
  for (std::string statement; reader.Next(statement);) {
    FuzzCheck(++count <= script.size() + 1, "the reader comes to an end");
    FuzzCheck(!rest.empty(), "the in-out form ends with the reader");
    std::string cut = byLine ? GetNextStatementByLine(rest, caseSensitive, terminator)
                             : GetNextStatement(rest, caseSensitive, terminator);
    FuzzCheck(cut == statement, "the reader cuts what the in-out form cuts");
    FuzzCheck(rest == reader.Remaining(), "the reader leaves what the in-out form leaves");
  }
  FuzzCheck(rest.empty(), "the in-out form ends with the reader");

  // Letters stand in for the invalid bytes of a script: the cuts stay.
  if (HasInvalidByte(script) && !HasInvalidByte(terminator) &&
      terminator.find("\xEF\xBF\xBD") == std::string::npos) {
    if (const std::optional<std::string> standIn = WithInvalidBytesReplaced(script, terminator))
      FuzzCheck(StatementLengths(script, caseSensitive, terminator, byLine) ==
                    StatementLengths(*standIn, caseSensitive, terminator, byLine),
                "bytes that are not UTF-8 never move a cut");
  }

  StripComments(script);
  StripLineComments(script, terminator);
  return 0;
}
