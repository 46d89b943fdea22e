#pragma once
// Push-to-talk, mute and deafen bindings: the shared record, the three accelerator workers, the
// capture of a new binding, the handler every global input reaches, and the start of global
// input. The page's events come in through listeners(); what happens goes out as page events.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/shell/app.h"
#include "platform/shell/global_shortcut.h"
#include "src/global_input/hid_thread.h"
#include "src/global_input/raw_input.h"
#include "base/channel.h"

namespace quorin::hotkeys {

struct HotkeyFields {
  std::string ptt_binding;
  std::string mute_binding;
  std::string deafen_binding;
  std::optional<std::string> mute_accelerator;
  std::optional<std::string> deafen_accelerator;
  std::optional<std::string> ptt_accelerator;
  std::optional<std::string> pending_capture;  // "ptt", "mute" or "deafen"
  bool ptt_pressed = false;
};

struct HotkeyState {
  std::mutex mutex;
  HotkeyFields fields;
};

enum class Kind { ptt, mute, deafen };

struct Engines {
  std::shared_ptr<shell::GlobalShortcuts> shortcuts;
  std::function<void(bool pressed)> follow;  // push-to-talk following of native voice
  hid_input::SourceFactory keyboard_mouse;
  hid_input::PlatformFactory controllers;
  // How long the input handler waits for the main thread to say whether "main" has the focus.
  std::chrono::milliseconds focus_limit{2000};
};

using Handler = std::function<void(shell::App&, const shell::PageEvent&)>;

class Hotkeys {
 public:
  Hotkeys(shell::App& app, Engines engines);
  ~Hotkeys();
  Hotkeys(const Hotkeys&) = delete;
  Hotkeys& operator=(const Hotkeys&) = delete;

  // The three accelerator workers; changes queued before they start collapse to the newest.
  void start_workers();
  // Ends the workers and the listeners within the limit.
  bool stop(std::chrono::milliseconds limit);

  // The page-event listeners, by event name.
  Handler listener(std::string_view event);

  // The input handler both listeners call: capture, then matching.
  void on_input(std::string name, bool pressed);
  // The bindings query of the HID listener: "H:" bindings (push-to-talk, mute, deafen) and
  // whether a capture is pending.
  std::pair<std::vector<std::string>, bool> hid_wanted();

  HotkeyFields fields();
  std::uint8_t hid_want() const { return hid_.want(); }
  // How many accelerator changes the workers have applied.
  std::uint64_t changes_applied() const { return changes_applied_.load(); }

 private:
  struct Worker {
    Kind kind;
    channel::Sender<std::string> sender;
    std::shared_ptr<channel::Receiver<std::string>> receiver;
    std::thread thread;
  };

  void set_ptt_binding(const std::string& binding);
  void set_capture(std::optional<std::string> kind);
  void queue(Kind kind, std::string text);
  void work(Worker& worker);
  void apply_ptt_accelerator(const std::string& text);
  void apply_toggle(Kind kind, const std::string& text);
  std::optional<std::string> exchange_accelerator(const std::optional<std::string>& old, std::string_view wanted,
                                                  Kind kind, bool& failed);
  void set_ptt(bool pressed);
  // A plug-in callback that reaches this object only while it lives (the plug-in outlives it).
  shell::ShortcutHandler while_alive(std::function<void(Hotkeys&, shell::ShortcutState)> body);
  void release_accelerators();
  void enable_global_input();
  void want(const shell::PageEvent& event);
  bool main_focused();
  void send(const std::string& event, const shell::Json& payload);

  shell::App& app_;
  Engines engines_;
  std::shared_ptr<HotkeyState> state_ = std::make_shared<HotkeyState>();
  // What the plug-in's callbacks reach: cleared under its mutex at stop, so none runs into a gone object.
  struct CallbackTarget {
    std::mutex mutex;
    Hotkeys* hotkeys = nullptr;
  };
  std::shared_ptr<CallbackTarget> callback_target_ = std::make_shared<CallbackTarget>();
  std::mutex registration_;
  std::shared_ptr<std::atomic<bool>> global_input_started_ = std::make_shared<std::atomic<bool>>(false);
  std::vector<std::unique_ptr<Worker>> workers_;
  std::atomic<bool> stopping_{false};
  std::atomic<std::uint64_t> changes_applied_{0};
  hid_input::RawInputListener raw_input_;
  hid_input::HidInput hid_;
};

}  // namespace quorin::hotkeys
