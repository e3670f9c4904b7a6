#pragma once
// Records the progress messages a run sends to its owner window, as "wParam:text".
#include "Host.h"

#include <cstdint>
#include <string>
#include <vector>

namespace exporttest {

class ProgressWindow final : public MessageReceiver {
 public:
  std::intptr_t HandleMessage(int message, std::intptr_t wParam, std::intptr_t lParam) override {
    if (message == WM_TASK_PROGRESS)
      texts.push_back(std::to_string(wParam) + ":" + reinterpret_cast<const char*>(lParam));
    return 0;
  }
  std::vector<std::string> texts;
};

}  // namespace exporttest
