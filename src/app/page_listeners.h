#pragma once
// The page events the native half listens to, in the order they are subscribed.
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/shell/app.h"
#include "src/global_input/hotkeys.h"
#include "src/lib/windows/state.h"
#include "src/toasts/clicks.h"
#include "src/toasts/queue.h"

namespace quorin::page_listeners {

struct Listener {
  std::string_view event;
  std::function<void(shell::App&, const shell::PageEvent&)> handle;
};

// Everything the listeners share.
struct Context {
  std::shared_ptr<Boot> boot;
  std::shared_ptr<toasts::ToastQueue> toasts;             // none until the setup hook made the queue
  std::shared_ptr<toasts::ToastClickState> toast_clicks;  // likewise
  std::shared_ptr<hotkeys::Hotkeys> hotkeys;
};

// Listeners 1 and 2: "ui-ready" and "ui-retry".
std::vector<Listener> boot_listeners(const Context& context);
// Listeners 3 to 8: stored session and login.
std::vector<Listener> session_listeners(const Context& context);
// Listeners 9 to 23: hotkeys, page utilities, global and HID input.
std::vector<Listener> input_listeners(const Context& context);
// Listeners 24 and 25: the share indicator.
std::vector<Listener> share_indicator_listeners(const Context& context);
// Listeners 26 and 27: the tray badge.
std::vector<Listener> badge_listeners(const Context& context);
// Listeners 28 and 29: taskbar.
std::vector<Listener> taskbar_listeners(const Context& context);
// Listener 30: the second "ui-ready".
std::vector<Listener> page_ready_listeners(const Context& context);
// Listeners 31 to 33: toasts.
std::vector<Listener> toast_listeners(const Context& context);

void subscribe(shell::App& app, const std::vector<Listener>& listeners);

}  // namespace quorin::page_listeners
