// A fresh current folder for each test (temp_dir.h).
#include "tests/support/temp_dir.h"

#include <atomic>
#include <chrono>
#include <string>

// Switches the whole process into a uniquely named folder; the destructor returns to the previous
// one before deleting it.
ScopedTempDir::ScopedTempDir() : previous_(std::filesystem::current_path()) {
  static std::atomic<int> counter{0};
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  path_ = std::filesystem::temp_directory_path() /
          ("quenla-test-" + std::to_string(stamp) + "-" + std::to_string(counter++));
  std::filesystem::create_directories(path_);
  std::filesystem::current_path(path_);
}

ScopedTempDir::~ScopedTempDir() {
  // With an error code, a failed cleanup step does not throw filesystem_error from the destructor.
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
  std::filesystem::remove_all(path_, ignored);
}
