/*
 * Moves the process into the fixture's temporary folder before opening the debug log, so the log
 * is created there, and after closing the log moves back to the previous folder.
 */
#include "DebugLogFolder.h"

#include "Glob.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

void DebugLogFolder::SetUp() {
  ASSERT_TRUE(dir.isValid());
  folder = dir.path().toStdString();
  previous_ = std::filesystem::current_path().string();
  ASSERT_EQ(::chdir(folder.c_str()), 0);
  DebugMode = true;
  ASSERT_TRUE(OpenDebugLog());
}

void DebugLogFolder::TearDown() {
  CloseDebugLog();
  DebugMode = false;
  // previous_ stays empty when SetUp stopped at its first assertion, so there is no folder to
  // return to.
  if (!previous_.empty()) {
    EXPECT_EQ(::chdir(previous_.c_str()), 0);
  }
}

std::string DebugLogFolder::DebugLog() const {
  std::ifstream in(Path("debug.log"), std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}
