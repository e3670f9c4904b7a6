// The bounded read of files that users name: only regular files, never more than the bound.
#include "OdbcTestEnv.h"
#include "RegularFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

// Each case pairs a path and a bound with the failure text and bytes expected back; an empty
// failure text means the read succeeded.
TEST(ReadRegularFile, ReadsARegularFileUpToTheBoundAndRefusesAnythingElse) {
  const std::string folder = testenv::newTempPath("-files");
  std::filesystem::create_directories(folder);
  const std::string exact = folder + "/exact", link = folder + "/link", fifo = folder + "/fifo";
  const std::string sparse = folder + "/sparse", zero = folder + "/zero", empty = folder + "/empty";
  std::ofstream(exact, std::ios::binary) << "0123456789";
  // The link case expects the same bytes as its target, so a link to a regular file is read
  // through, not refused.
  std::filesystem::create_symlink(exact, link);
  std::ofstream(empty, std::ios::binary).flush();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // This link leads to a device, so the case checks that the type judged is the link target's,
  // which the expected "is a device" names.
  std::filesystem::create_symlink("/dev/zero", zero);
  std::ofstream(sparse, std::ios::binary).flush();
  // Its size, 2^30 bytes, is over its case's bound of 2^20 = 1048576, the number the expected
  // message repeats.
  std::filesystem::resize_file(sparse, std::uintmax_t(1) << 30);  // 1 GiB, no disk used
  // Cases cover the exact bound, one byte under it (10 bytes against 9), a zero bound on an empty
  // file, and each refused kind.
  const struct {
    std::string path;
    std::size_t bound;
    std::string failure;
    std::string bytes;
  } cases[] = {
      {exact, 10, "", "0123456789"},
      {link, 10, "", "0123456789"},
      {empty, 0, "", ""},
      {exact, 9, "is larger than 9 bytes, more than such a file can hold", ""},
      {sparse, 1 << 20, "is larger than 1048576 bytes, more than such a file can hold", ""},
      {folder, 10, "is a folder", ""},
      {fifo, 10, "is a FIFO, not a regular file", ""},
      {zero, 10, "is a device, not a regular file", ""},
      {folder + "/missing", 10, "no such file", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Starting from "old" shows that every refused read leaves the output empty rather than
    // untouched.
    std::string bytes = "old";
    EXPECT_EQ(ReadRegularFile(c.path, c.bound, bytes), c.failure);
    EXPECT_EQ(bytes, c.bytes);
  }
}

}  // namespace
