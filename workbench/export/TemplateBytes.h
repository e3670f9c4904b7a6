#pragma once
// The byte-level pieces of the workbench's binary template files (".sxt", ".het"): fixed-width
// NUL-terminated text fields, little-endian integers, a reader that refuses every read past the
// end, and the whole-file read and replace that the template readers and writers share.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// The longest SQL text a template holds, far beyond any real statement: with it, a template file
// has a largest valid size, and a larger file is refused before it is read.
constexpr std::size_t kMaxTemplateSqlBytes = std::size_t(16) << 20;
// The most columns a result can have (ODBC counts them in a SQLSMALLINT).
constexpr std::size_t kMaxResultColumns = 32767;

// Stores `value` cut to width - 1 bytes (never inside a UTF-8 sequence) and zeros behind it.
void PutTextField(char* field, std::size_t width, const std::string& value);
// The text of a field: up to its terminator, at most width - 1 bytes.
std::string GetTextField(const char* field, std::size_t width);

// The same on a field at `offset` of a fixed-size record.
template <std::size_t N>
void PutText(std::array<char, N>& record, std::size_t offset, std::size_t width,
             const std::string& value) {
  PutTextField(record.data() + offset, width, value);
}
template <std::size_t N>
std::string GetText(const std::array<char, N>& record, std::size_t offset, std::size_t width) {
  return GetTextField(record.data() + offset, width);
}

void PutInt32(char* at, std::int32_t value);
std::int32_t GetInt32(const char* at);
void AppendInt16(std::string& out, std::int16_t value);
std::int16_t GetInt16(const char* at);

// Reads a file's fields in order; every read that runs past the end fails.
class FieldReader {
 public:
  explicit FieldReader(std::string_view bytes) : bytes_(bytes) {}
  bool Take(std::size_t count, std::string_view& out);
  // A stored length: negative ones are damage as well.
  bool TakeText(std::int32_t length, std::string& out);

 private:
  std::string_view bytes_;
  std::size_t position_ = 0;
};

// One stored SQL text of `length` bytes (at most kMaxTemplateSqlBytes); empty when read, else
// what is wrong, as "its SELECT length is negative." for `name` "SELECT".
std::string TakeSqlText(FieldReader& reader, std::int32_t length, std::string& sql, const char* name);

bool ReadWholeFile(const std::string& fileName, std::string& bytes);

// Who may read a replaced file: templates hold passwords, published pages are for everyone (the
// usual mode for new files, 0666 less the umask).
enum class FileAccess { OwnerOnly, Public };

// A file written in pieces under a temporary name and renamed into place at the end,
// so a failed write never damages an old file of that name and a shorter file leaves no old tail
// behind. Dropped without Commit, the temporary file goes away.
class TFileReplacement {
 public:
  // The temporary file is `nearPath` with a random suffix, in the same folder.
  TFileReplacement(const std::string& nearPath, FileAccess access);
  ~TFileReplacement();
  TFileReplacement(const TFileReplacement&) = delete;
  TFileReplacement& operator=(const TFileReplacement&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  void Write(std::string_view bytes);
  // Lets `write` fill the file through its descriptor, after what Write queued; false on any
  // failure.
  bool WriteThrough(const std::function<bool(int fd)>& write);
  // Writes what is left and closes the file, still under its temporary name; `sync` first makes
  // it durable.
  bool Finish(bool sync);
  // Finishes the file and renames it to `fileName`.
  bool Commit(const std::string& fileName, bool sync);
  // The system's reason for the first step that failed ("No space left on device").
  std::string Failure() const;

 private:
  bool Flush();
  void WriteOut(std::string_view bytes);
  bool Fail();
  void Discard();

  std::string temporary_;  // empty once renamed or never made
  std::string pending_;
  int fd_ = -1;
  bool failed_ = false;
  int error_ = 0;
};

// `bytes` as the whole new content of `fileName`, durable before it replaces the old file.
bool ReplaceFile(const std::string& fileName, const std::string& bytes,
                 FileAccess access = FileAccess::OwnerOnly);
// The same for content that `write` puts through the new file's descriptor (owner only).
bool ReplaceFileWith(const std::string& fileName, const std::function<bool(int fd)>& write);
