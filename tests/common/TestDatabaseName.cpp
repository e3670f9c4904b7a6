#include "TestDatabaseName.h"

#include <unistd.h>

#include <atomic>
#include <stdexcept>

namespace testenv {

std::string createServerDatabase(const std::string& prefix,
                                 const std::function<std::string(const std::string& name)>& create,
                                 const std::function<void(const std::string& name)>& drop) {
  static std::atomic<int> counter{0};
  const std::string name = prefix + "_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
  std::string refusal = create(name);
  if (!refusal.empty()) {
    // No live process has this id, so the database is no one's now; its tables would be taken for
    // this test's own.
    drop(name);
    refusal = create(name);
  }
  if (!refusal.empty()) throw std::runtime_error("Creating the test database " + name + " failed: " + refusal);
  return name;
}

}  // namespace testenv
