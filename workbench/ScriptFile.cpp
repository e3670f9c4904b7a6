#include "ScriptFile.h"

#include "SqlScan.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string FailureText(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return "no such file";
    case EACCES:
    case EPERM:
      return "permission denied";
    case EISDIR:
      return "is a folder";
    default:
      return std::strerror(error);
  }
}

// The whole file; false with errno set when it cannot be read.
bool ReadAllBytes(int handle, std::string& bytes) {
  struct stat info {};
  if (::fstat(handle, &info) != 0) return false;
  if (S_ISDIR(info.st_mode)) {
    errno = EISDIR;
    return false;
  }
  if (S_ISREG(info.st_mode)) bytes.reserve(std::size_t(info.st_size));
  char chunk[1 << 16];
  for (;;) {
    const ssize_t got = ::read(handle, chunk, sizeof chunk);
    if (got == 0) return true;
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.append(chunk, std::size_t(got));
  }
}

std::string Latin1ToUtf8(const std::string& bytes) {
  std::string text;
  text.reserve(bytes.size() + bytes.size() / 8);
  for (char c : bytes) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      text += c;
    } else {
      text += char(0xC0 | (byte >> 6));
      text += char(0x80 | (byte & 0x3F));
    }
  }
  return text;
}

}  // namespace

TScriptFile ReadScriptFile(const std::string& fileName) {
  TScriptFile file;
  const int handle = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (handle < 0) {
    file.Failure = FailureText(errno);
    return file;
  }
  std::string bytes;
  const bool read = ReadAllBytes(handle, bytes);
  const int error = errno;
  ::close(handle);
  if (!read) {
    file.Failure = FailureText(error);
  } else if (bytes.find('\0') != std::string::npos) {
    file.Failure = "holds NUL bytes, so it is not a text file";
  } else if (IsValidUtf8(bytes)) {
    file.Read = true;
    file.Text = std::move(bytes);
  } else {
    file.Read = true;
    file.ReadAsLatin1 = true;
    file.Text = Latin1ToUtf8(bytes);
  }
  return file;
}

std::string Latin1Notice(const std::string& fileName) {
  return "\"" + fileName + "\" is not UTF-8 and was read as Latin-1 (ISO 8859-1).";
}
