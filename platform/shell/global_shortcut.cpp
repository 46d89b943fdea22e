#include "platform/shell/global_shortcut.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cctype>
#include <chrono>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/shell/x11_errors.h"

namespace quorin::shell {

namespace {

using Outcome = std::expected<void, std::string>;

constexpr auto request_limit = std::chrono::seconds(2);

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

struct NamedKey {
  std::string_view name;
  std::string_view keysym;
};

constexpr std::array<NamedKey, 40> named_keys{{
    {"space", "space"},
    {"enter", "Return"},
    {"return", "Return"},
    {"tab", "Tab"},
    {"escape", "Escape"},
    {"esc", "Escape"},
    {"backspace", "BackSpace"},
    {"delete", "Delete"},
    {"insert", "Insert"},
    {"home", "Home"},
    {"end", "End"},
    {"pageup", "Prior"},
    {"pagedown", "Next"},
    {"arrowup", "Up"},
    {"up", "Up"},
    {"arrowdown", "Down"},
    {"down", "Down"},
    {"arrowleft", "Left"},
    {"left", "Left"},
    {"arrowright", "Right"},
    {"right", "Right"},
    {"minus", "minus"},
    {"equal", "equal"},
    {"comma", "comma"},
    {"period", "period"},
    {"slash", "slash"},
    {"backslash", "backslash"},
    {"semicolon", "semicolon"},
    {"quote", "apostrophe"},
    {"backquote", "grave"},
    {"bracketleft", "bracketleft"},
    {"bracketright", "bracketright"},
    {"capslock", "Caps_Lock"},
    {"numlock", "Num_Lock"},
    {"scrolllock", "Scroll_Lock"},
    {"printscreen", "Print"},
    {"pause", "Pause"},
    {"numpadadd", "KP_Add"},
    {"numpadsubtract", "KP_Subtract"},
    {"numpadenter", "KP_Enter"},
}};

std::optional<std::string> keysym_of(std::string_view token) {
  std::string key = lower(token);
  if (key.starts_with("key") && key.size() == 4) key = key.substr(3);
  if (key.starts_with("digit") && key.size() == 6) key = key.substr(5);
  if (key.size() == 1 && ((key[0] >= 'a' && key[0] <= 'z') || (key[0] >= '0' && key[0] <= '9'))) return key;
  if (key.size() >= 2 && key[0] == 'f' && key.size() <= 3) {
    int number = 0;
    for (std::size_t i = 1; i < key.size(); ++i) {
      if (!std::isdigit(static_cast<unsigned char>(key[i]))) return std::nullopt;
      number = number * 10 + (key[i] - '0');
    }
    if (number >= 1 && number <= 24) return "F" + std::to_string(number);
    return std::nullopt;
  }
  if (key.starts_with("numpad") && key.size() == 7 && std::isdigit(static_cast<unsigned char>(key[6]))) {
    return "KP_" + key.substr(6);
  }
  for (const auto& named : named_keys) {
    if (named.name == key) return std::string(named.keysym);
  }
  return std::nullopt;
}

std::optional<unsigned> modifier_of(std::string_view token) {
  std::string name = lower(token);
  if (name == "shift") return ShiftMask;
  if (name == "control" || name == "ctrl" || name == "commandorcontrol" || name == "cmdorctrl" ||
      name == "cmdorcontrol" || name == "commandorctrl") {
    return ControlMask;
  }
  if (name == "alt" || name == "option") return Mod1Mask;
  if (name == "super" || name == "meta" || name == "command" || name == "cmd") return Mod4Mask;
  return std::nullopt;
}

// Grabs also hold with Caps Lock and Num Lock on.
constexpr std::array<unsigned, 4> lock_variants{0, LockMask, Mod2Mask, LockMask | Mod2Mask};

struct Grab {
  Accelerator accelerator;
  unsigned keycode = 0;
  ShortcutHandler handler;
  bool down = false;
};

class Refusing final : public GlobalShortcuts {
 public:
  Outcome register_shortcut(const std::string&, ShortcutHandler) override { return std::unexpected("no X display"); }
  Outcome unregister_shortcut(const std::string&) override { return std::unexpected("no X display"); }
  bool is_registered(const std::string&) override { return false; }
};

// One X connection, used only on its own thread; other threads hand it requests.
class X11Shortcuts final : public GlobalShortcuts {
 public:
  explicit X11Shortcuts(Display* display) : display_(display), wake_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    thread_ = std::thread([this] { loop(); });
  }
  ~X11Shortcuts() override {
    stopping_.store(true);
    nudge();
    thread_.join();
    x11_errors::close(display_);
    close(wake_);
  }

  Outcome register_shortcut(const std::string& text, ShortcutHandler handler) override {
    auto accelerator = parse_accelerator(text);
    if (!accelerator) return std::unexpected(accelerator.error());
    return request([this, accelerator = *accelerator, handler = std::move(handler)]() mutable {
      return grab(std::move(accelerator), std::move(handler));
    });
  }

  Outcome unregister_shortcut(const std::string& text) override {
    auto accelerator = parse_accelerator(text);
    if (!accelerator) return std::unexpected(accelerator.error());
    return request([this, accelerator = *accelerator]() { return ungrab(accelerator); });
  }

  bool is_registered(const std::string& text) override {
    auto accelerator = parse_accelerator(text);
    if (!accelerator) return false;
    std::lock_guard lock(grabs_mutex_);
    for (const auto& grab : grabs_) {
      if (grab.accelerator == *accelerator) return true;
    }
    return false;
  }

 private:
  Outcome request(std::function<Outcome()> work) {
    auto done = std::make_shared<std::promise<Outcome>>();
    auto answer = done->get_future();
    {
      std::lock_guard lock(requests_mutex_);
      requests_.push_back([work = std::move(work), done] { done->set_value(work()); });
    }
    nudge();
    if (answer.wait_for(request_limit) != std::future_status::ready)
      return std::unexpected("the X server did not answer");
    return answer.get();
  }

  void nudge() {
    std::uint64_t one = 1;
    (void)!write(wake_, &one, sizeof one);
  }

  Window root() const { return DefaultRootWindow(display_); }

  Outcome grab(Accelerator accelerator, ShortcutHandler handler) {
    KeySym keysym = XStringToKeysym(accelerator.keysym.c_str());
    unsigned keycode = keysym == NoSymbol ? 0 : XKeysymToKeycode(display_, keysym);
    if (keycode == 0) return std::unexpected("the key has no key code on this display");
    {
      std::lock_guard lock(grabs_mutex_);
      for (const auto& held : grabs_) {
        if (held.keycode == keycode && held.accelerator.modifiers == accelerator.modifiers) {
          return std::unexpected("the shortcut is already registered");
        }
      }
    }
    // Only these requests' errors count: the handler keeps each with its connection and request.
    const unsigned long first = NextRequest(display_);
    for (auto variant : lock_variants) {
      XGrabKey(display_, static_cast<int>(keycode), accelerator.modifiers | variant, root(), True, GrabModeAsync,
               GrabModeAsync);
    }
    XSync(display_, False);
    if (x11_errors::failed_from(display_, first)) {
      for (auto variant : lock_variants) {
        XUngrabKey(display_, static_cast<int>(keycode), accelerator.modifiers | variant, root());
      }
      XSync(display_, False);
      return std::unexpected("another program holds the shortcut");
    }
    std::lock_guard lock(grabs_mutex_);
    grabs_.push_back({std::move(accelerator), keycode, std::move(handler), false});
    return {};
  }

  Outcome ungrab(const Accelerator& accelerator) {
    std::lock_guard lock(grabs_mutex_);
    for (auto it = grabs_.begin(); it != grabs_.end(); ++it) {
      if (!(it->accelerator == accelerator)) continue;
      for (auto variant : lock_variants) {
        XUngrabKey(display_, static_cast<int>(it->keycode), accelerator.modifiers | variant, root());
      }
      XSync(display_, False);
      grabs_.erase(it);
      return {};
    }
    return std::unexpected("the shortcut is not registered");
  }

  void deliver(const XKeyEvent& key, bool pressed) {
    constexpr unsigned relevant = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;
    ShortcutHandler handler;
    {
      std::lock_guard lock(grabs_mutex_);
      for (auto& held : grabs_) {
        if (held.keycode != key.keycode) continue;
        // A release may come after a modifier went up: it still ends the held shortcut.
        if (pressed ? (key.state & relevant) != held.accelerator.modifiers : !held.down) continue;
        held.down = pressed;
        handler = held.handler;
        break;
      }
    }
    if (handler) handler(pressed ? ShortcutState::pressed : ShortcutState::released);
  }

  void loop() {
    Bool detectable = False;
    XkbSetDetectableAutoRepeat(display_, True, &detectable);
    pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wake_, POLLIN, 0}};
    while (!stopping_.load()) {
      std::vector<std::function<void()>> work;
      {
        std::lock_guard lock(requests_mutex_);
        work.swap(requests_);
      }
      for (auto& job : work) job();
      while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == KeyPress || event.type == KeyRelease) deliver(event.xkey, event.type == KeyPress);
      }
      if (poll(fds, 2, -1) > 0 && fds[1].revents) {
        std::uint64_t count;
        (void)!read(wake_, &count, sizeof count);
      }
    }
  }

  Display* display_;
  int wake_;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  std::mutex requests_mutex_;
  std::vector<std::function<void()>> requests_;
  std::mutex grabs_mutex_;
  std::vector<Grab> grabs_;
};

}  // namespace

std::expected<Accelerator, std::string> parse_accelerator(std::string_view text) {
  Accelerator accelerator;
  bool have_key = false;
  std::size_t start = 0;
  while (start <= text.size()) {
    auto plus = text.find('+', start);
    auto token = text.substr(start, plus == std::string_view::npos ? std::string_view::npos : plus - start);
    while (!token.empty() && token.front() == ' ') token.remove_prefix(1);
    while (!token.empty() && token.back() == ' ') token.remove_suffix(1);
    if (token.empty()) return std::unexpected("an empty part in the shortcut");
    if (auto modifier = modifier_of(token)) {
      if (have_key) return std::unexpected("a modifier after the key");
      accelerator.modifiers |= *modifier;
    } else if (auto keysym = keysym_of(token)) {
      if (have_key) return std::unexpected("more than one key in the shortcut");
      accelerator.keysym = *keysym;
      have_key = true;
    } else {
      return std::unexpected("unknown key `" + std::string(token) + "`");
    }
    if (plus == std::string_view::npos) break;
    start = plus + 1;
  }
  if (!have_key) return std::unexpected("the shortcut has no key");
  return accelerator;
}

std::shared_ptr<GlobalShortcuts> x11_shortcuts(const char* display_name) {
  if (Display* display = x11_errors::open(display_name)) return std::make_shared<X11Shortcuts>(display);
  return std::make_shared<Refusing>();
}

std::shared_ptr<GlobalShortcuts> global_shortcuts() {
  static std::mutex mutex;
  static std::shared_ptr<GlobalShortcuts> plugin;
  std::lock_guard lock(mutex);
  if (!plugin) plugin = x11_shortcuts(nullptr);
  return plugin;
}

}  // namespace quorin::shell
