#include "src/screen_window/viewer.h"

#include "base/log.h"
#include "src/lib/windows/front.h"

namespace quorin::screen_window {

namespace {

constexpr char kMainLabel[] = "main";

// A DOM event in the main page, with `detail` when given.
void dispatch_in_main(shell::App& app, const std::string& event, const std::string& detail_json) {
  const std::string detail = detail_json.empty() ? "" : ", {detail: " + detail_json + "}";
  (void)app.eval(kMainLabel, "window.dispatchEvent(new CustomEvent(" + shell::Json(event).dump() + detail + "));");
}

void dispatch_state(shell::App& app, std::uint64_t generation) {
  if (viewer_generation().load() != generation) return;
  auto state = window_state(app, generation);
  if (!state) return;
  dispatch_in_main(app, "quorin-screen-viewer-state", state->serialize());
}

// The new window's own handlers, once it exists.
void attach(shell::App& app, std::uint64_t generation) {
  if (!app.window_exists(kViewerLabel)) {
    log::to("app_lib::screen_window")->warn("screen viewer window unavailable: the shell did not build it");
    return;
  }
  app.on_title_changed(kViewerLabel, [&app](const std::string& title) { follow_title(app, title); });
  app.on_new_window(kViewerLabel, [](const shell::NewWindowRequest&) {
    return shell::NewWindowAnswer{shell::NewWindowAnswer::Kind::deny, {}};
  });
  app.on_window_event(kViewerLabel, [&app, generation](shell::WindowEvent& event) {
    if (event.kind == shell::WindowEventKind::resized) dispatch_state(app, generation);
    if (event.kind == shell::WindowEventKind::close_requested) dispatch_in_main(app, "quorin-screen-viewer-close", "");
  });
  dispatch_state(app, generation);
}

}  // namespace

std::atomic<std::uint64_t>& viewer_generation() {
  static std::atomic<std::uint64_t> generation{0};
  return generation;
}

shell::NewWindowAnswer open_viewer_window(shell::App& app, const Boot& boot, const shell::NewWindowRequest& request) {
  const shell::NewWindowAnswer deny{shell::NewWindowAnswer::Kind::deny, {}};
  if (request.url != kViewerUrl || !app.window_exists(kMainLabel) || !boot.ready.load() || login_in_front(app)) {
    return deny;
  }
  if (app.window_exists(kViewerLabel)) return deny;
  const std::uint64_t generation = viewer_generation().fetch_add(1) + 1;
  shell::NewWindowAnswer answer{shell::NewWindowAnswer::Kind::create, {}};
  shell::WindowOptions& window = answer.window;
  window.label = kViewerLabel;
  window.url = kBlankUrl;
  window.title = kViewerTitle;
  window.width = kWidth;
  window.height = kHeight;
  window.min_width = kMinWidth;
  window.min_height = kMinHeight;
  if (request.x && request.y) {
    window.x = *request.x;
    window.y = *request.y;
  }
  app.post([&app, generation] { attach(app, generation); });
  return answer;
}

void follow_title(shell::App& app, const std::string& title) { (void)app.set_title(kViewerLabel, title); }

std::expected<records::ScreenViewerState, std::string> window_state(shell::App& app, std::uint64_t generation) {
  auto decorated = app.window_decorated(kViewerLabel);
  if (!decorated) return std::unexpected(kStateUnavailable);
  auto maximized = app.window_maximized(kViewerLabel);
  if (!maximized) return std::unexpected(kStateUnavailable);
  auto fullscreen = app.window_fullscreen(kViewerLabel);
  if (!fullscreen) return std::unexpected(kStateUnavailable);
  return records::ScreenViewerState{generation, true, !*decorated, *maximized, *fullscreen};
}

}  // namespace quorin::screen_window
