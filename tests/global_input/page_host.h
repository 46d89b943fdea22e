#pragma once
// A headless shell with the main window's page: what the page sends, what it received, and a wait
// that serves the main thread until enough has come.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/shell/headless/headless_shell.h"

namespace quorin::hotkeys {

struct PageHost {
  shell::headless::HeadlessShell host{shell::ShellSpec{}};

  void page(const std::string& event, const shell::Json& payload = nullptr) {
    host.emit_from_page("main", event, payload);
  }

  std::vector<std::string> received(const std::string& event) {
    host.run_pending();
    std::vector<std::string> payloads;
    for (const auto& e : host.window("main")->received) {
      if (e.name == event) payloads.push_back(e.payload);
    }
    return payloads;
  }

  // Serves the main thread until `count` payloads of `event` arrived (or ten seconds passed).
  std::vector<std::string> wait_for(const std::string& event, std::size_t count) {
    for (int i = 0; i < 2000 && received(event).size() < count; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return received(event);
  }
};

}  // namespace quorin::hotkeys
