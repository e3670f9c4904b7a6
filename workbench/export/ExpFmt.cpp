/*
 * Reads and writes export template files. Each file is a kind byte, then a fixed-size header for a
 * text export or a transfer, then the SQL text or texts whose byte lengths the header holds. A
 * transfer then has one record per target column: a 128-byte name buffer followed by a 16-bit
 * included flag. The setters protect passwords and fill header fields, and the getters read those
 * fields back. ToBytes lays the parts out, and WriteToFile checks the reader's limits before
 * replacing the file. ReadFromFile caps the file's size and parses it into a copy, which replaces
 * the object only when the whole parse succeeds; on failure, LastError holds the reason.
 */
#include "ExpFmt.h"

#include "Glob.h"
#include "RegularFile.h"
#include "SqlScan.h"
#include "TemplateBytes.h"
#include "TemplatePassword.h"

#include <cerrno>
#include <cstring>
#include <string_view>

namespace {

// Offsets inside the headers (the file offset less the kind byte).
namespace text {
// Text header layout: the 32-bit SQL length sits at 0, and the 256-byte output file field at 4
// ends at 260. Five 64-byte fields follow (260, 324, …, 452), then three flag bytes at 516 to 518.
constexpr std::size_t kSqlLength = 0, kOutputFile = 4, kSeparator = 260, kUser = 324,
                      kPassword = 388, kDataSource = 452, kFixedLength = 516, kTitles = 517,
                      kNullText = 518;
constexpr std::size_t kOutputFileWidth = 256, kFieldWidth = 64;
}  // namespace text
namespace transfer {
// Transfer header layout: three 32-bit counts sit at 0, 4 and 8. Six 64-byte fields run from 12 to
// 396, then the table and owner fields are 128 bytes each (396 + 128 = 524).
constexpr std::size_t kSqlLength = 0, kInsertLength = 4, kRecordCount = 8, kSourceUser = 12,
                      kSourcePassword = 76, kSourceDataSource = 140, kTargetUser = 204,
                      kTargetPassword = 268, kTargetDataSource = 332, kTable = 396, kOwner = 524;
constexpr std::size_t kFieldWidth = 64, kNameWidth = 128;
}  // namespace transfer
constexpr std::size_t kRecordNameWidth = 128;

constexpr const char* kShortReadLine =
    "Unexpected number of bytes read from the file. Inside TExpFmt::ReadFromFile";

// A transfer with the longest texts and the most columns: no valid template is larger.
constexpr std::size_t kMaxFileBytes = 1 + TExpFmt::kTransferHeaderSize + 2 * kMaxTemplateSqlBytes +
                                      kMaxResultColumns * TExpFmt::kColumnRecordSize;

// Returns an empty string on success, or a phrase that ReadFromFile appends to its "is damaged"
// message.
std::string ReadTextExport(FieldReader& reader, TExpFmt& read) {
  std::string_view piece;
  if (!reader.Take(TExpFmt::kTextHeaderSize, piece)) return "it ends inside its header.";
  std::memcpy(read.TextHeader.data(), piece.data(), TExpFmt::kTextHeaderSize);
  return TakeSqlText(reader, GetInt32(read.TextHeader.data() + text::kSqlLength), read.SourceSQL, "SELECT");
}

// The INSERT text is taken only after the SELECT text was read without damage. The column count is
// checked against both bounds before the loop, so a corrupt count never drives the record reads.
std::string ReadTransfer(FieldReader& reader, TExpFmt& read) {
  std::string_view piece;
  if (!reader.Take(TExpFmt::kTransferHeaderSize, piece)) return "it ends inside its header.";
  std::memcpy(read.TransferHeader.data(), piece.data(), TExpFmt::kTransferHeaderSize);
  const char* header = read.TransferHeader.data();
  std::string damage = TakeSqlText(reader, GetInt32(header + transfer::kSqlLength), read.SourceSQL, "SELECT");
  if (damage.empty()) damage = TakeSqlText(reader, GetInt32(header + transfer::kInsertLength), read.TargetSQL, "INSERT");
  if (!damage.empty()) return damage;
  const std::int32_t count = GetInt32(header + transfer::kRecordCount);
  if (count < 0) return "its column count is negative.";
  if (std::size_t(count) > kMaxResultColumns) return "it holds more column records than a result has columns.";
  TTargetFieldList fields;
  for (std::int32_t i = 0; i < count; ++i) {
    if (!reader.Take(TExpFmt::kColumnRecordSize, piece)) return "it ends inside its column records.";
    // A name is written back as it was read: one that is not UTF-8 would change on the way.
    const std::string name(piece.data(), strnlen(piece.data(), kRecordNameWidth - 1));
    if (!IsValidUtf8(name)) {
      return "Column record " + std::to_string(i + 1) + " of the template " + read.FileName +
             " holds a name that is not valid UTF-8.";
    }
    // The included flag follows directly after the 128-byte name buffer.
    fields.push_back({name, GetInt16(piece.data() + kRecordNameWidth)});
  }
  // Records are collected locally and stored only after every one has been read and checked.
  read.targetFields = std::move(fields);
  return {};
}

}  // namespace

TExpFmt::TExpFmt(std::string fileName, char kind) : FileName(std::move(fileName)), Kind(kind) {}

// Both protected passwords are produced before any header field is written, so a failure leaves
// the header unchanged. The SQL length is not stored here; ToBytes writes it from SourceSQL.
bool TExpFmt::SetTextExport(const std::string& user, const std::string& password,
                            const std::string& dataSource, const std::string& outputFile,
                            const std::string& separator, bool fixedLength, bool columnTitles,
                            const std::string& selectText, int nullFlag) {
  std::string storedPassword;
  if (!ProtectTemplatePassword(password, kPasswordFieldSize, storedPassword)) return false;
  using namespace text;
  PutText(TextHeader, kOutputFile, kOutputFileWidth, outputFile);
  PutText(TextHeader, kSeparator, kFieldWidth, separator);
  PutText(TextHeader, kUser, kFieldWidth, user);
  PutText(TextHeader, kPassword, kFieldWidth, storedPassword);
  PutText(TextHeader, kDataSource, kFieldWidth, dataSource);
  TextHeader[kFixedLength] = fixedLength ? 1 : 0;
  TextHeader[kTitles] = columnTitles ? 1 : 0;
  // Only 1 sets the null flag: for example, 2 or 0 both store 0.
  TextHeader[kNullText] = nullFlag == 1 ? 1 : 0;
  SourceSQL = selectText;
  return true;
}

// If either password cannot be protected, the method returns false before either header is
// touched.
bool TExpFmt::SetTransfer(const std::string& sourceUser, const std::string& sourcePassword,
                          const std::string& sourceDataSource, const std::string& targetUser,
                          const std::string& targetPassword, const std::string& targetDataSource,
                          const std::string& targetTable, const std::string& targetOwner,
                          const std::string& selectText, const std::string& insertText) {
  std::string storedSource, storedTarget;
  if (!ProtectTemplatePassword(sourcePassword, kPasswordFieldSize, storedSource) ||
      !ProtectTemplatePassword(targetPassword, kPasswordFieldSize, storedTarget))
    return false;
  using namespace transfer;
  PutText(TransferHeader, kSourceUser, kFieldWidth, sourceUser);
  PutText(TransferHeader, kSourcePassword, kFieldWidth, storedSource);
  PutText(TransferHeader, kSourceDataSource, kFieldWidth, sourceDataSource);
  PutText(TransferHeader, kTargetUser, kFieldWidth, targetUser);
  PutText(TransferHeader, kTargetPassword, kFieldWidth, storedTarget);
  PutText(TransferHeader, kTargetDataSource, kFieldWidth, targetDataSource);
  PutText(TransferHeader, kTable, kNameWidth, targetTable);
  PutText(TransferHeader, kOwner, kNameWidth, targetOwner);
  SourceSQL = selectText;
  TargetSQL = insertText;
  return true;
}

// Each name is cut to the record's name width, since ToBytes copies every name into a buffer of
// exactly that width.
void TExpFmt::SetTargetFields(TTargetFieldList list) {
  for (TTargetField& field : list) field.Name = CutToBuffer(field.Name, kRecordNameWidth);
  targetFields = std::move(list);
}

// Source fields come from the header matching the kind. Target fields, table and owner always come
// from TransferHeader, even for a text export.
TExportConnectionInfo TExpFmt::GetConnectionInfo() const {
  TExportConnectionInfo info;
  if (IsTextExport()) {
    info.SourceUser = GetText(TextHeader, text::kUser, text::kFieldWidth);
    info.SourcePassword = ReadTemplatePassword(GetText(TextHeader, text::kPassword, text::kFieldWidth));
    info.SourceDSN = GetText(TextHeader, text::kDataSource, text::kFieldWidth);
  } else {
    using namespace transfer;
    info.SourceUser = GetText(TransferHeader, kSourceUser, kFieldWidth);
    info.SourcePassword = ReadTemplatePassword(GetText(TransferHeader, kSourcePassword, kFieldWidth));
    info.SourceDSN = GetText(TransferHeader, kSourceDataSource, kFieldWidth);
  }
  using namespace transfer;
  info.TargetUser = GetText(TransferHeader, kTargetUser, kFieldWidth);
  info.TargetPassword = ReadTemplatePassword(GetText(TransferHeader, kTargetPassword, kFieldWidth));
  info.TargetDSN = GetText(TransferHeader, kTargetDataSource, kFieldWidth);
  info.TargetTable = GetTargetTable();
  info.TargetOwner = GetTargetOwner();
  info.SourceSQL = SourceSQL;
  info.TargetSQL = TargetSQL;
  return info;
}

std::string TExpFmt::GetOutputFile() const {
  return GetText(TextHeader, text::kOutputFile, text::kOutputFileWidth);
}
std::string TExpFmt::GetSeparator() const {
  return GetText(TextHeader, text::kSeparator, text::kFieldWidth);
}
// These flags are true only for a byte equal to 1; any other stored value reads as false.
bool TExpFmt::GetFixedLength() const { return TextHeader[text::kFixedLength] == 1; }
bool TExpFmt::GetColumnTitles() const { return TextHeader[text::kTitles] == 1; }
bool TExpFmt::GetNullFlag() const { return TextHeader[text::kNullText] == 1; }
std::string TExpFmt::GetTargetTable() const {
  return GetText(TransferHeader, transfer::kTable, transfer::kNameWidth);
}
std::string TExpFmt::GetTargetOwner() const {
  return GetText(TransferHeader, transfer::kOwner, transfer::kNameWidth);
}

// The length fields are written into a copy of the header from the current texts, so a length read
// from an earlier file never goes out stale. A text export writes only its header and SELECT text.
// For a transfer, the list is dereferenced, and WriteToFile checks that it exists first.
std::string TExpFmt::ToBytes() const {
  std::string out;
  if (IsTextExport()) {
    std::array<char, kTextHeaderSize> header = TextHeader;
    PutInt32(header.data() + text::kSqlLength, std::int32_t(SourceSQL.size()));
    out += '1';
    out.append(header.data(), header.size());
    out += SourceSQL;
    return out;
  }
  std::array<char, kTransferHeaderSize> header = TransferHeader;
  PutInt32(header.data() + transfer::kSqlLength, std::int32_t(SourceSQL.size()));
  PutInt32(header.data() + transfer::kInsertLength, std::int32_t(TargetSQL.size()));
  PutInt32(header.data() + transfer::kRecordCount, std::int32_t(targetFields->size()));
  out += '0';
  out.append(header.data(), header.size());
  out += SourceSQL;
  out += TargetSQL;
  for (const TTargetField& field : *targetFields) {
    // Each name is padded with NULs to 128 bytes; the reader stops at the first NUL.
    std::string name(kRecordNameWidth, '\0');
    name.replace(0, field.Name.size(), field.Name);
    out += name;
    AppendInt16(out, field.Included);
  }
  return out;
}

// The checks run in order: a file name, a column list for a transfer, the size limits, and UTF-8
// names. The file is replaced only after all of them pass.
bool TExpFmt::WriteToFile() {
  if (TrimText(FileName).empty()) return false;
  if (!IsTextExport() && !targetFields) {
    WriteDebugLog("targetFields List is NULL. Inside TExpFmt::WriteToFile function");
    return false;
  }
  // These are the same bounds the reader enforces, so a file written past them could not be read
  // back.
  if (SourceSQL.size() > kMaxTemplateSqlBytes || TargetSQL.size() > kMaxTemplateSqlBytes ||
      (targetFields && targetFields->size() > kMaxResultColumns)) {
    LastError = WriteDebugLog("The template " + FileName +
                              " was not written: a SQL text or its column list is longer than a template holds.");
    return false;
  }
  // The reader refuses such a name, so a template holding one could not be opened again.
  for (std::size_t i = 0; targetFields && i < targetFields->size(); ++i) {
    if (IsValidUtf8((*targetFields)[i].Name)) continue;
    LastError = WriteDebugLog("The template " + FileName + " was not written: the name of column " +
                              std::to_string(i + 1) + " is not valid UTF-8.");
    return false;
  }
  if (!ReplaceFile(FileName, ToBytes())) {
    // errno is saved at once, because the logging call that follows may overwrite it.
    const int error = errno;
    LastError = WriteDebugLog("Could not write the template file " + FileName + ": " +
                              std::strerror(error) + ".");
    return false;
  }
  LastError.clear();
  return true;
}

bool TExpFmt::ReadFromFile() {
  std::string bytes;
  // A blank name fails without touching the disk. Otherwise ReadRegularFile returns an empty
  // string on success or a reason, refusing files larger than kMaxFileBytes.
  const std::string failure =
      TrimText(FileName).empty() ? "no file is named" : ReadRegularFile(FileName, kMaxFileBytes, bytes);
  if (!failure.empty()) {
    LastError = "Export template file \"" + FileName + "\": " + failure + ".";
    return false;
  }
  if (ReadFromBytes(bytes)) return true;
  // ReadFromBytes has left the bare reason in LastError; here the file's name is put in front of
  // it.
  LastError = "The export template file " + FileName + " is damaged: " + LastError;
  return false;
}

bool TExpFmt::ReadFromBytes(const std::string& bytes) {
  // Parsed into a copy: a damaged file leaves the template as it was.
  TExpFmt read(FileName, Kind);
  // The current column list is carried over, so reading a text export, which has no records, keeps
  // the list as it was.
  read.targetFields = targetFields;
  FieldReader reader(bytes);
  std::string_view piece;
  // This reason stands when the input holds no kind byte at all.
  std::string damage = "it is empty.";
  if (reader.Take(1, piece)) {
    // The file's own kind byte decides which layout is parsed.
    read.Kind = piece[0];
    damage = read.IsTextExport() ? ReadTextExport(reader, read) : ReadTransfer(reader, read);
  }
  if (!damage.empty()) {
    WriteDebugLog(kShortReadLine);
    LastError = damage;
    return false;
  }
  *this = std::move(read);
  LastError.clear();
  return true;
}
