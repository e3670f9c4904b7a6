#pragma once
// A test whose current folder is a new temporary folder with the debug log open in it (debug
// mode on), as the program runs with -g: the developer log lines a test expects land in
// Path("debug.log"). The previous folder and mode come back after the test.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <string>

class DebugLogFolder : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string Path(const std::string& name) const { return folder + "/" + name; }
  std::string DebugLog() const;

  QTemporaryDir dir;
  std::string folder;

 private:
  std::string previous_;
};
