/*
 * Holds the program's shared helpers: settings globals kept in a QSettings store, message boxes
 * and dialogs passed to the current host, a debug log file, splitting SQL scripts into statements,
 * stripping comments, UTF-8 aware text routines, desktop file association through freedesktop
 * files, version packing, comma date texts and length-prefixed fields in binary files.
 * StatementReader splits scripts; GetNextStatement and GetNextStatementByLine run it once on a
 * script and give back the unread rest. The settings store is created on first use and shared by
 * every read and write.
 */
#include "Glob.h"

#include "Host.h"
#include "SqlScan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

// These are the settings globals with their defaults; LoadSettingsGlobals overwrites them from the
// store and SaveSettingsGlobals writes them back.
std::string QueryTerminator = ";";
bool ParseComments = false;
int BrowseCount = 100;
bool selectRowInGrid = false;
bool ShowWarnings = true;
bool RightAlignNums = false;
bool TermOnNewLine = false;
bool TermIsCaseSensitive = true;
bool ResultInGrid = false;
bool DebugMode = false;
// DebugLogFile holds the open log's descriptor, and 0 while no log is open.
int DebugLogFile = 0;
std::string StartupFile;

namespace {

std::unique_ptr<QSettings>& settingsStore() {
  // A function-local static exists whatever the order of static initialisation; the store stays
  // empty until OpenSettingsKey is called.
  static std::unique_ptr<QSettings> store;
  return store;
}

// qs passes the size explicitly, so the whole byte string is converted even when it holds NULs.
QString qs(const std::string& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }
std::string us(const QString& text) { return text.toUtf8().toStdString(); }

// Control characters and the space count as white space for trimming; bytes of 0x80 and above do
// not, because the comparison is made on the unsigned value.
bool isLowCode(char c) { return static_cast<unsigned char>(c) <= 32; }

bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

// Lines ending at CR LF, CR or LF; a line ending at the very end adds no empty line.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0, i = 0;
  while (i < text.size()) {
    if (isLineEnd(text[i])) {
      lines.push_back(text.substr(start, i - start));
      // CR LF counts as one line end, and a lone CR or LF counts as one on its own.
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = ++i;
    } else {
      ++i;
    }
  }
  // Text after the last line end becomes a final line; an empty text gives no lines.
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::string joinLinesCrLf(std::vector<std::string>::const_iterator begin,
                          std::vector<std::string>::const_iterator end) {
  std::string out;
  // Every line, the last one included, ends in CR LF.
  for (auto it = begin; it != end; ++it) out += *it + "\r\n";
  return out;
}

// A UTF-8 continuation byte has the bit form 10xxxxxx.
bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Byte offset of character number `chars` (or the size when the text is shorter).
std::size_t byteOffsetOfChar(const std::string& text, std::size_t chars) {
  std::size_t i = 0;
  // Each step passes one lead byte and its continuation bytes: for "héllo" and 2 characters the
  // offset is 3.
  for (std::size_t n = 0; i < text.size() && n < chars; ++n) {
    ++i;
    while (i < text.size() && isContinuationByte(text[i])) ++i;
  }
  return i;
}

std::string boolText(bool value, const char* yes, const char* no) { return value ? yes : no; }

}  // namespace

// ---------------------------------------------------------------- settings

void OpenSettingsKey(std::unique_ptr<QSettings> store) {
  // A null store opens the default native store under the program's organisation and application
  // names; passing a store puts it in that one's place.
  settingsStore() = store ? std::move(store) : std::make_unique<QSettings>("Pellow", "Sabrel");
}

void CloseSettingsKey() { settingsStore().reset(); }

QSettings& SettingsKey() {
  // The default store is opened on first use, so reads made before any OpenSettingsKey call still
  // work.
  if (!settingsStore()) OpenSettingsKey();
  return *settingsStore();
}

std::string ReadSetting(const std::string& name, const std::string& defaultValue) {
  QVariant value = SettingsKey().value(qs(name));
  // A missing value, one that cannot be converted to text, and an empty stored text all read as
  // the default.
  if (!value.isValid() || !value.canConvert<QString>()) return defaultValue;
  QString text = value.toString();
  return text.isEmpty() ? defaultValue : us(text);
}

void WriteSetting(const std::string& name, const std::string& value) {
  // Written through at once, as another instance of the program may read it next.
  SettingsKey().setValue(qs(name), qs(value));
  SettingsKey().sync();
}

std::string DataSourceGroup(const std::string& dataSource) {
  // The characters that QSettings treats as key separators are escaped, and so is the percent sign
  // itself so escapes cannot be confused: "a/b%" becomes "a%2Fb%25".
  std::string group;
  for (char c : dataSource) {
    if (c == '%') group += "%25";
    else if (c == '/') group += "%2F";
    else if (c == '\\') group += "%5C";
    else group += c;
  }
  return group;
}

bool DataSourceSettingsExist(const std::string& dataSource) {
  // Only top-level groups are checked, which is where each escaped data source name is stored.
  return SettingsKey().childGroups().contains(qs(DataSourceGroup(dataSource)));
}

std::string ReadDataSourceSetting(const std::string& dataSource, const std::string& name,
                                  const std::string& defaultValue) {
  return ReadSetting(DataSourceGroup(dataSource) + "/" + name, defaultValue);
}

void WriteDataSourceSetting(const std::string& dataSource, const std::string& name,
                            const std::string& value) {
  WriteSetting(DataSourceGroup(dataSource) + "/" + name, value);
}

int TextToInt(const std::string& text, int fallback) {
  char* end = nullptr;
  errno = 0;
  long parsed = std::strtol(text.c_str(), &end, 10);
  // The text is whole only when strtol used every character without overflow and the value fits 32
  // bits. A leading space or control character is refused, although strtol would skip it, so " 12"
  // and "12x" both give the fallback.
  bool whole = !text.empty() && *end == '\0' && errno == 0 && parsed >= INT32_MIN &&
               parsed <= INT32_MAX && !isLowCode(text.front());
  return whole ? int(parsed) : fallback;
}

std::int64_t TextToInt64(const std::string& text, std::int64_t fallback) {
  const std::string_view trimmed = TrimView(text);
  std::int64_t value = 0;
  const char* end = trimmed.data() + trimmed.size();
  // from_chars refuses a leading '+', so one is skipped after trimming: " +42 " gives 42, while "4
  // 2" gives the fallback because parsing stops before the end.
  const char* begin = trimmed.data() + (!trimmed.empty() && trimmed[0] == '+' ? 1 : 0);
  const auto result = std::from_chars(begin, end, value);
  return !trimmed.empty() && result.ec == std::errc() && result.ptr == end ? value : fallback;
}

void LoadSettingsGlobals() {
  QueryTerminator = ReadSetting("QueryTerminator", ";");
  // Each flag keeps its own stored texts: some use "Yes"/"No", others "0"/"1", and selectRowInGrid
  // is true for any text except "0".
  ParseComments = ReadSetting("ParseComments", "No") == "Yes";
  BrowseCount = TextToInt(ReadSetting("BrowseCount", "100"), 100);
  selectRowInGrid = ReadSetting("selectRowInGrid", "0") != "0";
  ShowWarnings = ReadSetting("ShowWarnings", "Yes") == "Yes";
  RightAlignNums = ReadSetting("RightAlignNums", "0") == "1";
  TermOnNewLine = ReadSetting("TermOnNewLine", "0") == "1";
  TermIsCaseSensitive = ReadSetting("TermIsCaseSensitive", "1") == "1";
  ResultInGrid = ReadSetting("ResultInGrid", "0") == "1";
}

void SaveSettingsGlobals() {
  // Values are written in the texts that LoadSettingsGlobals reads, and each write syncs on its
  // own.
  WriteSetting("QueryTerminator", QueryTerminator);
  WriteSetting("ParseComments", boolText(ParseComments, "Yes", "No"));
  WriteSetting("BrowseCount", std::to_string(BrowseCount));
  WriteSetting("selectRowInGrid", boolText(selectRowInGrid, "1", "0"));
  WriteSetting("ShowWarnings", boolText(ShowWarnings, "Yes", "No"));
  WriteSetting("RightAlignNums", boolText(RightAlignNums, "1", "0"));
  WriteSetting("TermOnNewLine", boolText(TermOnNewLine, "1", "0"));
  WriteSetting("TermIsCaseSensitive", boolText(TermIsCaseSensitive, "1", "0"));
  WriteSetting("ResultInGrid", boolText(ResultInGrid, "1", "0"));
}

// ---------------------------------------------------------------- boxes

void ShowErrorMsg(const std::string& text) {
  // Boxes, dialogs and event processing all go through CurrentHost, so these calls depend on no
  // particular window system.
  CurrentHost().ShowMessage(MessageKind::Error, "Error", text, nullptr);
}

void ShowInfoMsg(const std::string& text) {
  CurrentHost().ShowMessage(MessageKind::Information, "Information", text, nullptr);
}

bool ConfirmYesNo(const std::string& text) { return CurrentHost().AskYesNo(text); }

Answer ConfirmYesNoCancel(const std::string& text) { return CurrentHost().AskYesNoCancel(text); }

void ProcessPendingMessages() { CurrentHost().ProcessPendingMessages(); }

void SetBusyCursor(bool busy) {
  CurrentHost().SetBusyCursor(busy);
  // Pending events are processed at once so that the cursor change is shown before control returns
  // to the caller.
  ProcessPendingMessages();
}

std::string BrowseForFolder(const std::string& title) {
  return CurrentHost().BrowseForFolder(title);
}

std::string SelectOpenFile(const std::string& filter) {
  // A blank filter is replaced by one for all files, written in the "description|pattern" form.
  return CurrentHost().SelectOpenFile(TrimText(filter).empty() ? "All Files(*.*)|*.*" : filter);
}

std::string SelectSaveFile(const std::string& filter, const std::string& extension) {
  return CurrentHost().SelectSaveFile(TrimText(filter).empty() ? "All Files(*.*)|*.*" : filter, extension);
}

// ---------------------------------------------------------------- debug log

bool OpenDebugLog() {
  // Any log that is already open is closed first, so opening twice does not keep two descriptors.
  CloseDebugLog();
  // The log is appended to in the current directory and created with mode 0644 if absent;
  // O_CLOEXEC keeps it from child processes.
  int fd = ::open("debug.log", O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  // 0 means that no log is open, so only a positive descriptor is kept.
  DebugLogFile = fd > 0 ? fd : 0;
  return DebugLogFile != 0;
}

void CloseDebugLog() {
  if (DebugLogFile != 0) ::close(DebugLogFile);
  DebugLogFile = 0;
}

std::string TimestampedLogLine(const std::string& text) {
  QLocale locale;
  QDateTime now = QDateTime::currentDateTime();
  // The line has the date in the locale's short format, the time in its long format, then "; ",
  // the text and CR LF.
  return us(locale.toString(now.date(), QLocale::ShortFormat) + " " +
            locale.toString(now.time(), QLocale::LongFormat)) +
         "; " + text + "\r\n";
}

std::string WriteDebugLog(const std::string& text) {
  // text is returned unchanged in every case, so a call can wrap a value that is used further.
  // Nothing is written unless debug mode is on and the log is open.
  if (!DebugMode || DebugLogFile == 0) return text;
  const std::string line = TimestampedLogLine(text);
  // One write per line: the query thread and the user-interface thread share the file.
  ssize_t written = ::write(DebugLogFile, line.data(), line.size());
  // A short write is reported but not retried.
  if (written != ssize_t(line.size())) ShowInfoMsg("Error writing to debug.log");
  return text;
}

// ---------------------------------------------------------------- statements

std::string_view TrimView(std::string_view text) {
  // Bytes 0 to 32 are trimmed from both ends without copying; the result still points into text.
  std::size_t begin = 0, end = text.size();
  while (begin < end && isLowCode(text[begin])) ++begin;
  while (end > begin && isLowCode(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

std::string TrimText(const std::string& text) { return std::string(TrimView(text)); }

// end_ starts at the text's size and only shrinks, while NextByTerminator drops trailing white
// space; position_ only grows.
StatementReader::StatementReader(std::string script, bool caseSensitive, std::string terminator,
                                 bool byLine, TSqlDialect dialect)
    : text_(std::move(script)),
      terminator_(std::move(terminator)),
      caseSensitive_(caseSensitive),
      byLine_(byLine),
      dialect_(dialect),
      end_(text_.size()) {
  // The bytes where the terminator search must look closer: those that may begin the terminator
  // or a literal, identifier, comment or dollar quote. Others are passed by at full speed; bytes
  // of multi-byte characters are stops whenever a terminator could start with one, so the search
  // then walks whole characters.
  for (char opener : {'\'', '"', '-', '/', '$', '#', '`'}) mayStop_[static_cast<unsigned char>(opener)] = true;
  // With no terminator, only the openers are stops.
  if (terminator_.empty()) return;
  const unsigned char first = static_cast<unsigned char>(terminator_.front());
  mayStop_[first] = true;
  // Both letter cases of an ASCII first byte are stops; MatchEnd then decides whether case
  // matters.
  if (first >= 'a' && first <= 'z') mayStop_[first - 'a' + 'A'] = true;
  if (first >= 'A' && first <= 'Z') mayStop_[first - 'A' + 'a'] = true;
  if (first >= 0x80 || !caseSensitive_)
    for (int byte = 0x80; byte < 0x100; ++byte) mayStop_[byte] = true;
}

bool StatementReader::Next(std::string& statement) {
  statement.clear();
  // Reading by line runs to the text's end, while reading by terminator runs to end_, which
  // excludes the trailing white space already trimmed.
  if (byLine_ ? position_ >= text_.size() : position_ >= end_) return false;
  // A true result can still carry an empty statement when HasCode finds no code in the piece, so
  // callers go on calling until false.
  statement = byLine_ ? NextByLine() : NextByTerminator();
  return true;
}

// The first terminator at or behind `from` that stands outside literals, quoted identifiers,
// comments and dollar-quoted bodies, as a byte range; npos when there is none.
std::pair<std::size_t, std::size_t> StatementReader::FindTerminator(std::size_t from) const {
  // The statement is read on its own: what stands before it (the terminator) never decides
  // whether a quote or a dollar sign opens something.
  const std::string_view text(text_.data() + from, end_ - from);
  // Bytes that can start neither the terminator nor an opener are passed one at a time.
  for (std::size_t at = 0; at < text.size();) {
    if (!mayStop_[static_cast<unsigned char>(text[at])]) {
      ++at;
      continue;
    }
    // The terminator is tried before the quote skip, so a terminator that begins with a quote or a
    // dash wins at that byte.
    const std::size_t end = MatchEnd(text, at, terminator_, caseSensitive_);
    if (end != std::string::npos) return {from + at, from + end};
    const std::size_t skipped = SkipQuotedOrComment(text, at, dialect_);
    // When nothing was skipped, the walk moves one text unit as TextUnitAt measures it, so a
    // multi-byte character is never split.
    at = skipped != at ? skipped : at + TextUnitAt(text, at).Length;
  }
  return {std::string::npos, std::string::npos};
}

std::string StatementReader::NextByTerminator() {
  // An empty terminator would match everywhere without consuming anything: it does not split.
  auto [at, after] = terminator_.empty() ? std::make_pair(std::string::npos, std::string::npos)
                                         : FindTerminator(position_);
  // With no terminator left, the rest up to end_ is the last statement and the reader is
  // exhausted.
  if (at == std::string::npos) {
    std::string rest = text_.substr(position_, end_ - position_);
    position_ = end_;
    return HasCode(rest, dialect_) ? rest : std::string();
  }
  // The statement is the text before the terminator, trimmed on both sides: "  select 1 ;  select
  // 2" gives "select 1" and resumes at "select 2".
  std::size_t begin = position_, end = at;
  while (begin < end && isLowCode(text_[begin])) ++begin;
  while (end > begin && isLowCode(text_[end - 1])) --end;
  std::string statement = text_.substr(begin, end - begin);
  position_ = after;
  while (position_ < end_ && isLowCode(text_[position_])) ++position_;
  while (end_ > position_ && isLowCode(text_[end_ - 1])) --end_;
  return HasCode(statement, dialect_) ? statement : std::string();
}

bool StatementReader::IsTerminatorLine(std::size_t begin, std::size_t end) const {
  while (begin < end && isLowCode(text_[begin])) ++begin;
  while (end > begin && isLowCode(text_[end - 1])) --end;
  // Matching is bounded by the trimmed end of the line, so the line counts only when, trimmed, it
  // is exactly the terminator.
  return !terminator_.empty() &&
         MatchEnd(std::string_view(text_.data(), end), begin, terminator_, caseSensitive_) == end;
}

std::string StatementReader::NextByLine() {
  std::string statement;
  bool firstLine = true;
  while (position_ < text_.size()) {
    std::size_t lineEnd = LineEndAt(text_, position_);
    std::size_t next = lineEnd;
    // next is the start of the following line, past CR LF, CR or LF, or else the text's end.
    if (next < text_.size()) next += (text_[next] == '\r' && next + 1 < text_.size() && text_[next + 1] == '\n') ? 2 : 1;
    // With terminator "go", the text "a\ngo\nb" gives "a\r\n" on the first call and "b\r\n" on the
    // second.
    if (IsTerminatorLine(position_, lineEnd)) {
      if (!firstLine) break;  // the terminator line starts the rest; the next call skips it
      position_ = next;
      firstLine = false;
      continue;
    }
    // Each line is re-ended with CR LF, whatever its original ending.
    statement.append(text_, position_, lineEnd - position_).append("\r\n");
    position_ = next;
    firstLine = false;
  }
  return HasCode(statement, dialect_) ? statement : std::string();
}

std::string StatementReader::Remaining() const {
  // Reading by terminator, the rest is the raw text up to end_; reading by line, it is re-split
  // and every line re-ended with CR LF.
  if (!byLine_) return position_ < end_ ? text_.substr(position_, end_ - position_) : std::string();
  std::vector<std::string> lines = splitLines(text_.substr(std::min(position_, text_.size())));
  return joinLinesCrLf(lines.cbegin(), lines.cend());
}

std::string GetNextStatement(std::string& script, bool caseSensitive,
                             const std::string& terminator) {
  // An empty script gives an empty statement and is left as it is.
  if (script.empty()) return {};
  // The script is moved into the reader and then reassigned from Remaining, so after the call it
  // holds only the unread rest.
  StatementReader reader(std::move(script), caseSensitive, terminator, false);
  std::string statement;
  reader.Next(statement);
  script = reader.Remaining();
  return statement;
}

std::string GetNextStatement(std::string& script, bool caseSensitive) {
  // This overload uses the current QueryTerminator setting.
  return GetNextStatement(script, caseSensitive, QueryTerminator);
}

std::string GetNextStatementByLine(std::string& script, bool caseSensitive,
                                   const std::string& terminator) {
  if (script.empty()) return {};
  StatementReader reader(std::move(script), caseSensitive, terminator, true);
  std::string statement;
  reader.Next(statement);
  script = reader.Remaining();
  return statement;
}

std::string GetNextStatementByLine(std::string& script, bool caseSensitive) {
  return GetNextStatementByLine(script, caseSensitive, QueryTerminator);
}

std::string StripComments(const std::string& text, TSqlDialect dialect) {
  // Block comments are removed first, then "--" comments, then "#" comments for MySQL only; each
  // pass copies literals and quoted names whole.
  std::string stripped = StripLineComments(StripBlockComments(text, dialect), "--", dialect);
  return dialect == TSqlDialect::MySql ? StripLineComments(stripped, "#", dialect) : stripped;
}

namespace {

// The end of the literal, quoted name, dollar-quoted body or comment other than a block comment
// that starts at `at`: what the comment passes copy whole, so markers inside it stay.
std::size_t quotedOrLineCommentEnd(const std::string& text, std::size_t at, TSqlDialect dialect) {
  return text[at] == '/' ? at : SkipQuotedOrComment(text, at, dialect);
}

bool markerStartsComment(const std::string& text, std::size_t at, const std::string& marker,
                         TSqlDialect dialect) {
  // For "--", DashCommentStartsAt decides by dialect whether the dashes open a comment.
  if (marker.empty() || text.compare(at, marker.size(), marker) != 0) return false;
  return marker != "--" || DashCommentStartsAt(text, at, dialect);
}

}  // namespace

std::string StripBlockComments(const std::string& text, TSqlDialect dialect) {
  // A deleted comment can join a "/" before it and a "*" after it into a new opener, so the
  // opener is recognised against what has been kept so far.
  std::string kept;
  kept.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '*' && !kept.empty() && kept.back() == '/') {
      kept.pop_back();
      std::size_t close = text.find("*/", i + 1);
      // An unclosed comment drops everything to the end of the text.
      if (close == std::string::npos) return kept;
      i = close + 2;
      continue;
    }
    const std::size_t end = std::max(quotedOrLineCommentEnd(text, i, dialect), i + 1);
    kept.append(text, i, end - i);
    i = end;
  }
  return kept;
}

std::string StripLineComments(const std::string& text, const std::string& marker, TSqlDialect dialect) {
  std::string kept;
  kept.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (markerStartsComment(text, i, marker, dialect)) {
      // From behind the marker: one that holds a line end would otherwise end where it starts.
      i = LineEndAt(text, i + marker.size());
      continue;
    }
    // Anything quoted is copied whole, so a marker inside a literal is kept.
    const std::size_t end = std::max(SkipQuotedOrComment(text, i, dialect), i + 1);
    kept.append(text, i, end - i);
    i = end;
  }
  // The result is re-split and re-joined, so every line of the result ends in CR LF whatever line
  // ends the input had.
  std::vector<std::string> lines = splitLines(kept);
  // A comment that fills the last line leaves that line empty, not gone.
  if (!text.empty() && !isLineEnd(text.back()) && (kept.empty() || isLineEnd(kept.back())))
    lines.emplace_back();
  return joinLinesCrLf(lines.cbegin(), lines.cend());
}

// ---------------------------------------------------------------- text routines

std::string GetPathPart(const std::string& path) {
  // The path is split at the last slash or backslash, and the path part keeps that separator:
  // "d/x.sql" gives "d/" and "x.sql".
  std::size_t at = path.find_last_of("/\\");
  return at == std::string::npos ? std::string() : path.substr(0, at + 1);
}

std::string GetFileNamePart(const std::string& path) {
  std::size_t at = path.find_last_of("/\\");
  return at == std::string::npos ? path : path.substr(at + 1);
}

std::string GetOwnerPart(const std::string& name) {
  // Owner and name are split at the first dot: "a.b.c" gives "a" and "b.c"; with no dot the owner
  // is empty.
  std::size_t at = name.find('.');
  return at == std::string::npos ? std::string() : name.substr(0, at);
}

std::string GetNamePart(const std::string& name) {
  std::size_t at = name.find('.');
  return at == std::string::npos ? name : name.substr(at + 1);
}

std::string GetToken(const std::string& text, const std::string& separator, int n) {
  // Fields count from 1, and a missing field or an n below 1 gives empty: GetToken("a,b,c", ",",
  // 2) is "b". With an empty separator only field 1, the whole text, exists.
  if (n < 1) return {};
  std::size_t start = 0;
  for (int field = 1; field < n; ++field) {
    std::size_t at = separator.empty() ? std::string::npos : text.find(separator, start);
    if (at == std::string::npos) return {};
    start = at + separator.size();
  }
  std::size_t end = separator.empty() ? std::string::npos : text.find(separator, start);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string ReplaceChar(const std::string& text, char from, char to) {
  std::string out = text;
  std::replace(out.begin(), out.end(), from, to);
  return out;
}

std::string ReplaceFirst(const std::string& text, const std::string& find,
                         const std::string& replace) {
  // An empty find text replaces nothing.
  std::size_t at = find.empty() ? std::string::npos : text.find(find);
  if (at == std::string::npos) return text;
  return text.substr(0, at) + replace + text.substr(at + find.size());
}

std::size_t FindFirstNoCase(std::string_view text, std::string_view find, std::size_t& end) {
  end = std::string::npos;
  if (find.empty()) return std::string::npos;
  // A case-blind match is tried at the start of each text unit; end receives where the match ends
  // in text, which ReplaceFirstNoCase cuts at instead of using the size of find.
  for (std::size_t at = 0; at < text.size(); at += TextUnitAt(text, at).Length) {
    end = MatchEnd(text, at, find, false);
    if (end != std::string::npos) return at;
  }
  return std::string::npos;
}

std::string ReplaceFirstNoCase(const std::string& text, const std::string& find,
                               const std::string& replace) {
  std::size_t end = 0;
  const std::size_t at = FindFirstNoCase(text, find, end);
  if (at == std::string::npos) return text;
  return text.substr(0, at) + replace + text.substr(end);
}

std::string GetTailField(const std::string& text) {
  std::size_t count = CharacterCount(text);
  // The last 11 characters are kept, counted as UTF-8 characters, and then trimmed; a text of 11
  // characters or fewer is only trimmed.
  std::size_t from = count > 11 ? byteOffsetOfChar(text, count - 11) : 0;
  return TrimText(text.substr(from));
}

std::string StripBracketPrefixes(const std::string& text, int depth) {
  std::string out = text;
  // Text up to and including the first ']' is dropped while a '[' remains, at most 4 - depth
  // times: "[a][b]c" with depth 0 gives "c".
  while (depth < 4 && out.find('[') != std::string::npos) {
    std::size_t close = out.find(']');
    if (close == std::string::npos) break;
    out.erase(0, close + 1);
    ++depth;
  }
  return out;
}

std::string LeftCharacters(const std::string& text, std::size_t count) {
  // The text is cut after count characters without splitting a UTF-8 sequence.
  return text.substr(0, byteOffsetOfChar(text, count));
}

std::size_t CharacterCount(std::string_view text) {
  // Eight bytes at a time, as result lines of thousands of characters are counted while they
  // arrive: a continuation byte has its top bit set and the bit below it clear.
  constexpr std::uint64_t kTopBits = 0x8080808080808080ULL;
  constexpr std::uint64_t kByteOnes = 0x0101010101010101ULL;
  std::size_t continuations = 0;
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    // word << 1 moves each byte's second bit into its top bit, so the mask leaves a top bit set
    // only in bytes of the form 10xxxxxx. A bit carried in from the byte below lands in bit 0,
    // which the mask drops.
    const std::uint64_t marks = word & ~(word << 1) & kTopBits;
    // Shifting each mark to bit 0 and multiplying by the ones pattern adds all eight bytes into
    // the top byte; the sum is at most 8, so nothing carries out.
    continuations += std::size_t(((marks >> 7) * kByteOnes) >> 56);  // sum of the eight marks
  }
  // The last 0 to 7 bytes are counted one at a time.
  for (; i < text.size(); ++i) continuations += isContinuationByte(text[i]);
  // Characters are the bytes that are not continuation bytes: "héllo" has 6 bytes, 1 continuation
  // byte and 5 characters.
  return text.size() - continuations;
}

void AppendPadRight(std::string& out, std::string_view text, int width, char ch) {
  if (width <= 0) return;
  // A text of no more bytes than the width fits whole: only its characters need counting.
  if (text.size() <= std::size_t(width)) {
    out.append(text);
    out.append(std::size_t(width) - CharacterCount(text), ch);
    return;
  }
  // A text with more bytes than the width is cut at the lead byte of character width + 1: width 3
  // on "ábcd" keeps "ábc". A shorter text such as "ééé" with width 4 is padded by 1.
  std::size_t chars = 0;
  std::size_t end = 0;
  for (; end < text.size(); ++end) {
    if (isContinuationByte(text[end])) continue;
    if (chars == std::size_t(width)) break;
    ++chars;
  }
  out.append(text.data(), end);
  out.append(std::size_t(width) - chars, ch);
}

std::string PadRight(const std::string& text, int width, char ch) {
  std::string padded;
  AppendPadRight(padded, text, width, ch);
  return padded;
}

std::string PadLeft(const std::string& text, int width, char ch) {
  std::size_t count = CharacterCount(text);
  // A text already as wide as width, or a width of 0 or less, returns the text unchanged; it is
  // never cut.
  if (width <= 0 || count >= std::size_t(width)) return text;
  return std::string(std::size_t(width) - count, ch) + text;
}

std::string CutToBuffer(const std::string& text, std::size_t bufferSize) {
  if (bufferSize == 0) return {};
  // The result plus a terminating NUL must fit in bufferSize bytes, so a text of bufferSize bytes
  // or more is cut to at most bufferSize - 1.
  if (text.size() < bufferSize) return text;
  std::size_t end = bufferSize - 1;
  while (end > 0 && isContinuationByte(text[end])) --end;  // text[end] starts the cut-off part
  return text.substr(0, end);
}

std::string DropIncompleteTail(const std::string& text) {
  // The last lead byte is found; it is dropped with its continuation bytes when fewer bytes follow
  // than its lead byte announces. Example: "a" followed by the first two bytes of a three-byte
  // character gives "a".
  std::size_t lead = text.size();
  while (lead > 0 && isContinuationByte(text[lead - 1])) --lead;
  // A text made only of continuation bytes is returned as it is.
  if (lead == 0) return text;
  unsigned char first = static_cast<unsigned char>(text[lead - 1]);
  std::size_t expected = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
  return text.size() - (lead - 1) < expected ? text.substr(0, lead - 1) : text;
}

// ---------------------------------------------------------------- association

namespace {

constexpr const char* kDesktopFileName = "pellow-sabrel.desktop";

// The shared MIME database lives under XDG_DATA_DIRS; the type of our own extension does not
// depend on where that points.
QString mimeTypeForExtension(const std::string& extension) {
  if (QString::fromStdString(extension).toLower() == "sql") return "application/sql";
  QMimeType type = QMimeDatabase().mimeTypeForFile("x." + qs(extension), QMimeDatabase::MatchExtension);
  // An extension the database does not know, for which it gives its default type, gets a
  // lower-case "application/x-extension-" name.
  if (type.isValid() && !type.isDefault()) return type.name();
  return "application/x-extension-" + qs(extension).toLower();
}

QString envPath(const char* name, const QString& fallback) {
  const char* value = std::getenv(name);
  // An unset or empty variable gives the fallback.
  return value && *value ? QString::fromLocal8Bit(value) : fallback;
}

QString configHome() { return envPath("XDG_CONFIG_HOME", QDir::homePath() + "/.config"); }
QString dataHome() { return envPath("XDG_DATA_HOME", QDir::homePath() + "/.local/share"); }

QStringList envList(const char* name, const QString& fallback) {
  // The list is split at colons, and empty entries are dropped.
  return envPath(name, fallback).split(':', Qt::SkipEmptyParts);
}

// mimeapps.list files in the order the freedesktop lookup reads them.
QStringList mimeAppsLists() {
  QStringList files{configHome() + "/mimeapps.list"};
  for (const QString& dir : envList("XDG_CONFIG_DIRS", "/etc/xdg")) files << dir + "/mimeapps.list";
  files << dataHome() + "/applications/mimeapps.list";
  for (const QString& dir : envList("XDG_DATA_DIRS", "/usr/local/share:/usr/share"))
    files << dir + "/applications/mimeapps.list";
  return files;
}

QStringList applicationDirs() {
  QStringList dirs{dataHome() + "/applications"};
  for (const QString& dir : envList("XDG_DATA_DIRS", "/usr/local/share:/usr/share"))
    dirs << dir + "/applications";
  return dirs;
}

QString findDesktopFile(const QString& name) {
  // The first match in applicationDirs order is used, the user's data directory first; the result
  // is empty when no directory has the file.
  for (const QString& dir : applicationDirs()) {
    QString path = dir + "/" + name;
    if (QFileInfo::exists(path)) return path;
  }
  return {};
}

// "Key=value" of group `group` in a desktop-style file; empty when absent.
QString readKeyFileValue(const QString& path, const QString& group, const QString& key) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
  QTextStream in(&file);
  QString current;
  while (!in.atEnd()) {
    QString line = in.readLine().trimmed();
    if (line.startsWith('[')) {
      // A group header's name is the text between '[' and the first ']'.
      current = line.mid(1, line.indexOf(']') - 1);
      continue;
    }
    if (current != group) continue;
    qsizetype eq = line.indexOf('=');
    // Only the first '=' separates key and value, a line that starts with '=' is ignored, and the
    // first matching key wins.
    if (eq > 0 && line.left(eq).trimmed() == key) return line.mid(eq + 1).trimmed();
  }
  return {};
}

// The first argument of an Exec line: double quotes group, a backslash in quotes escapes the
// next character; string-level escapes (\\, \s ...) are undone first.
QString firstExecArgument(const QString& exec) {
  QString unescaped;
  // In the first pass \s, \t, \n and \r become their characters, a double backslash becomes one,
  // and any other escape keeps its backslash for the quoting pass.
  for (qsizetype i = 0; i < exec.size(); ++i) {
    if (exec[i] == '\\' && i + 1 < exec.size()) {
      QChar next = exec[++i];
      if (next == 's') unescaped += ' ';
      else if (next == 't') unescaped += '\t';
      else if (next == 'n') unescaped += '\n';
      else if (next == 'r') unescaped += '\r';
      else unescaped += next == '\\' ? QString("\\") : QString("\\") + next;
      continue;
    }
    unescaped += exec[i];
  }
  QString argument;
  bool quoted = false;
  for (qsizetype i = 0; i < unescaped.size(); ++i) {
    QChar c = unescaped[i];
    // "%%" gives a literal percent sign, inside or outside quotes.
    if (c == '%' && i + 1 < unescaped.size() && unescaped[i + 1] == '%') {
      argument += '%';
      ++i;
    } else if (quoted) {
      // Inside quotes, a backslash takes the next character literally.
      if (c == '\\' && i + 1 < unescaped.size()) argument += unescaped[++i];
      else if (c == '"') quoted = false;
      else argument += c;
    } else if (c == '"') {
      quoted = true;
    } else if (c.isSpace()) {
      // Leading spaces are skipped, and a space after collected characters ends the argument.
      if (!argument.isEmpty()) break;
    } else if (c == '%') {
      break;  // a field code such as %f ends the program path
    } else {
      argument += c;
    }
  }
  return argument;
}

// The program as one quoted Exec argument, with the desktop entry's string escapes applied.
QString quotedExecArgument(const QString& program) {
  QString quoted = "\"";
  for (QChar c : program) {
    // The quoting escapes are applied first and then every backslash is doubled, which mirrors
    // firstExecArgument's two passes so that it reads the program path back unchanged.
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  quoted.replace("%", "%%");
  return quoted.replace("\\", "\\\\");
}

bool writeTextFile(const QString& path, const QString& text) {
  // The folder is created first. QSaveFile writes to a temporary file and replaces the target only
  // on commit, so a failed write leaves the old file.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) return false;
  file.write(text.toUtf8());
  return file.commit();
}

// The user's mimeapps.list as lines, its [Default Applications] line (-1: none) and the line of
// `mimeType` in that group (-1: none).
struct MimeAppsList {
  QString path = configHome() + "/mimeapps.list";
  QStringList lines;
  qsizetype section = -1;
  qsizetype entry = -1;

  explicit MimeAppsList(const QString& mimeType) {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
      lines = QString::fromUtf8(file.readAll()).split('\n');
      // The empty piece left by a final newline is removed, so save adds exactly one newline back
      // and the file does not grow.
      if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    }
    for (qsizetype i = 0; i < lines.size(); ++i)
      if (lines[i].trimmed() == "[Default Applications]") section = i;
    // The type's line is looked for only up to the next group header.
    for (qsizetype i = section + 1; section >= 0 && i < lines.size(); ++i) {
      if (lines[i].trimmed().startsWith('[')) break;
      if (lines[i].section('=', 0, 0).trimmed() == mimeType) {
        entry = i;
        break;
      }
    }
  }
  bool save() const { return writeTextFile(path, lines.join('\n') + "\n"); }
};

// Sets "mimeType=desktop" in [Default Applications] of the user's mimeapps.list, keeping every
// other line as it was.
bool setDefaultApplication(const QString& mimeType, const QString& desktop) {
  MimeAppsList list(mimeType);
  QString line = mimeType + "=" + desktop;
  if (list.entry >= 0) {
    list.lines[list.entry] = line;
  } else if (list.section >= 0) {
    list.lines.insert(list.section + 1, line);
  } else {
    // With no such group, one is appended, after a blank line when the file already has content.
    if (!list.lines.isEmpty()) list.lines << "";
    list.lines << "[Default Applications]" << line;
  }
  return list.save();
}

// The extension's type and its other names (".sql" files are also known as text/x-sql).
QStringList mimeTypeNames(const std::string& extension) {
  const QString name = mimeTypeForExtension(extension);
  QStringList names{name};
  // The type's aliases are included, so a default written under another name is still found.
  names << QMimeDatabase().mimeTypeForName(name).aliases();
  if (name == "application/sql" && !names.contains("text/x-sql")) names << "text/x-sql";
  return names;
}

// Whether an installed application other than ours names one of `types` in its MimeType key:
// desktops pick such an application when no default is written down.
bool anotherApplicationHandles(const QStringList& types) {
  for (const QString& dir : applicationDirs()) {
    for (const QFileInfo& entry : QDir(dir).entryInfoList({"*.desktop"}, QDir::Files)) {
      // The program's own desktop file and hidden entries are not counted.
      if (entry.fileName() == kDesktopFileName) continue;
      const QString path = entry.filePath();
      if (readKeyFileValue(path, "Desktop Entry", "Hidden") == "true") continue;
      const QStringList handled =
          readKeyFileValue(path, "Desktop Entry", "MimeType").split(';', Qt::SkipEmptyParts);
      for (const QString& type : types)
        if (handled.contains(type)) return true;
    }
  }
  return false;
}

}  // namespace

std::string UserDataHome() { return us(dataHome()); }

std::string GetFileAssociation(const std::string& extension) {
  const QStringList types = mimeTypeNames(extension);
  // The first list in lookup order that names one of the types decides, using its first desktop
  // file that exists and has a program in its Exec line.
  for (const QString& list : mimeAppsLists()) {
    for (const QString& type : types) {
      QString defaults = readKeyFileValue(list, "Default Applications", type);
      for (const QString& desktop : defaults.split(';', Qt::SkipEmptyParts)) {
        QString path = findDesktopFile(desktop.trimmed());
        if (path.isEmpty()) continue;
        QString program = firstExecArgument(readKeyFileValue(path, "Desktop Entry", "Exec"));
        if (!program.isEmpty()) return us(program);
      }
    }
  }
  return {};
}

bool InstallDesktopEntry(const std::string& extension, const std::string& program) {
  // Exec passes the file through %f, and the program path is quoted by quotedExecArgument.
  QString entry = QString("[Desktop Entry]\nType=Application\nName=Sabrel\n"
                          "Comment=SQL workbench for ODBC data sources\n"
                          "Exec=%1 %f\nIcon=%2\nTerminal=false\nCategories=Development;Database;\n"
                          "MimeType=%3;\n")
                      .arg(quotedExecArgument(qs(program)), kDesktopIconName,
                           mimeTypeForExtension(extension));
  const QString path = dataHome() + "/applications/" + kDesktopFileName;
  // Written only when it differs, so a start that changes nothing leaves the file's time alone.
  QFile current(path);
  if (current.open(QIODevice::ReadOnly) && current.readAll() == entry.toUtf8()) return true;
  return writeTextFile(path, entry);
}

bool SetFileAssociation(const std::string& extension, const std::string& program) {
  // The MIME default is written only if the desktop file was installed.
  return InstallDesktopEntry(extension, program) &&
         setDefaultApplication(mimeTypeForExtension(extension), kDesktopFileName);
}

bool ClearFileAssociation(const std::string& extension) {
  MimeAppsList list(mimeTypeForExtension(extension));
  if (list.entry < 0) return true;
  // Only this program's desktop file is removed from the type's list; others stay, and an entry
  // left empty loses its line.
  QStringList desktops = list.lines[list.entry].section('=', 1).split(';', Qt::SkipEmptyParts);
  desktops.removeAll(kDesktopFileName);
  if (desktops.isEmpty()) list.lines.removeAt(list.entry);
  else list.lines[list.entry] = mimeTypeForExtension(extension) + "=" + desktops.join(';') + ";";
  return list.save();
}

bool IsSabrelAssociation(const std::string& registered, const std::string& program) {
  // An empty registration never counts; otherwise an exact path match, or a lower-cased text
  // containing the fixed name, counts.
  return !registered.empty() && (registered == program || qs(registered).toLower().contains("sabrel"));
}

void CheckFileAssociation(const std::string& extension, const std::string& program) {
  // The desktop file is kept current on every call, even when no association is set afterwards.
  InstallDesktopEntry(extension, program);
  // The default is set only when asking is on, no list holds a default, and no other installed
  // application claims the types.
  if (ReadSetting("AskAssoc", "Yes") != "Yes") return;
  if (!GetFileAssociation(extension).empty()) return;
  if (anotherApplicationHandles(mimeTypeNames(extension))) return;
  SetFileAssociation(extension, program);
}

void ChooseFileAssociation(const std::string& extension, const std::string& program, bool wanted) {
  // The choice is stored, so CheckFileAssociation follows it at later starts.
  WriteSetting("AskAssoc", wanted ? "Yes" : "No");
  if (wanted) {
    SetFileAssociation(extension, program);
  } else if (IsSabrelAssociation(GetFileAssociation(extension), program)) {
    ClearFileAssociation(extension);
  }
}

// ---------------------------------------------------------------- version

std::string GetVersionInfoString(const std::string& key, int* version) {
  std::string value;
  // Only these four keys are known; any other key gives empty, and version gets 0.
  if (key == "FileVersion" || key == "ProductVersion") value = SABREL_VERSION_TEXT;
  else if (key == "ProductName") value = "Sabrel";
  else if (key == "CompanyName") value = "Pellow";
  if (version) *version = value.empty() ? 0 : PackVersionNumber(value);
  return value;
}

int PackVersionNumber(const std::string& text) {
  std::uint32_t packed = 0;
  int parts = 0;
  const char* at = text.c_str();
  while (parts < 4 && *at) {
    char* end = nullptr;
    // Base 0 lets each part be decimal, hex with a 0x prefix, or octal with a leading 0.
    long number = std::strtol(at, &end, 0);
    if (end == at) break;
    // Up to four parts fill one byte each, most significant first, and a part above 255 keeps only
    // its low byte: "1.2.3" packs as 0x01020300.
    packed = (packed << 8) | (std::uint32_t(number) & 0xFF);
    ++parts;
    at = end;
    if (*at != '.' && *at != ',') break;
    ++at;
  }
  // Missing parts count as 0.
  for (; parts < 4; ++parts) packed <<= 8;
  return int(packed);
}

// ---------------------------------------------------------------- comma date-time texts

std::string DateTimeToCommaText(const QDateTime& dateTime) {
  QDate d = dateTime.date();
  QTime t = dateTime.time();
  int parts[] = {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec()};
  std::string text;
  // The text has seven fields, each followed by a comma: year, month, day, hour, minute, second
  // and millisecond.
  for (int part : parts) text += std::to_string(part) + ",";
  return text;
}

bool ParseCommaText(const std::string& text, QDateTime& dateTime, Qt::TimeSpec zone) {
  QStringList fields = qs(text).split(',');
  int values[7];
  // At least seven fields are needed; any extra field, such as the empty one after the trailing
  // comma, is ignored.
  bool ok = fields.size() >= 7;
  for (int i = 0; ok && i < 7; ++i) values[i] = fields[i].trimmed().toInt(&ok);
  if (!ok) return false;
  const QDate date(values[0], values[1], values[2]);
  const QTime time(values[3], values[4], values[5], values[6]);
  // Any out-of-range field makes the whole text fail, and dateTime is left unchanged.
  if (!date.isValid() || !time.isValid()) return false;
  dateTime = QDateTime(date, time, zone);
  return true;
}

QDateTime CommaTextToDateTime(const std::string& text) {
  QDateTime dateTime(QDate(1990, 1, 1), QTime(0, 0));
  // A blank text gives the default date with no box; a text that cannot be parsed gives it with an
  // error box.
  if (TrimText(text).empty()) return dateTime;
  if (!ParseCommaText(text, dateTime))
    ShowErrorMsg("Date conversion error. The date is set to January 1, 1990");
  return dateTime;
}

// ---------------------------------------------------------------- typed file fields

namespace {

int writeAll(int handle, const void* data, std::size_t size) {
  ssize_t written = ::write(handle, data, size);
  // A short write counts as a failure, and nothing is retried.
  return written == ssize_t(size) ? int(size) : -1;
}

int readAll(int handle, void* data, std::size_t size) {
  ssize_t got = ::read(handle, data, size);
  return got == ssize_t(size) ? int(size) : -1;
}

// Bytes between the position and the end of a regular file; unbounded for pipes and the like.
std::int64_t bytesLeft(int handle) {
  struct stat info {};
  off_t position = ::lseek(handle, 0, SEEK_CUR);
  // For a regular file with a known position, the result is the number of bytes still to read;
  // otherwise there is no limit, so the count check always passes.
  if (::fstat(handle, &info) != 0 || !S_ISREG(info.st_mode) || position < 0) return INT64_MAX;
  return std::int64_t(info.st_size) - position;
}

std::uint32_t toLittleEndian(std::int32_t value) {
  std::uint32_t v = std::uint32_t(value);
  // The bytes are laid out low first and then copied into a word, so the file layout is
  // little-endian on any host.
  unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                        static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
  std::uint32_t out;
  std::memcpy(&out, b, 4);
  return out;
}

std::int32_t fromLittleEndian(const unsigned char b[4]) {
  return std::int32_t(std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
                      std::uint32_t(b[3]) << 24);
}

// Reads a count and checks it against the file; -1 when the field cannot be trusted.
int readCount(int handle, std::int32_t& count) {
  // A negative count, or one larger than what remains of the file, is refused before anything is
  // allocated.
  if (FileReadInt(handle, count) != 4 || count < 0 || count > bytesLeft(handle)) return -1;
  return 4;
}

}  // namespace

int FileWriteInt(int handle, std::int32_t value) {
  std::uint32_t bytes = toLittleEndian(value);
  return writeAll(handle, &bytes, 4);
}

int FileReadInt(int handle, std::int32_t& value) {
  unsigned char bytes[4];
  if (readAll(handle, bytes, 4) != 4) return -1;
  value = fromLittleEndian(bytes);
  return 4;
}

int FileWriteBool(int handle, bool flag) { return FileWriteInt(handle, flag ? 1 : 0); }

int FileReadBool(int handle, bool& flag) {
  std::int32_t value = 0;
  int result = FileReadInt(handle, value);
  if (result == 4) flag = value != 0;
  return result;
}

int FileWriteString(int handle, const std::string& text) {
  int counted = FileWriteInt(handle, std::int32_t(text.size()));
  if (counted != 4) return -1;
  // An empty string is written as its zero count alone.
  if (text.empty()) return 4;
  int written = writeAll(handle, text.data(), text.size());
  // The result counts the bytes written: 4 for the count plus the text.
  return written < 0 ? -1 : 4 + written;
}

int FileReadString(int handle, std::string& text) {
  text.clear();
  std::int32_t count = 0;
  if (readCount(handle, count) != 4) return -1;
  std::string bytes(std::size_t(count), '\0');
  if (count > 0 && readAll(handle, bytes.data(), bytes.size()) < 0) return -1;
  // The text stops at the first NUL read, while the return value still counts every byte consumed.
  text = bytes.substr(0, bytes.find('\0'));
  return 4 + count;
}

int FileWriteChars(int handle, const char* buffer) {
  return FileWriteString(handle, buffer ? std::string(buffer) : std::string());
}

int FileReadChars(int handle, char* buffer, int width) {
  // The buffer is emptied first, so a failed read leaves an empty string in it.
  if (buffer && width > 0) buffer[0] = '\0';
  std::string text;
  int result = FileReadString(handle, text);
  if (result < 0 || !buffer || width <= 0) return result;
  // CutToBuffer keeps room for the terminating NUL and never ends in the middle of a UTF-8
  // character.
  std::string kept = CutToBuffer(text, std::size_t(width));
  std::memcpy(buffer, kept.data(), kept.size());
  buffer[kept.size()] = '\0';
  return result;
}
