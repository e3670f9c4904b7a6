/*
 * Holds a template as its raw settings record plus the SELECT text. Each accessor reads or writes
 * its field at a fixed offset in Record, and a file's bytes are that record followed by the
 * SELECT. readFromFile reads at most one record plus the longest SELECT allowed and parses the
 * bytes with ReadFromBytes. writeToFile writes what ToBytes produces. Every failure sets
 * LastError.
 */
#include "HTMLFmt.h"

#include "Glob.h"
#include "RegularFile.h"
#include "TemplateBytes.h"
#include "TemplatePassword.h"

#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

struct FieldPlace {
  std::size_t offset;
  std::size_t width;
};

// Indexed by the Field enum, so the entries must stay in its order: eight 512-byte texts, four
// 256-byte image paths, then Prefix (32 bytes at 5120), User (64 at 5152) and DataSource (64 at
// 5280); the password's 64 bytes at 5216 fill the gap between User and DataSource.
constexpr FieldPlace kFields[] = {
    {0, 512},    {512, 512},  {1024, 512}, {1536, 512}, {2048, 512},
    {2560, 512}, {3072, 512}, {3584, 512}, {4096, 256}, {4352, 256},
    {4608, 256}, {4864, 256}, {5120, 32},  {5152, 64},  {5280, 64}};
constexpr FieldPlace kPassword{5216, THTMLFmt::kPasswordFieldSize};
// Two 4-byte integers close the record: rows per page at 5344 and the SELECT's byte length at
// 5348, so 5352 bytes in all.
constexpr std::size_t kRowsPerPage = 5344, kSelectLength = 5348;

constexpr const char* kMissingLine =
    "Either the HTML template file name is empty or the file does not exist. Cannot read";
constexpr const char* kShortReadLine =
    "Unexpected number of bytes read from the file. Inside THTMLFmt::readFromFile";

FieldPlace Place(THTMLFmt::Field field) { return kFields[int(field)]; }

}  // namespace

THTMLFmt::THTMLFmt() = default;

std::string THTMLFmt::Get(Field field) const {
  return GetText(Record, Place(field).offset, Place(field).width);
}

void THTMLFmt::Set(Field field, const std::string& value) {
  PutText(Record, Place(field).offset, Place(field).width, value);
}

std::string THTMLFmt::GetPassword() const {
  return ReadTemplatePassword(GetText(Record, kPassword.offset, kPassword.width));
}

bool THTMLFmt::SetPassword(const std::string& password) {
  std::string stored;
  if (!ProtectTemplatePassword(password, kPassword.width, stored)) return false;
  PutText(Record, kPassword.offset, kPassword.width, stored);
  return true;
}

std::int32_t THTMLFmt::GetRowsPerPage() const { return GetInt32(Record.data() + kRowsPerPage); }

void THTMLFmt::SetRowsPerPage(std::int32_t rows) { PutInt32(Record.data() + kRowsPerPage, rows); }

std::string THTMLFmt::ToBytes() const {
  std::array<char, kRecordSize> record = Record;
  // The length is stamped on a copy, so Record keeps whatever length it was read with; only the
  // bytes produced here carry the current SELECT's size.
  PutInt32(record.data() + kSelectLength, std::int32_t(SelectText.size()));
  std::string out(record.data(), record.size());
  out += SelectText;
  return out;
}

bool THTMLFmt::writeToFile() {
  LastError.clear();
  if (FileName.empty()) {
    LastError = WriteDebugLog("File name for HTML Export template is empty. Cannot save.");
    return false;
  }
  // readFromFile reads at most a record plus kMaxTemplateSqlBytes, so a longer SELECT would make a
  // file that could not be read back.
  if (SelectText.size() > kMaxTemplateSqlBytes) {
    LastError = WriteDebugLog("The HTML template file " + FileName + " was not written: its SELECT text is longer than " +
                              std::to_string(kMaxTemplateSqlBytes) + " bytes.");
    return false;
  }
  if (!ReplaceFile(FileName, ToBytes())) {
    LastError = WriteDebugLog("Could not write the HTML template file " + FileName + ".");
    return false;
  }
  return true;
}

bool THTMLFmt::readFromFile() {
  LastError.clear();
  std::error_code error;
  std::string bytes;
  if (TrimText(FileName).empty() || !std::filesystem::exists(FileName, error)) {
    LastError = WriteDebugLog(kMissingLine);
    return false;
  }
  const std::string failure = ReadRegularFile(FileName, kRecordSize + kMaxTemplateSqlBytes, bytes);
  if (!failure.empty()) {
    LastError = WriteDebugLog("HTML template file \"" + FileName + "\": " + failure + ".");
    return false;
  }
  if (ReadFromBytes(bytes)) return true;
  WriteDebugLog(kShortReadLine);
  // LastError already holds the reason from ReadFromBytes, and the file name goes in front, e.g.
  // "The HTML template file t.het is damaged: it ends inside its settings record."
  LastError = "The HTML template file " + FileName + " is damaged: " + LastError;
  return false;
}

bool THTMLFmt::ReadFromBytes(std::string_view bytes) {
  LastError.clear();
  FieldReader reader(bytes);
  std::string_view record;
  if (!reader.Take(kRecordSize, record)) {
    LastError = "it ends inside its settings record.";
    return false;
  }
  std::string select;
  LastError = TakeSqlText(reader, GetInt32(record.data() + kSelectLength), select, "SELECT");
  if (!LastError.empty()) return false;
  // Nothing is copied before this point, so a failed Take or TakeSqlText returns with Record and
  // SelectText untouched.
  std::memcpy(Record.data(), record.data(), kRecordSize);
  SelectText = std::move(select);
  return true;
}
