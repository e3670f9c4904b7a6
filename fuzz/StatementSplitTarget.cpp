// The statement splitters, terminator and terminator-line forms: a statement reader must cut
// exactly what repeated in-out calls cut, and always come to an end. Comment stripping too.
#include "Glob.h"

#include "FuzzCheck.h"
#include "FuzzInput.h"

#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

bool IsAscii(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The terminator form cuts at the first terminator, so no statement can hold one (compared as
// the splitter compares: bytes, ASCII letters without case, or decoded text without case).
bool HoldsTerminator(const std::string& statement, const std::string& terminator, bool caseSensitive) {
  if (terminator.empty()) return false;
  if (caseSensitive) return statement.find(terminator) != std::string::npos;
  if (IsAscii(terminator)) {
    return std::search(statement.begin(), statement.end(), terminator.begin(), terminator.end(),
                       [](char a, char b) { return AsciiLower(a) == AsciiLower(b); }) != statement.end();
  }
  return QString::fromStdString(statement).contains(QString::fromStdString(terminator), Qt::CaseInsensitive);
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
    if (!byLine) FuzzCheck(!HoldsTerminator(statement, terminator, caseSensitive), "no statement holds the terminator");
  }
  FuzzCheck(rest.empty(), "the in-out form ends with the reader");

  StripComments(script);
  StripLineComments(script, terminator);
  return 0;
}
