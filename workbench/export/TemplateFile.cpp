/*
 * Reads a file whole, or replaces it whole: the new content goes to an mkstemp file beside the
 * target, is synced, closed and renamed over it. ReplaceFile sends a byte string through
 * ReplaceFileWith; any failure unlinks the temporary file and leaves the old file as it was.
 */
#include "TemplateFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

bool ReadWholeFile(const std::string& fileName, std::string& bytes) {
  std::ifstream file(fileName, std::ios::binary);
  if (!file) return false;
  bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return !file.bad();
}

bool ReplaceFileWith(const std::string& fileName, const std::function<bool(int fd)>& write) {
  std::string temporary = fileName + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return false;
  const bool ok = write(fd) && ::fsync(fd) == 0;
  if (::close(fd) != 0 || !ok || ::rename(temporary.c_str(), fileName.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

bool ReplaceFile(const std::string& fileName, const std::string& bytes) {
  return ReplaceFileWith(fileName, [&bytes](int fd) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
      // A zero-byte write counts as failure, so the loop cannot spin forever.
      if (written <= 0) return false;
      done += std::size_t(written);
    }
    return true;
  });
}
