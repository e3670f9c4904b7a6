/*
 * Each block command runs through EachLine, which cuts the text at line feeds, hands each line to
 * a lambda that appends its changed form, and rejoins them with the same feeds. A text ending in a
 * feed yields a last empty line that is transformed too: "a\n" commented becomes "-- a\n-- ".
 */
#include "BlockEdit.h"

#include <functional>
#include <string_view>

namespace {

constexpr std::string_view kComment = "-- ";

std::string EachLine(const std::string& lines, const std::function<void(std::string_view, std::string&)>& change) {
  std::string out;
  // One extra eighth is room for the added prefixes, so most commands fill the string without
  // growing it again.
  out.reserve(lines.size() + lines.size() / 8);
  std::size_t from = 0;
  for (;;) {
    const std::size_t end = lines.find('\n', from);
    // With no feed left, npos takes the rest of the text as the last line.
    change(std::string_view(lines).substr(from, end == std::string::npos ? std::string::npos : end - from), out);
    if (end == std::string::npos) return out;
    out += '\n';
    from = end + 1;
  }
}

}  // namespace

std::string CommentLines(const std::string& lines) {
  return EachLine(lines, [](std::string_view line, std::string& out) {
    out += kComment;
    out += line;
  });
}

std::string UncommentLines(const std::string& lines) {
  return EachLine(lines, [](std::string_view line, std::string& out) {
    // The three-character form is tried first, so "-- x" loses its blank as well, while "--x"
    // loses two characters.
    if (line.substr(0, 3) == kComment) line.remove_prefix(3);
    else if (line.substr(0, 2) == "--") line.remove_prefix(2);
    out += line;
  });
}

std::string IndentLines(const std::string& lines) {
  return EachLine(lines, [](std::string_view line, std::string& out) {
    out += '\t';
    out += line;
  });
}

std::string UnindentLines(const std::string& lines, int tabWidth) {
  return EachLine(lines, [tabWidth](std::string_view line, std::string& out) {
    if (!line.empty() && line.front() == '\t') {
      line.remove_prefix(1);
    } else {
      std::size_t blanks = 0;
      while (blanks < line.size() && int(blanks) < tabWidth && line[blanks] == ' ') ++blanks;
      line.remove_prefix(blanks);
    }
    out += line;
  });
}
