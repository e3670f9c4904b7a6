/*
 * Names a template's transfer log and appends timestamped lines to it through a raw descriptor;
 * Open closes any earlier file first, and Write does nothing until an Open succeeded.
 */
#include "TransferLog.h"

#include "Glob.h"

#include <fcntl.h>
#include <unistd.h>

std::string TransferLogName(const std::string& templateFile) {
  const std::size_t fileStart = templateFile.find_last_of("/\\");
  // A dot before the last separator belongs to a folder: "dir.v/tpl" gives "dir.v/tpl.err".
  const std::size_t dot = templateFile.rfind('.');
  const bool hasExtension =
      dot != std::string::npos && (fileStart == std::string::npos || dot > fileStart);
  return (hasExtension ? templateFile.substr(0, dot) : templateFile) + ".err";
}

TTransferLog::~TTransferLog() { Close(); }

bool TTransferLog::Open(const std::string& fileName) {
  Close();
  fd_ = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  return fd_ >= 0;
}

void TTransferLog::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void TTransferLog::Write(const std::string& text) {
  if (fd_ < 0) return;
  const std::string line = TimestampedLogLine(text);
  if (::write(fd_, line.data(), line.size()) != ssize_t(line.size()))
    WriteDebugLog("Error writing error log for the export.");
}
