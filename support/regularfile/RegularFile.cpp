/*
 * Puts errno values and file kinds into short words and reads a whole regular file within a byte
 * bound. The file is checked by name with stat, opened without blocking, checked again on the
 * handle, then read in chunks until end of file or one byte past the bound. Each refusal comes
 * back as text and leaves the output empty.
 */
#include "RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

// Empty for a regular file, else what it is instead.
std::string NotRegularText(mode_t mode) {
  if (S_ISREG(mode)) return {};
  // A folder gets the same words that an EISDIR error from open gets.
  if (S_ISDIR(mode)) return FileErrorText(EISDIR);
  if (S_ISFIFO(mode)) return "is a FIFO, not a regular file";
  if (S_ISSOCK(mode)) return "is a socket, not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a regular file";
  return "is not a regular file";
}

std::string TooLargeText(std::size_t maxBytes) {
  return "is larger than " + std::to_string(maxBytes) + " bytes, more than such a file can hold";
}

// Repeats the kind and size checks on the opened handle, because the name may lead elsewhere than
// it did at stat; `size` is set only for a regular file.
std::string CheckOpened(int handle, std::size_t maxBytes, std::size_t& size) {
  struct stat info {};
  if (::fstat(handle, &info) != 0) return FileErrorText(errno);
  const std::string notRegular = NotRegularText(info.st_mode);
  if (!notRegular.empty()) return notRegular;
  size = std::size_t(info.st_size);
  return size > maxBytes ? TooLargeText(maxBytes) : std::string();
}

std::string ReadAtMost(int handle, std::size_t maxBytes, std::string& bytes) {
  char chunk[1 << 16];
  for (;;) {
    // Asks for at most one byte past the bound so that growth is noticed: with maxBytes 10 and a
    // file grown to 12 bytes, reading stops at 11 bytes and reports the file as too large. The
    // loop enters with bytes.size() at most maxBytes, so room is at least 1.
    const std::size_t room = maxBytes + 1 - bytes.size();
    const ssize_t got = ::read(handle, chunk, std::min(sizeof chunk, room));
    if (got == 0) return {};
    if (got < 0) {
      // A read cut short by a signal is retried.
      if (errno == EINTR) continue;
      return FileErrorText(errno);
    }
    bytes.append(chunk, std::size_t(got));
    if (bytes.size() > maxBytes) return TooLargeText(maxBytes);
  }
}

}  // namespace

std::string AbsolutePath(const std::string& path) {
  if (path.empty()) return path;
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  // If absolute() fails the path comes back as given; lexically_normal resolves "." and ".."
  // without looking at the disk, so links stay in the path.
  return error ? path : absolute.lexically_normal().string();
}

std::string FileErrorText(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return "no such file";
    case EACCES:
    case EPERM:
      return "permission denied";
    case EISDIR:
      return "is a folder";
    case ENOSPC:
      return "the disk is full";
    case EROFS:
      return "the file system is read-only";
    default:
      return std::strerror(error);
  }
}

std::string ReadRegularFile(const std::string& fileName, std::size_t maxBytes, std::string& bytes) {
  bytes.clear();
  // Looked at before opening: opening a FIFO waits for a writer, opening a device may act.
  struct stat info {};
  if (::stat(fileName.c_str(), &info) != 0) return FileErrorText(errno);
  std::string failure = NotRegularText(info.st_mode);
  if (!failure.empty()) return failure;
  if (std::size_t(info.st_size) > maxBytes) return TooLargeText(maxBytes);
  // Non-blocking and checked again, in case the name was replaced since.
  const int handle = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (handle < 0) return FileErrorText(errno);
  std::size_t size = 0;
  failure = CheckOpened(handle, maxBytes, size);
  if (failure.empty()) {
    bytes.reserve(size);
    failure = ReadAtMost(handle, maxBytes, bytes);
  }
  ::close(handle);
  if (!failure.empty()) bytes.clear();
  return failure;
}
