#pragma once
// Records the progress messages a run sends to its owner window, as "wParam:text", and the
// transfer log as it stands when the success message arrives (the box that waits for the user).
#include "Host.h"

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace exporttest {

class ProgressWindow final : public MessageReceiver {
 public:
  std::intptr_t HandleMessage(int message, std::intptr_t wParam, std::intptr_t lParam) override {
    if (message != WM_TASK_PROGRESS) return 0;
    texts.push_back(std::to_string(wParam) + ":" + reinterpret_cast<const char*>(lParam));
    if (wParam == 2 && !logFile.empty()) {
      std::ostringstream text;
      text << std::ifstream(logFile, std::ios::binary).rdbuf();
      logAtSuccess = text.str();
    }
    return 0;
  }
  std::vector<std::string> texts;
  std::string logFile;       // read when the success message arrives, into logAtSuccess
  std::string logAtSuccess;
};

}  // namespace exporttest
