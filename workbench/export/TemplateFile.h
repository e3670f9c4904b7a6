#pragma once
// Whole-file reads and safe replacement of template files: a new file is written beside the old
// one (mode 0600, templates hold passwords) and renamed over it, so a failed write never damages
// the old file and a shorter one leaves no old tail behind.
#include <functional>
#include <string>

bool ReadWholeFile(const std::string& fileName, std::string& bytes);
// `write` fills the new file through its descriptor and returns false on any failure.
bool ReplaceFileWith(const std::string& fileName, const std::function<bool(int fd)>& write);
bool ReplaceFile(const std::string& fileName, const std::string& bytes);
