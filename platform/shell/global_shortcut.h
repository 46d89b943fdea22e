#pragma once
// The global-shortcut plug-in: accelerators such as "Control+Shift+F5" held for the whole X
// session (XGrabKey on the root window), each with a handler of its pressed and released states.
// Without an X display every registration is refused.
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace quorin::shell {

enum class ShortcutState { pressed, released };
using ShortcutHandler = std::function<void(ShortcutState)>;

struct Accelerator {
  unsigned modifiers = 0;  // X modifier bits: Shift, Control, Mod1 (Alt), Mod4 (Super)
  std::string keysym;      // the X name of the key, for XStringToKeysym
  bool operator==(const Accelerator&) const = default;
};

// Modifiers and one key joined by "+", case-insensitive: Shift, Control (Ctrl, CommandOrControl,
// CmdOrCtrl), Alt (Option), Super (Meta, Command, Cmd); keys A to Z, 0 to 9, F1 to F24 and the
// named keys (Space, Enter, Tab, Escape, arrows, …).
std::expected<Accelerator, std::string> parse_accelerator(std::string_view text);

class GlobalShortcuts {
 public:
  virtual ~GlobalShortcuts() = default;
  // Refused when the text does not parse, the key is already ours, or another program holds it.
  virtual std::expected<void, std::string> register_shortcut(const std::string& accelerator,
                                                             ShortcutHandler handler) = 0;
  virtual std::expected<void, std::string> unregister_shortcut(const std::string& accelerator) = 0;
  virtual bool is_registered(const std::string& accelerator) = 0;
};

// A plug-in on the named display (none: $DISPLAY); one that refuses everything when it cannot
// be opened.
std::shared_ptr<GlobalShortcuts> x11_shortcuts(const char* display_name);
// The process's plug-in on $DISPLAY, started on first use.
std::shared_ptr<GlobalShortcuts> global_shortcuts();

}  // namespace quorin::shell
