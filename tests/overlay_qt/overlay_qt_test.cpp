// The overlay host with the Qt shell's overlay window under X, over a simulated desktop of games:
// the window's kind as the window system sees it, its page under the scheme's policy without a
// road to the program's commands, and when it shows, hides and goes. The host's clock is virtual.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>

#include <unistd.h>

#include "platform/desktop/game_simulation.h"
#include "platform/shell/qt/qt_shell.h"
#include "src/lib/commands/dispatch.h"
#include "src/overlay_host/commands.h"
#include "src/overlay_host/host.h"
#include "src/overlay_host/scheme.h"
#include "src/overlay_host/shell_window.h"
#include "tests/overlay_host/fixture.h"
#include "tests/overlay_qt/overlay_shell.h"
#include "tests/overlay_qt/overlay_spec.h"

// Last: X's macros (None, Status, Bool) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

namespace quorin::overlay_host {
namespace {

using namespace std::chrono_literals;
using shell::Json;

constexpr std::int64_t kGame = 0x500;
constexpr std::int64_t kEditor = 0x600;

// The overlay page: its script sets the readiness flag, keeps the last state, and tries what the
// policy and the missing bridge must stop.
const std::string kIndex =
    "<!doctype html><html><head><meta charset=\"utf-8\"><script>window.__inline = 'ran'</script>"
    "<script src=\"/assets/overlay.js\"></script></head><body></body></html>";
const std::string kScript = R"js(
window.__quorinOverlayReady = true;
window.__states = [];
addEventListener('overlay://state', (e) => window.__states.push(e.detail));
try { eval('1'); window.__eval = 'ran'; } catch (e) { window.__eval = 'blocked'; }
try { window.__QUORIN_INTERNALS__.invoke('overlay_push', {}); window.__call = 'called'; } catch (e) { window.__call = 'failed'; }
window.__transport = typeof (window.qt && window.qt.webChannelTransport);
)js";

}  // namespace

FileLookup testing::overlay_files() {
  return [](std::string_view key) -> std::optional<StoredFile> {
    if (key == "/index.html") return StoredFile{shell::Bytes(kIndex.begin(), kIndex.end()), "text/html"};
    if (key == "/assets/overlay.js") return StoredFile{shell::Bytes(kScript.begin(), kScript.end()), "text/javascript"};
    return std::nullopt;
  };
}

namespace {

using namespace testing;

Json page_state() {
  auto text = value_in(kOverlay,
                       "JSON.stringify({states: window.__states, eval: window.__eval, call: window.__call,"
                       " inline: window.__inline || null, transport: window.__transport,"
                       " policy: document.querySelector('meta[http-equiv=\"Content-Security-Policy\"]').content})");
  if (!text) return nullptr;
  return Json::parse(Json::parse(*text).get<std::string>());
}

std::uint64_t seq = 0;

void push_snapshot() { push_from_main(testing::snapshot(++seq)); }

// The overlay window as the X server knows it, found by its title among this process's windows: the
// native tests share one display, and another test's main window bears the same title.
struct XView {
  Display* display = XOpenDisplay(nullptr);
  ~XView() {
    if (display) XCloseDisplay(display);
  }
  bool ours(Window window) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool mine = false;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL, &type,
                           &format, &count, &after, &data) == Success &&
        data) {
      mine =
          count == 1 && format == 32 && *reinterpret_cast<unsigned long*>(data) == static_cast<unsigned long>(getpid());
      XFree(data);
    }
    return mine;
  }
  Window find(Window at, const std::string& title) {
    char* name = nullptr;
    if (XFetchName(display, at, &name) && name) {
      const bool found = title == name && ours(at);
      XFree(name);
      if (found) return at;
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    Window hit = 0;
    if (XQueryTree(display, at, &root, &parent, &children, &count)) {
      for (unsigned i = 0; i < count && !hit; ++i) hit = find(children[i], title);
      if (children) XFree(children);
    }
    return hit;
  }
  std::vector<Atom> atoms(Window window, const char* property) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<Atom> out;
    if (XGetWindowProperty(display, window, XInternAtom(display, property, False), 0, 64, False, XA_ATOM, &type,
                           &format, &count, &after, &data) == Success &&
        data) {
      auto* items = reinterpret_cast<Atom*>(data);
      out.assign(items, items + count);
      XFree(data);
    }
    return out;
  }
  bool holds(Window window, const char* property, const char* value) {
    const Atom wanted = XInternAtom(display, value, False);
    for (Atom a : atoms(window, property))
      if (a == wanted) return true;
    return false;
  }
};

class OverlayQt : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto& d = *desk();
    d.add_monitor_area({1, {0, 0, 1280, 800}});
    d.add_process(500, "Game.EXE", 42);
    d.add_process(600, "editor", 43);
    d.add_window({{kEditor, true, false, "editor", "Редактор", 600}, desktop::Rect{10, 10, 800, 600}, 1, 96, {}});
    d.add_window({{kGame, true, false, "game", "Игра", 500}, desktop::Rect{0, 0, 1280, 800}, 1, 96, {}});
    d.set_foreground(kGame);
    ASSERT_TRUE(main_page_ready());
  }
};

TEST_F(OverlayQt, AGameInFrontGetsTheOverlayOverItsMonitorUnderThePagePolicyWithoutTheFocus) {
  push_snapshot();
  ASSERT_TRUE(spin([] { return app().window_visible(kOverlay).value_or(false); }));
  const Json page = page_state();
  ASSERT_TRUE(page.is_object()) << page;
  ASSERT_EQ(page["states"].size(), 1u) << "one push, confirmed";
  EXPECT_EQ(page["states"][0]["revision"], 1);
  EXPECT_EQ(page["states"][0]["voice"]["members"][0]["name"], "Аня");
  EXPECT_EQ(page["policy"], overlay_content_security_policy());
  EXPECT_EQ(page["eval"], "blocked");
  EXPECT_EQ(page["inline"], nullptr) << "an inline script does not run";
  EXPECT_EQ(page["call"], "failed") << "no command road from the overlay page";
  EXPECT_EQ(page["transport"], "undefined");
  EXPECT_EQ(app().page_url(kOverlay).value_or(""), "quorin-overlay://localhost/index.html?overlay=1");
  EXPECT_FALSE(app().window_focused(kOverlay).value_or(true));

  XView x;
  ASSERT_NE(x.display, nullptr);
  const Window window = x.find(DefaultRootWindow(x.display), "QUORIN");
  ASSERT_NE(window, 0u);
  XWindowAttributes attributes;
  ASSERT_TRUE(XGetWindowAttributes(x.display, window, &attributes));
  int left = 0, top = 0;
  Window child = 0;
  XTranslateCoordinates(x.display, window, DefaultRootWindow(x.display), 0, 0, &left, &top, &child);
  EXPECT_EQ(std::tuple(left, top, attributes.width, attributes.height), std::tuple(0, 0, 1280, 800));
  EXPECT_EQ(attributes.map_state, IsViewable);
  EXPECT_TRUE(x.holds(window, "_NET_WM_STATE", "_NET_WM_STATE_ABOVE"));
  EXPECT_TRUE(x.holds(window, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_UTILITY"));
  // Clicks go through to the game: the window's input region is empty.
  int rectangles = -1, ordering = 0;
  XRectangle* input = XShapeGetRectangles(x.display, window, ShapeInput, &rectangles, &ordering);
  if (input) XFree(input);
  EXPECT_EQ(rectangles, 0);
  XWMHints* hints = XGetWMHints(x.display, window);
  ASSERT_NE(hints, nullptr);
  EXPECT_TRUE((hints->flags & InputHint) && !hints->input) << "the window manager never gives it the focus";
  XFree(hints);
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(x.display, &focus, &revert);
  EXPECT_NE(focus, window);

  // Switching away hides and keeps it; back on the game it shows again with the same page.
  desk()->set_foreground(kEditor);
  ASSERT_TRUE(spin([] { return !app().window_visible(kOverlay).value_or(true); }));
  EXPECT_TRUE(app().window_exists(kOverlay));
  desk()->set_foreground(kGame);
  ASSERT_TRUE(spin([] { return app().window_visible(kOverlay).value_or(false); }));
  EXPECT_EQ(page_state()["states"].size(), 3u);

  // A snapshot 14 s old hides it; the poll notices.
  virtual_ms += 14'000;
  ASSERT_TRUE(spin([] { return !app().window_visible(kOverlay).value_or(true); }));
  EXPECT_TRUE(app().window_exists(kOverlay));

  // The game's exit destroys it.
  push_snapshot();
  ASSERT_TRUE(spin([] { return app().window_visible(kOverlay).value_or(false); }));
  desk()->end_process(500);
  desk()->set_foreground(kEditor);
  ASSERT_TRUE(spin([] { return !app().window_exists(kOverlay); }));
}

}  // namespace
}  // namespace quorin::overlay_host
