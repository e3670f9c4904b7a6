/*
 * Supports binary template files and replacing files on disk. The field helpers write and read
 * fixed-width, NUL-padded text and little-endian 16- and 32-bit integers whatever the host's byte
 * order, and FieldReader hands out bounded slices of a byte string. TFileReplacement writes into a
 * temporary file created beside the target and buffers small writes. On Commit it flushes,
 * optionally fsyncs, closes and renames the temporary over the target. Any failure keeps the first
 * errno and leaves the target untouched, and Discard or the destructor removes the temporary.
 */
#include "TemplateBytes.h"

#include "Glob.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

// Zero-fills the whole field first, so the bytes after the text are NULs, where GetTextField
// stops.
void PutTextField(char* field, std::size_t width, const std::string& value) {
  const std::string cut = CutToBuffer(value, width);
  std::memset(field, 0, width);
  std::memcpy(field, cut.data(), cut.size());
}

std::string GetTextField(const char* field, std::size_t width) {
  // Reads at most width - 1 bytes, so a field with no NUL still gives a bounded text.
  return DropIncompleteTail(std::string(field, strnlen(field, width - 1)));
}

// Stores the least significant byte first, so 0x01020304 becomes 04 03 02 01. Going through uint32
// keeps the shifts defined for negative values.
void PutInt32(char* at, std::int32_t value) {
  const auto bits = std::uint32_t(value);
  for (int i = 0; i < 4; ++i) at[i] = char((bits >> (8 * i)) & 0xFF);
}

std::int32_t GetInt32(const char* at) {
  std::uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) bits |= std::uint32_t(std::uint8_t(at[i])) << (8 * i);
  return std::int32_t(bits);
}

void AppendInt16(std::string& out, std::int16_t value) {
  const auto bits = std::uint16_t(value);
  out += char(bits & 0xFF);
  out += char(bits >> 8);
}

std::int16_t GetInt16(const char* at) {
  return std::int16_t(std::uint16_t(std::uint8_t(at[0])) | std::uint16_t(std::uint8_t(at[1])) << 8);
}

// Compares against the bytes left instead of adding to position_, so nothing can overflow. On
// failure neither `out` nor the position changes.
bool FieldReader::Take(std::size_t count, std::string_view& out) {
  if (count > bytes_.size() - position_) return false;
  out = bytes_.substr(position_, count);
  position_ += count;
  return true;
}

bool FieldReader::TakeText(std::int32_t length, std::string& out) {
  std::string_view piece;
  // A negative length is refused before casting it to size_t would turn it into a huge count.
  if (length < 0 || !Take(std::size_t(length), piece)) return false;
  out.assign(piece);
  return true;
}

// Returns why the SQL text cannot be read, worded about `name`, or an empty string once the text
// is in `sql`. The size cap is checked before any byte is taken.
std::string TakeSqlText(FieldReader& reader, std::int32_t length, std::string& sql, const char* name) {
  const std::string its = std::string("its ") + name;
  if (length < 0) return its + " length is negative.";
  if (std::size_t(length) > kMaxTemplateSqlBytes)
    return its + " text is longer than " + std::to_string(kMaxTemplateSqlBytes) + " bytes.";
  if (!reader.TakeText(length, sql)) return "it ends inside " + its + " text.";
  return {};
}

bool ReadWholeFile(const std::string& fileName, std::string& bytes) {
  std::ifstream file(fileName, std::ios::binary);
  if (!file) return false;
  bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  // Reading to the end sets eof and fail, so only bad marks a real read error.
  return !file.bad();
}

TFileReplacement::TFileReplacement(const std::string& nearPath, FileAccess access)
    : temporary_(nearPath + ".XXXXXX") {
  fd_ = ::mkstemp(temporary_.data());
  if (fd_ < 0) {
    Fail();
    temporary_.clear();
    return;
  }
  // mkstemp creates the file readable by its owner only. Otherwise the file gets the mode a plain
  // new file would, 0666 less the umask; the umask can only be read by setting it, so it is
  // restored at once (umask 022 gives 0644).
  if (access == FileAccess::OwnerOnly) return;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  if (::fchmod(fd_, 0666 & ~mask) != 0) Fail();
}

TFileReplacement::~TFileReplacement() { Discard(); }

// Keeps the first errno and returns false, so the call can end an expression such as Commit's
// rename test.
bool TFileReplacement::Fail() {
  if (!failed_) error_ = errno;
  failed_ = true;
  return false;
}

void TFileReplacement::Write(std::string_view bytes) {
  constexpr std::size_t kChunk = 1 << 16;
  // Pieces collect until they would reach 64 KiB: with 60000 bytes pending, a 10000-byte piece is
  // appended and all 70000 bytes are written.
  if (pending_.size() + bytes.size() < kChunk) {
    pending_ += bytes;
    return;
  }
  // A caller's large piece goes out as it is: copying it would only grow a buffer that every
  // file makes anew.
  if (bytes.size() >= kChunk) {
    // Pending bytes go out first, so the file keeps its order.
    Flush();
    WriteOut(bytes);
    return;
  }
  pending_ += bytes;
  Flush();
}

bool TFileReplacement::Flush() {
  WriteOut(pending_);
  pending_.clear();
  return !failed_;
}

void TFileReplacement::WriteOut(std::string_view bytes) {
  std::size_t done = 0;
  while (!failed_ && done < bytes.size()) {
    const ssize_t written = ::write(fd_, bytes.data() + done, bytes.size() - done);
    // An interrupted write is retried, and a write of zero bytes is taken as a full disk so the
    // loop cannot spin.
    if (written < 0 && errno == EINTR) continue;
    if (written == 0) errno = ENOSPC;
    if (written <= 0) Fail();
    else done += std::size_t(written);
  }
}

bool TFileReplacement::WriteThrough(const std::function<bool(int fd)>& write) {
  // The buffer is written before the callback runs, so its bytes come before the callback's on the
  // descriptor. fd_ is -1 when mkstemp failed.
  if (fd_ < 0 || !Flush()) return false;
  if (!write(fd_)) Fail();
  return !failed_;
}

bool TFileReplacement::Finish(bool sync) {
  // Already closed: returns false after a failed mkstemp, which left no temporary name, and
  // otherwise the result of the earlier finish.
  if (fd_ < 0) return !failed_ && !temporary_.empty();
  const bool flushed = Flush();
  // A finished file may wait long for its rename, among many others: it keeps no buffer.
  std::string().swap(pending_);
  if (flushed && sync && ::fsync(fd_) != 0) Fail();
  // The file is closed even after a failure, and a close error counts as a failure too.
  if (::close(fd_) != 0) Fail();
  fd_ = -1;
  return !failed_;
}

bool TFileReplacement::Commit(const std::string& fileName, bool sync) {
  // The rename runs only after a clean finish. On success the name is cleared, so Discard unlinks
  // nothing.
  const bool ok = Finish(sync) && (::rename(temporary_.c_str(), fileName.c_str()) == 0 || Fail());
  if (ok) temporary_.clear();
  Discard();
  errno = error_;  // the cause, for the caller's message
  return ok;
}

std::string TFileReplacement::Failure() const { return std::strerror(error_); }

// Removes the temporary while it still has a name, so a replacement that is never committed leaves
// no file behind.
void TFileReplacement::Discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

// A failed mkstemp shows up at Commit, whose Finish then returns false.
bool ReplaceFile(const std::string& fileName, const std::string& bytes, FileAccess access) {
  TFileReplacement file(fileName, access);
  file.Write(bytes);
  return file.Commit(fileName, true);
}

// Always owner-only. The callback writes through the descriptor, after any buffered bytes.
bool ReplaceFileWith(const std::string& fileName, const std::function<bool(int fd)>& write) {
  TFileReplacement file(fileName, FileAccess::OwnerOnly);
  return file.WriteThrough(write) && file.Commit(fileName, true);
}
