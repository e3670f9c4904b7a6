#pragma once
// Shared routines of the workbench: settings globals and the settings store, message boxes through
// the host, the developer log, statement splitters, comment stripping, text and path helpers,
// the ".sql" association, the version text, comma date-time texts and typed file fields.
// Text is UTF-8 (std::string); widths and cuts count characters and never split a sequence.
#include "Host.h"
#include "SqlScan.h"

#include <QDateTime>
#include <QSettings>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>


// ---- Settings globals (filled by LoadSettingsGlobals, changed by the options dialog) ----
extern std::string QueryTerminator;  // "QueryTerminator", default ";"
extern bool ParseComments;           // "ParseComments", true only for "Yes"
extern int BrowseCount;              // "BrowseCount", 100 when not a number
extern bool selectRowInGrid;         // "selectRowInGrid", true unless "0"
extern bool ShowWarnings;            // "ShowWarnings", true only for "Yes"
extern bool RightAlignNums;          // "RightAlignNums", true only for "1"
extern bool TermOnNewLine;           // "TermOnNewLine", true only for "1"
extern bool TermIsCaseSensitive;     // "TermIsCaseSensitive", true only for "1" (default "1")
extern bool ResultInGrid;            // "ResultInGrid", true only for "1"
extern bool DebugMode;               // set by the -g switch
extern int DebugLogFile;             // descriptor of the open "debug.log"; 0 when none
extern std::string StartupFile;      // file to open in the next new query window

// The driver-capability notice that catalog records carry when the driver lacks a function.
inline constexpr const char* kCapabilityNotSupported = "Capablity not supported by driver.";

// ---- Settings store ----
// Opens the settings store for the rest of the run: `store` when given (tests pass one in a
// temporary place), otherwise QSettings("Pellow", "Sabrel").
void OpenSettingsKey(std::unique_ptr<QSettings> store = nullptr);
// Closes the store (it is opened again at the next access).
void CloseSettingsKey();
// The open store; opens the default one on first use.
QSettings& SettingsKey();
// The value `name`; `defaultValue` when missing, empty or not readable as text.
std::string ReadSetting(const std::string& name, const std::string& defaultValue);
void WriteSetting(const std::string& name, const std::string& value);
// Per-data-source values live in a group named after the data source; "/" and "\" (and "%") in the
// name are escaped so that a name never opens nested groups.
std::string DataSourceGroup(const std::string& dataSource);
bool DataSourceSettingsExist(const std::string& dataSource);
// The value, or `defaultValue` when missing or empty.
std::string ReadDataSourceSetting(const std::string& dataSource, const std::string& name,
                                  const std::string& defaultValue);
void WriteDataSourceSetting(const std::string& dataSource, const std::string& name,
                            const std::string& value);
// A whole decimal number (optional sign, nothing around it), or `fallback`.
int TextToInt(const std::string& text, int fallback);
// A whole decimal number of 64 bits (optional sign, blanks around it), or `fallback`.
std::int64_t TextToInt64(const std::string& text, std::int64_t fallback);
// Reads the settings globals above with their defaults and read rules.
void LoadSettingsGlobals();
// Writes them back in the forms the options dialog uses ("Yes"/"No" or "1"/"0").
void SaveSettingsGlobals();

// ---- Message boxes and user-interface upkeep (through the current host) ----
void ShowErrorMsg(const std::string& text);
void ShowInfoMsg(const std::string& text);
bool ConfirmYesNo(const std::string& text);
Answer ConfirmYesNoCancel(const std::string& text);
void ProcessPendingMessages();
void SetBusyCursor(bool busy);
// Turns the busy cursor on for the lifetime of the guard.
class BusyCursor {
 public:
  BusyCursor() { SetBusyCursor(true); }
  ~BusyCursor() { SetBusyCursor(false); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};
std::string BrowseForFolder(const std::string& title);
// `filter` like "SQL Files|*.sql|All Files(*.*)|*.*"; blank means "All Files(*.*)|*.*".
std::string SelectOpenFile(const std::string& filter);
std::string SelectSaveFile(const std::string& filter, const std::string& extension);

// ---- Developer log ----
// Opens "debug.log" in the current directory for appending into DebugLogFile (debug mode only).
bool OpenDebugLog();
void CloseDebugLog();
// "<date time>; <text>\r\n" in the system's short date and long time format: a log line.
std::string TimestampedLogLine(const std::string& text);
// In debug mode appends "<date time>; <text>\r\n" to the debug log with one write; returns `text`.
std::string WriteDebugLog(const std::string& text);

// ---- Statements and comments ----
// Cuts the next statement off the front of `script` at the first `terminator` that stands outside
// single-quoted literals, double-quoted identifiers, "--" and "/* */" comments and dollar-quoted
// bodies. A statement of nothing but blanks and comments comes back empty (it is not run). An
// empty terminator does not split. Bytes that are not UTF-8 never move a cut. Workers pass a copy
// of QueryTerminator taken when their run starts; the two-argument forms read the global and are
// for the user-interface thread.
std::string GetNextStatement(std::string& script, bool caseSensitive, const std::string& terminator);
std::string GetNextStatement(std::string& script, bool caseSensitive);
// The same where only a line holding nothing but the terminator (blanks around it allowed) cuts;
// such a line cuts wherever it stands, as a batch separator does.
std::string GetNextStatementByLine(std::string& script, bool caseSensitive,
                                   const std::string& terminator);
std::string GetNextStatementByLine(std::string& script, bool caseSensitive);
// Reads a script's statements one after the other exactly as repeated GetNextStatement (or, with
// `byLine`, GetNextStatementByLine) calls cut them, in time linear in the script's length: what a
// run over a long script uses. `dialect` says which quotes and comments the server knows.
class StatementReader {
 public:
  StatementReader(std::string script, bool caseSensitive, std::string terminator, bool byLine,
                  TSqlDialect dialect = TSqlDialect::Standard);
  // The next statement; false when the script is used up.
  bool Next(std::string& statement);
  // What the in-out forms leave in their script after the statements read so far.
  std::string Remaining() const;

 private:
  std::string NextByTerminator();
  std::string NextByLine();
  std::pair<std::size_t, std::size_t> FindTerminator(std::size_t from) const;
  bool IsTerminatorLine(std::size_t begin, std::size_t end) const;

  std::string text_;
  std::string terminator_;
  bool caseSensitive_;
  bool byLine_;
  TSqlDialect dialect_;
  std::size_t position_ = 0;
  std::size_t end_;  // the terminator form trims the rest's end once a cut was made
  std::array<bool, 256> mayStop_{};
};

// Comments left out as the server reads them: markers inside literals, quoted names and
// dollar-quoted bodies stay, and on MySQL-family servers "#" starts a comment and "--" only
// before a blank. The result's lines each end with CR LF.
std::string StripComments(const std::string& text, TSqlDialect dialect = TSqlDialect::Standard);
std::string StripBlockComments(const std::string& text, TSqlDialect dialect = TSqlDialect::Standard);
std::string StripLineComments(const std::string& text, const std::string& marker,
                              TSqlDialect dialect = TSqlDialect::Standard);

// ---- Text, name and path routines ----
// Trims leading and trailing characters with codes 32 and below.
std::string TrimText(const std::string& text);
// The same without a copy.
std::string_view TrimView(std::string_view text);
// Path separators are "/" and "\".
std::string GetPathPart(const std::string& path);
std::string GetFileNamePart(const std::string& path);
std::string GetOwnerPart(const std::string& name);
std::string GetNamePart(const std::string& name);
// Field n (from 1) of `text` cut at each `separator`; empty when there is no such field.
std::string GetToken(const std::string& text, const std::string& separator, int n);
std::string ReplaceChar(const std::string& text, char from, char to);
std::string ReplaceFirst(const std::string& text, const std::string& find,
                         const std::string& replace);
// Where `find` first stands in `text` in any case (npos when nowhere or empty); `end` is where
// that occurrence ends.
std::size_t FindFirstNoCase(std::string_view text, std::string_view find, std::size_t& end);
std::string ReplaceFirstNoCase(const std::string& text, const std::string& find,
                               const std::string& replace);
std::string GetTailField(const std::string& text);
std::string StripBracketPrefixes(const std::string& text, int depth);
// `text` followed by `ch` up to exactly `width` characters (a longer text is cut).
std::string PadRight(const std::string& text, int width, char ch);
// The same appended to `out`, for writers of long outputs.
void AppendPadRight(std::string& out, std::string_view text, int width, char ch);
// `ch` in front up to `width` characters; a longer text is returned whole.
std::string PadLeft(const std::string& text, int width, char ch);
// Number of characters (UTF-8 sequences) in `text`.
std::size_t CharacterCount(std::string_view text);
// The first `count` characters of `text` (all of it when shorter).
std::string LeftCharacters(const std::string& text, std::size_t count);
// At most `bufferSize` - 1 bytes of `text`, cut before a partial UTF-8 sequence: what fits into a
// NUL-terminated buffer of that size.
std::string CutToBuffer(const std::string& text, std::size_t bufferSize);
// `text` without a UTF-8 sequence left incomplete at its end (a driver cut a long text).
std::string DropIncompleteTail(const std::string& text);

// ---- ".sql" association (freedesktop: a .desktop file and a mimeapps.list default) ----
// The icon name of our desktop entry (the icon files themselves are drawn by the widgets).
constexpr const char* kDesktopIconName = "pellow-sabrel";
// The user's desktop data folder ($XDG_DATA_HOME, by default ~/.local/share).
std::string UserDataHome();
// The program registered as the default application for files with `extension` (no dot), or empty.
std::string GetFileAssociation(const std::string& extension);
// Writes our desktop entry (the program path quoted, MimeType the extension's type), so desktops
// offer the program for such files, without making it their default.
bool InstallDesktopEntry(const std::string& extension, const std::string& program);
// Writes our desktop entry and makes it the default for the extension.
bool SetFileAssociation(const std::string& extension, const std::string& program);
// Takes our entry out of the user's defaults for the extension; other defaults stay.
bool ClearFileAssociation(const std::string& extension);
// Whether the registered default is `program` or another Sabrel program.
bool IsSabrelAssociation(const std::string& registered, const std::string& program);
// The start-up check: offers `program` for the extension and makes it the default only where the
// desktop has none (no default entry and no other application that names the type) and the user
// has not declined it ("AskAssoc" other than "Yes"). A default of another program is kept.
void CheckFileAssociation(const std::string& extension, const std::string& program);
// The user's choice in the options: `wanted` makes the program the default (and lets later
// starts keep it so); otherwise our default is taken out and later starts leave the type alone.
void ChooseFileAssociation(const std::string& extension, const std::string& program, bool wanted);

// ---- Version text ----
// One string of the program's version information ("FileVersion", "ProductVersion",
// "ProductName", "CompanyName"); empty for other keys. `version`, when given, gets the dotted
// number packed into one int (PackVersionNumber), 0 when the key is unknown.
std::string GetVersionInfoString(const std::string& key, int* version = nullptr);
// «1.2.3.4» -> 0x01020304; «5.1» -> 0x05010000; parts read like "%i".
int PackVersionNumber(const std::string& text);

// ---- Comma date-time texts ----
std::string DateTimeToCommaText(const QDateTime& dateTime);
// Empty text: January 1, 1990. A bad text shows "Date conversion error. The date is set to
// January 1, 1990" and gives that date.
QDateTime CommaTextToDateTime(const std::string& text);
// The same without a box: false, `dateTime` untouched, for a text that is not a comma date. A
// date-time of `zone` Qt::UTC takes no time-zone lookup, for callers that only count days.
bool ParseCommaText(const std::string& text, QDateTime& dateTime, Qt::TimeSpec zone = Qt::LocalTime);

// ---- Typed file fields (32-bit little-endian counts and values) on a caller's descriptor ----
// Writes return the bytes written (-1 for a failed or short write). Reads return the bytes
// consumed, or -1 when the field is damaged: a count or value that cannot be read in full, a
// negative count, or a count larger than the bytes left in the file.
int FileWriteInt(int handle, std::int32_t value);
int FileReadInt(int handle, std::int32_t& value);
int FileWriteBool(int handle, bool flag);
int FileReadBool(int handle, bool& flag);
int FileWriteString(int handle, const std::string& text);
int FileReadString(int handle, std::string& text);
int FileWriteChars(int handle, const char* buffer);
// Stores at most width - 1 bytes and a NUL; the position ends behind the whole field.
int FileReadChars(int handle, char* buffer, int width);
