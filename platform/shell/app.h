#pragma once
// What the program sees of the running shell: its windows, tray and notifications (each a face of
// its own, which both hosts implement), and the events, main-thread queue and state every part
// shares. Emit, post, exit and state are safe from any thread.
#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/shell/app_link.h"
#include "platform/shell/notifications.h"
#include "platform/shell/state_registry.h"
#include "platform/shell/tray.h"
#include "platform/shell/types.h"
#include "platform/shell/windows.h"

namespace quorin::shell {

using ListenerId = std::uint64_t;
using TimerId = std::uint64_t;
using EventListener = std::function<void(const PageEvent&)>;

class App : public Windows, public Tray, public Notifications {
 public:
  ~App() override = default;

  virtual StateRegistry& state() = 0;

  // Events. Listeners run on the main thread.
  virtual Status emit(const std::string& event, const Json& payload) = 0;
  virtual Status emit_to(std::string_view label, const std::string& event, const Json& payload) = 0;
  virtual ListenerId listen(const std::string& event, EventListener listener) = 0;
  virtual void unlisten(ListenerId id) = 0;

  // Runs on the main thread, in order of posting.
  virtual void post(std::function<void()> task) = 0;
  // A timer on the main thread, after `delay` once or every `delay`; the callback runs in the loop.
  virtual std::expected<TimerId, std::string> start_timer(std::chrono::milliseconds delay, bool repeating,
                                                          std::function<void()> callback) = 0;
  // False when no such timer runs.
  virtual bool kill_timer(TimerId id) = 0;
  // Asks the loop to end; the run-event handler sees exit_requested first.
  virtual void exit(int code) = 0;
  virtual void restart() = 0;

  // Hands an address to the system's default handler.
  virtual Status open_external(const std::string& url) = 0;

  // The shell's asset resolver: the decompressed bytes of an embedded file, or none.
  virtual std::optional<Bytes> asset(const std::string& path) const = 0;

  // For a thread that may outlive the shell.
  std::shared_ptr<AppLink> link() const { return link_; }

 protected:
  // A host calls it first when it goes.
  void cut_link() { link_->cut(); }

 private:
  std::shared_ptr<AppLink> link_ = std::make_shared<AppLink>(*this);
};

}  // namespace quorin::shell
