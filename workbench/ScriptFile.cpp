/*
 * Reads a script file in one pass through POSIX calls. It refuses folders and NUL bytes and
 * converts non-UTF-8 bytes to UTF-8 as Latin-1. Writing fills a fresh temporary file beside the
 * target, syncs it and renames it over the target. Failures come back as FileErrorText messages
 * built from the errno of the first failing call.
 */
#include "ScriptFile.h"

#include "RegularFile.h"
#include "SqlScan.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The whole file; false with errno set when it cannot be read.
bool ReadAllBytes(int handle, std::string& bytes) {
  struct stat info {};
  if (::fstat(handle, &info) != 0) return false;
  if (S_ISDIR(info.st_mode)) {
    errno = EISDIR;
    return false;
  }
  // Only a regular file's size is known in advance; pipes and devices grow the string as they are
  // read.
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
      // Every byte from 0x80 up becomes two bytes: 0xE9 gives 0xC3 0xA9.
      text += char(0xC0 | (byte >> 6));
      text += char(0x80 | (byte & 0x3F));
    }
  }
  return text;
}

bool WriteAllBytes(int handle, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // write may take fewer bytes than asked, so the loop continues from where it stopped.
    const ssize_t wrote = ::write(handle, bytes.data() + done, bytes.size() - done);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += std::size_t(wrote);
  }
  return true;
}

// The file a save replaces: a link's target, so the link itself stays.
std::string SaveTarget(const std::string& fileName) {
  char resolved[PATH_MAX];
  // When the path cannot be resolved, as for a file not yet created, it is used as given.
  return ::realpath(fileName.c_str(), resolved) ? std::string(resolved) : fileName;
}

// The permissions a new file gets: those of the file it replaces, else the usual ones.
mode_t SaveMode(const std::string& target) {
  struct stat info {};
  if (::stat(target.c_str(), &info) == 0) return info.st_mode & 07777;
  // umask can only be read by setting it, so the old mask is put back at once; with 022 a new file
  // gets 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

TScriptFile ReadScriptFile(const std::string& fileName) {
  TScriptFile file;
  const int handle = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (handle < 0) {
    file.Failure = FileErrorText(errno);
    return file;
  }
  std::string bytes;
  const bool read = ReadAllBytes(handle, bytes);
  // Saved before close, which may change errno.
  const int error = errno;
  ::close(handle);
  if (!read) {
    file.Failure = FileErrorText(error);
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

bool Utf8ToLatin1(const std::string& utf8, std::string& latin1) {
  latin1.clear();
  latin1.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(utf8[i]);
    if (byte < 0x80) {
      latin1 += char(byte);
      continue;
    }
    // U+0080 to U+00FF are the two-byte forms led by C2 and C3; anything else has no Latin-1 form.
    if ((byte != 0xC2 && byte != 0xC3) || i + 1 >= utf8.size()) return false;
    const unsigned char next = static_cast<unsigned char>(utf8[++i]);
    if ((next & 0xC0) != 0x80) return false;
    // The lead byte's low two bits followed by the next byte's low six: C3 A9 gives 0xE9.
    latin1 += char(((byte & 0x03) << 6) | (next & 0x3F));
  }
  return true;
}

std::string Latin1Notice(const std::string& fileName) {
  return "\"" + fileName + "\" is not UTF-8 and was read as Latin-1 (ISO 8859-1).";
}

std::string WriteScriptFile(const std::string& fileName, const std::string& text) {
  const std::string target = SaveTarget(fileName);
  struct stat info {};
  if (::stat(target.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return FileErrorText(EISDIR);
  // The temporary file sits beside the target, so the rename never crosses file systems.
  const std::size_t slash = target.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  // mkstemp replaces the six X's; for example /a/b.sql gives /a/.b.sql.XXXXXX.
  std::string temporary = target.substr(0, nameStart) + "." + target.substr(nameStart) + ".XXXXXX";
  const int handle = ::mkstemp(temporary.data());
  if (handle < 0) return FileErrorText(errno);
  bool ok = ::fchmod(handle, SaveMode(target)) == 0 && WriteAllBytes(handle, text) &&
            ::fsync(handle) == 0;
  int error = ok ? 0 : errno;
  // A failing close can report a lost write; only the first error is kept.
  if (::close(handle) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && ::rename(temporary.c_str(), target.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (ok) return {};
  ::unlink(temporary.c_str());
  return FileErrorText(error);
}
