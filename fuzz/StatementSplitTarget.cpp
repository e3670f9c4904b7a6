// The statement splitters, terminator and terminator-line forms: a statement reader must cut
// exactly what repeated in-out calls cut and always come to an end, and bytes that are not UTF-8
// must never move a cut. Comment stripping too.
#include "Glob.h"

#include "FuzzCheck.h"
#include "FuzzInput.h"

#include <cstddef>
#include <cstdint>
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

// Every byte that belongs to no well-formed sequence replaced by `stand_in`; `replaced` tells
// whether there was one.
std::string WithInvalidBytesReplaced(const std::string& text, char standIn, bool& replaced) {
  std::string result = text;
  replaced = false;
  for (std::size_t at = 0; at < result.size();) {
    std::size_t length = SequenceLength(result, at);
    if (length == 0) {
      result[at] = standIn;
      replaced = true;
      length = 1;
    }
    at += length;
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

  // An underscore, no part of the terminator, stands in for each invalid byte: the scanner takes
  // both as bytes of a word (an identifier, a dollar-quote tag), so the cuts stay.
  bool terminatorInvalid = false;
  WithInvalidBytesReplaced(terminator, '_', terminatorInvalid);
  bool scriptInvalid = false;
  const std::string standIn = WithInvalidBytesReplaced(script, '_', scriptInvalid);
  if (scriptInvalid && !terminatorInvalid && terminator.find('_') == std::string::npos &&
      terminator.find("\xEF\xBF\xBD") == std::string::npos) {
    FuzzCheck(StatementLengths(script, caseSensitive, terminator, byLine) ==
                  StatementLengths(standIn, caseSensitive, terminator, byLine),
              "bytes that are not UTF-8 never move a cut");
  }

  StripComments(script);
  StripLineComments(script, terminator);
  return 0;
}
