#pragma once
// The transfer log of a template run: "<name>.err" beside the template, appended to by every run,
// one "<date time>; <text>" line (CR LF) per entry. Never given a password.
#include <string>

// The template's file name less its extension (from the last "." of the file part on), plus ".err".
std::string TransferLogName(const std::string& templateFile);

class TTransferLog {
 public:
  TTransferLog() = default;
  ~TTransferLog();
  TTransferLog(const TTransferLog&) = delete;
  TTransferLog& operator=(const TTransferLog&) = delete;

  // Opens (creating when missing) for appending; false when it could not.
  bool Open(const std::string& fileName);
  void Close();
  // Appends one line when open; a failed write goes to the debug log and the run goes on.
  void Write(const std::string& text);

 private:
  int fd_ = -1;
};
