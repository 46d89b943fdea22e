#pragma once
// A fresh per-test home: XDG data and config folders under a temporary folder, so that session
// files and the secure store's key never touch the real user's.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace quorin::testing {

class ScratchHome {
 public:
  ScratchHome() {
    static int counter = 0;
    root_ = std::filesystem::temp_directory_path() /
            ("quorin-home-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
  }
  ScratchHome(const ScratchHome&) = delete;
  ScratchHome& operator=(const ScratchHome&) = delete;
  ~ScratchHome() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path root_;
};

}  // namespace quorin::testing
