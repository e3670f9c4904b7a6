#pragma once
// The format catalogue: named masks of character columns. Four built-in entries come first; the
// user's own live in "sFormat.dat", one line each: the description, 70 blanks, "," and the mask.
// A line's separator is the first run of 25 blanks directly followed by ",", so masks may hold
// commas. The file is kept in the user's configuration folder (beside the settings store); when
// the user has none yet, the one in the program's folder is read.
#include <string>
#include <vector>

struct TFormatEntry {
  std::string description;
  std::string format;
};

inline constexpr const char* kFormatCatalogueName = "sFormat.dat";
inline constexpr const char* kCustomFormat = "<<Custom>>";

// Where the user's catalogue is written, and the file that is read: the user's, else the program
// folder's (either may be missing).
std::string UserFormatCatalogue();
std::string ReadableFormatCatalogue();

// The file's lines (CR LF or LF ends); none when the file is missing.
std::vector<std::string> ReadFormatLines(const std::string& path);
// The lines of a catalogue's bytes: what every reader of the file parses.
std::vector<std::string> SplitFormatLines(const std::string& bytes);
// A line as the grid shows it: the trimmed description and everything after the separator. A line
// without the separator gives no description and its text from the 26th character on.
TFormatEntry ParseFormatLine(const std::string& line);
// The mask of a list entry.
std::string formatOfItem(const std::string& item);
// The line written for an entry.
std::string FormatLine(const std::string& description, const std::string& format);
// The wizard's list: the built-in entries (50 blanks before the ","), then the file's lines.
std::vector<std::string> PredefinedFormatItems(const std::vector<std::string>& fileLines);
// The complete rows of a grid as lines: both cells non-empty after trimming, written as entered.
std::vector<std::string> FormatLinesOf(const std::vector<TFormatEntry>& rows);
// Replaces the file with `lines` (CR LF after each); with none the file stays as it was. False
// when the file could not be written.
bool SaveFormatLines(const std::string& path, const std::vector<std::string>& lines);
