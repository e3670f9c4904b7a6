/*
 * Builds, splits, parses and writes catalogue lines that pair a description with a mask. Every
 * line is split at the first run of 25 blanks followed by a comma. FormatLine and
 * PredefinedFormatItems write longer runs, and MaskAfterSeparator and ParseFormatLine read them
 * back. The file's path is derived from the settings store's folder, with the program folder as a
 * fallback for reading only.
 */
#include "FormatCatalogue.h"

#include "Glob.h"
#include "TemplateBytes.h"

#include <QDir>
#include <QFileInfo>
#include <QCoreApplication>

namespace {

// The search matches only at the end of a blank run: for "SSN", 70 blanks, "," and "#-#", the
// match starts at 3+45=48, the text before trims to "SSN", and the mask starts at 48+26=74.
const std::string kSeparator = std::string(25, ' ') + ",";
constexpr std::size_t kLineBlanks = 70;
constexpr std::size_t kBuiltInBlanks = 50;
// Where a line without a separator has its mask: after the 25 characters of the blank run.
constexpr std::size_t kNoSeparatorMask = 25;

// The custom entry uses the placeholder as both description and mask, so formatOfItem of its list
// item yields kCustomFormat itself.
const TFormatEntry kBuiltIn[] = {
    {kCustomFormat, kCustomFormat},
    {"Social Security Number", "###-##-####"},
    {"US Telephone Number", "(###) ###-####"},
    {"DUNS Number", "#########"},
};

std::string MaskAfterSeparator(const std::string& text, std::size_t separator) {
  // Without a separator the mask starts at index 25; a text no longer than that gives an empty
  // mask.
  const std::size_t from = separator == std::string::npos ? kNoSeparatorMask : separator + kSeparator.size();
  return from < text.size() ? text.substr(from) : std::string();
}

bool Exists(const std::string& path) { return QFileInfo(QString::fromStdString(path)).isFile(); }

}  // namespace

std::string UserFormatCatalogue() {
  const QString folder = QFileInfo(SettingsKey().fileName()).absolutePath();
  return (folder + "/" + kFormatCatalogueName).toStdString();
}

std::string ReadableFormatCatalogue() {
  const std::string user = UserFormatCatalogue();
  // The user's path is returned when that file exists, and also when no application object exists,
  // because applicationDirPath needs one.
  if (Exists(user) || !QCoreApplication::instance()) return user;
  return (QCoreApplication::applicationDirPath() + "/" + kFormatCatalogueName).toStdString();
}

std::vector<std::string> SplitFormatLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    // Dropping one trailing CR handles CR LF ends; inner blank lines stay as empty strings, while
    // a trailing newline or empty input adds no empty last line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

std::vector<std::string> ReadFormatLines(const std::string& path) {
  std::string bytes;
  if (!Exists(path) || !ReadWholeFile(path, bytes)) return {};
  return SplitFormatLines(bytes);
}

TFormatEntry ParseFormatLine(const std::string& line) {
  const std::size_t separator = line.find(kSeparator);
  // Without a separator the description is empty and the mask comes from MaskAfterSeparator's
  // fixed offset.
  const std::string description = separator == std::string::npos ? std::string() : TrimText(line.substr(0, separator));
  return {description, MaskAfterSeparator(line, separator)};
}

std::string formatOfItem(const std::string& item) { return MaskAfterSeparator(item, item.find(kSeparator)); }

std::string FormatLine(const std::string& description, const std::string& format) {
  // A line break inside a cell would split the entry in two.
  return ReplaceChar(ReplaceChar(description + std::string(kLineBlanks, ' ') + "," + format, '\r', ' '), '\n', ' ');
}

std::vector<std::string> PredefinedFormatItems(const std::vector<std::string>& fileLines) {
  std::vector<std::string> items;
  for (const TFormatEntry& entry : kBuiltIn)
    items.push_back(entry.description + std::string(kBuiltInBlanks, ' ') + "," + entry.format);
  items.insert(items.end(), fileLines.begin(), fileLines.end());
  return items;
}

std::vector<std::string> FormatLinesOf(const std::vector<TFormatEntry>& rows) {
  std::vector<std::string> lines;
  for (const TFormatEntry& row : rows)
    if (!TrimText(row.description).empty() && !TrimText(row.format).empty())
      lines.push_back(FormatLine(row.description, row.format));
  return lines;
}

bool SaveFormatLines(const std::string& path, const std::vector<std::string>& lines) {
  // With no lines the file is left untouched and the call reports success, so a grid emptied of
  // rows never empties the file.
  if (lines.empty()) return true;
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  // The folder's creation result is not checked; ReplaceFile's result alone decides what is
  // returned.
  QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath());
  return ReplaceFile(path, bytes);
}
