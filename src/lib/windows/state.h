#pragma once
// Start-up and sign-in state shared by the setup hook, the page listeners and the login flow.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace quorin {

// Whether the page in front has said its interface is ready, and the arming count of the
// page-ready watchdog (a later arming makes an earlier watchdog do nothing).
struct Boot {
  std::atomic<std::uint64_t> generation{0};
  std::atomic<bool> ready{false};
};

struct LoginState {
  struct Fields {
    std::string trip;    // 64 lower-case hex digits while a login is in progress, else empty
    std::string origin;  // ASCII serialisation of the login page's origin
    bool finished = false;
    bool shown = false;
    bool ui_ready = false;
  };
  std::mutex mutex;
  Fields fields;
  // The opening that the existing window "login" belongs to: its trip (its page loads count only
  // for that login) and its login address (its navigation filter). Apart from `fields`, because
  // clearing the login does not change which window exists; empty while there is none.
  std::string window_trip;
  std::string window_address;
};

// Set by a completed login; taken when the login window is destroyed.
struct LoginReload {
  std::atomic<bool> pending{false};
};

}  // namespace quorin
