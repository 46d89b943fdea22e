#pragma once
// The shell on Qt WebEngine. This header is free of Qt so that start-up code can include it.
#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <string>

#include "platform/shell/spec.h"

namespace quorin::shell::qt {

class Host;

class QtShell final : public Shell {
 public:
  explicit QtShell(std::unique_ptr<Host> host);
  ~QtShell() override;

  App& app() override;
  // The setup hook, "ready", then the event loop until exit. A second start of the program has
  // handed its arguments to the running instance and returns 0 at once. SIGTERM and SIGINT ask
  // for exit(0), so the run-event handler sees the exit request as for any other quit.
  int run(RunEventHook on_run_event) override;

  // For tests of the host: the setup hook and "ready" without entering the loop, then turns of
  // the loop until `done` holds or `limit` has passed (false then).
  Status start(RunEventHook on_run_event);
  bool spin_until(const std::function<bool()>& done, std::chrono::milliseconds limit);
  bool is_second_instance() const;
  // Bytes the window's page was sent on its channels and has not fetched yet.
  std::size_t held_channel_bytes(const std::string& label) const;
  // What the window system shows, as against the window's own state: a top-level window of this
  // title is on the screen.
  static bool on_screen(const std::string& title);

 private:
  std::unique_ptr<Host> host_;
};

// Prepares the engine (flags, schemes), creates the application, takes the single-instance
// socket when that plug-in is registered, and registers the managed state. Call once per process.
std::expected<std::unique_ptr<QtShell>, std::string> build_shell(ShellSpec spec, int argc, char** argv);

}  // namespace quorin::shell::qt
