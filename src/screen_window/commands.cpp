#include "src/screen_window/commands.h"

#include "src/lib/commands/reply.h"
#include "src/lib/windows/front.h"
#include "src/screen_window/viewer.h"

namespace quorin::screen_window {

namespace {

using commands::Outcome;
using shell::Json;

constexpr char kUnavailable[] = "unavailable";
constexpr char kClosed[] = "closed";

bool from_main(const shell::Invocation& call) {
  auto window = commands::calling_window(call);
  return window && *window == "main";
}

bool main_in_front(const shell::Invocation& call) { return from_main(call) && !login_in_front(*call.app); }

Outcome state_reply(shell::App& app, std::uint64_t generation, bool custom_chrome = false) {
  auto state = window_state(app, generation);
  if (!state) return records::fail(state.error());
  if (custom_chrome) state->customChrome = true;
  return Json::parse(state->serialize());
}

Outcome close_viewer(shell::Invocation& call) {
  if (!from_main(call)) return records::fail(kUnavailable);
  shell::App& app = *call.app;
  if (!app.window_exists(kViewerLabel)) return Json();
  // Destroyed without a close request, so the main page hears no closing.
  app.post([&app] { (void)app.destroy_window(kViewerLabel); });
  return Json();
}

Outcome resize_viewer(shell::Invocation& call) {
  auto expanded = commands::arguments(call).flag("expanded");
  if (!expanded) return records::fail(expanded.error());
  if (!main_in_front(call)) return records::fail(kUnavailable);
  shell::App& app = *call.app;
  if (!app.window_exists(kViewerLabel)) return records::fail(kClosed);
  (void)app.set_window_maximized(kViewerLabel, false);
  const bool large = *expanded;
  if (!app.set_window_size(kViewerLabel, large ? 1120 : 640, large ? 720 : 420)) {
    return records::fail("resize unavailable");
  }
  return Json();
}

Outcome act(shell::App& app, records::ScreenViewerAction action, std::uint64_t generation) {
  using records::ScreenViewerAction;
  switch (action) {
    case ScreenViewerAction::state:
      return state_reply(app, generation);
    case ScreenViewerAction::ready: {
      auto state = window_state(app, generation);
      if (!state) return records::fail(state.error());
      if (!app.set_window_decorations(kViewerLabel, false)) return records::fail("chrome unavailable");
      state->customChrome = true;
      return Json::parse(state->serialize());
    }
    case ScreenViewerAction::minimize:
      if (!app.minimize_window(kViewerLabel)) return records::fail("minimize unavailable");
      break;
    case ScreenViewerAction::toggle_maximize: {
      auto fullscreen = app.window_fullscreen(kViewerLabel);
      if (!fullscreen) return records::fail(kStateUnavailable);
      if (*fullscreen) {
        if (!app.leave_fullscreen(kViewerLabel)) return records::fail("restore unavailable");
        break;
      }
      auto maximized = app.window_maximized(kViewerLabel);
      if (!maximized) return records::fail(kStateUnavailable);
      if (!app.set_window_maximized(kViewerLabel, !*maximized)) {
        return records::fail(*maximized ? "restore unavailable" : "maximize unavailable");
      }
      break;
    }
    case ScreenViewerAction::start_dragging:
      if (!app.start_dragging(kViewerLabel)) return records::fail("drag unavailable");
      break;
  }
  return state_reply(app, generation);
}

Outcome control_viewer(shell::Invocation& call) {
  auto args = commands::arguments(call);
  auto action = args.value("action", records::read_screen_viewer_action);
  if (!action) return records::fail(action.error());
  auto given = args.optional_text("generation");
  if (!given) return records::fail(given.error());
  if (!main_in_front(call)) return records::fail(kUnavailable);
  shell::App& app = *call.app;
  const std::uint64_t generation = viewer_generation().load();
  if (!app.window_exists(kViewerLabel)) return records::fail(kClosed);
  auto address = app.page_url(kViewerLabel);
  if (!address) return records::fail(kUnavailable);
  if (!main_in_front(call) || (*address != kBlankUrl && *address != kViewerUrl)) return records::fail(kUnavailable);
  if (viewer_generation().load() != generation) return records::fail(kClosed);
  if (*action != records::ScreenViewerAction::state && *given != std::to_string(generation)) {
    return records::fail(kClosed);
  }
  return act(app, *action, generation);
}

}  // namespace

void register_commands(commands::Registry& registry) {
  registry.add("close_screen_viewer",
               [](shell::Invocation& call) { commands::answer(call.responder, close_viewer(call)); });
  registry.add("resize_screen_viewer",
               [](shell::Invocation& call) { commands::answer(call.responder, resize_viewer(call)); });
  registry.add("control_screen_viewer",
               [](shell::Invocation& call) { commands::answer(call.responder, control_viewer(call)); });
}

}  // namespace quorin::screen_window
