#pragma once
// Ends a libcurl transfer in flight when the program shuts down: libcurl asks about once a
// second, also while it waits for a connection or an answer, and a "yes" ends the transfer with
// CURLE_ABORTED_BY_CALLBACK.
#include <functional>
#include <utility>

inline constexpr const char* kStoppedText = "stopped for shutdown while the request was in flight";

class CurlStop {
 public:
  CurlStop() = default;
  explicit CurlStop(std::function<bool()> requested) : requested(std::move(requested)) {}

  // Makes the easy handle `curl` ask; nothing when no stop was given.
  void Watch(void* curl) const;
  bool Requested() const { return requested && requested(); }

 private:
  std::function<bool()> requested;
};
