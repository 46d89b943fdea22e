#pragma once
// The window labels whose browser-engine permission handler is installed.
#include <mutex>
#include <string>
#include <unordered_set>

namespace quorin {

struct MediaPermissionState {
  std::mutex mutex;
  std::unordered_set<std::string> labels;
};

}  // namespace quorin
