/*
 * Writes and reads the header and footer include files. GenerateIncludeFiles creates missing files
 * from the built-in texts, which Lines joins with CR LF. ReadIncludeFiles loads both texts for a
 * run and uses the built-in text for a blank path. Each step returns a failure text, empty on
 * success, and the first failure stops the rest.
 */
#include "HTMLIncludes.h"

#include "Glob.h"
#include "TemplateBytes.h"

#include <filesystem>
#include <initializer_list>
#include <system_error>

namespace {

std::string Lines(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* line : lines) text.append(line).append("\r\n");
  return text;
}

// An include file of `kind` ("header" or "footer"): written when missing; the failure text.
std::string GenerateIncludeFile(const std::string& path, const std::string& kind,
                                const std::string& text) {
  if (TrimText(path).empty()) return {};
  std::error_code error;
  // An existing file is never overwritten, so edits to a generated header or footer survive later
  // runs; an error from the check counts as a missing file.
  if (std::filesystem::exists(path, error)) return {};
  // A path whose file name part is empty is refused before any write is tried.
  if (GetFileNamePart(path).empty()) return WriteDebugLog("The " + kind + " file name is null");
  if (ReplaceFile(path, text, FileAccess::Public)) return {};
  return WriteDebugLog("Could not write the HTML " + kind + " file " + path + ".");
}

std::string ReadIncludeFile(const std::string& path, const std::string& missingLine,
                            const std::string& builtIn, std::string& text) {
  if (TrimText(path).empty()) {
    text = builtIn;
    return {};
  }
  std::error_code error;
  // Anything but a regular file, or a read that fails, gives the missing-file text followed by the
  // path.
  if (!std::filesystem::is_regular_file(path, error) || !ReadWholeFile(path, text))
    return WriteDebugLog(missingLine + " " + path);
  return {};
}

}  // namespace

std::string DefaultHeaderText() {
  return Lines({"<html>", "<head>", "<title>SQL query result</title>", "</head>",
                "<body bgcolor=\"#FFFFFF\">", "<div align=\"center\"><center>",
                "<table border=\"0\" cellpadding=\"2\"> ",
                "<!-- Note, this file must always end with the beginning of table tag -->"});
}

std::string DefaultFooterText() {
  return Lines({"<!-- This file must always start </table> tag. -->",
                "</table></center></div></body></html>"});
}

std::string GenerateIncludeFiles(const std::string& headerPath, const std::string& footerPath) {
  const std::string failure = GenerateIncludeFile(headerPath, "header", DefaultHeaderText());
  if (!failure.empty()) return failure;
  return GenerateIncludeFile(footerPath, "footer", DefaultFooterText());
}

std::string ReadIncludeFiles(const std::string& headerPath, const std::string& footerPath,
                             THTMLIncludes& includes) {
  std::string failure = ReadIncludeFile(headerPath, "Could not find HTML header file",
                                        DefaultHeaderText(), includes.Header);
  // The footer is read only when the header was read without failure.
  if (failure.empty())
    failure = ReadIncludeFile(footerPath, "Could not find HTML footer file", DefaultFooterText(),
                              includes.Footer);
  // A header without a final line break gets CR LF, so the heading row starts on a line of its
  // own.
  if (!includes.Header.empty() && includes.Header.back() != '\n') includes.Header += "\r\n";
  return failure;
}
