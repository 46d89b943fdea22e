// The picker's list over real X windows on a private Xvfb screen with two monitors.
// Ours and the test framework come before X's headers, whose macros (None, Status, Bool) they
// would trip on.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "base/png.h"
#include "platform/capture/x11.h"
#include "src/screen_capture/sources_list.h"
#include "src/screen_capture/workshop.h"
#include "tests/screen_capture/sim_fixture.h"
#include "tests/support/private_xvfb.h"
// X last.
#include "platform/desktop/x11_desktop.h"
#include "platform/desktop/x11_display.h"
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace quorin::screen_capture {
namespace {

class X11Sources : public ::testing::Test {
 protected:
  void SetUp() override {
    server.emplace();
    if (!server->running()) GTEST_SKIP() << "Xvfb could not be started";
    connection = desktop::X11Display::open();
    ASSERT_TRUE(connection);
    display = connection->get();
    root = DefaultRootWindow(display);
  }
  void TearDown() override {
    connection.reset();
    server.reset();
  }

  Atom atom(const char* name) { return XInternAtom(display, name, False); }

  // Two monitors side by side, the second primary, standing in for the screen's own.
  void two_monitors() {
    int count = 0;
    XRRMonitorInfo* existing = XRRGetMonitors(display, root, False, &count);
    std::vector<RROutput> outputs;
    for (int i = 0; i < count; ++i) {
      for (int o = 0; o < existing[i].noutput; ++o) outputs.push_back(existing[i].outputs[o]);
    }
    if (existing) XRRFreeMonitors(existing);
    for (int i = 0; i < 2; ++i) {
      XRRMonitorInfo info{};
      info.name = atom(i == 0 ? "QUORIN-A" : "QUORIN-B");
      info.primary = i == 1;
      info.x = i * 800;
      info.width = 800;
      info.height = 1000;
      info.mwidth = 200;
      info.mheight = 250;
      // The second takes the screen's output, so the output's own monitor gives way.
      info.noutput = i == 1 ? static_cast<int>(outputs.size()) : 0;
      info.outputs = i == 1 ? outputs.data() : nullptr;
      XRRSetMonitor(display, root, &info);
    }
    XSync(display, False);
  }

  Window window(const std::string& title, int width, int height, std::optional<unsigned long> pid) {
    Window w = XCreateSimpleWindow(display, root, 0, 0, width, height, 0, 0, 0);
    if (!title.empty()) {
      XChangeProperty(display, w, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    }
    if (pid) cardinals(w, "_NET_WM_PID", {*pid});
    XMapWindow(display, w);
    XSync(display, False);
    return w;
  }
  void cardinals(Window w, const char* name, std::vector<unsigned long> values, Atom type = XA_CARDINAL) {
    XChangeProperty(display, w, atom(name), type, 32, PropModeReplace, reinterpret_cast<unsigned char*>(values.data()),
                    static_cast<int>(values.size()));
    XSync(display, False);
  }
  static std::vector<unsigned long> icon_entry(unsigned long side) {
    std::vector<unsigned long> items{side, side};
    for (unsigned long i = 0; i < side * side; ++i) items.push_back(0xFF000000u | (i * 0x010203u & 0xFFFFFFu));
    return items;
  }
  std::vector<records::ScreenSource> listed() {
    desktop::X11Desktop desk;
    auto sources = list_sources(desk, static_cast<std::uint32_t>(getpid()));
    EXPECT_TRUE(sources) << sources.error();
    return sources ? *sources : std::vector<records::ScreenSource>{};
  }
  static std::vector<std::string> names(const std::vector<records::ScreenSource>& sources) {
    std::vector<std::string> out;
    for (const auto& s : sources) out.push_back(s.имя);
    return out;
  }

  std::optional<test_support::PrivateXvfb> server;
  std::shared_ptr<desktop::X11Display> connection;
  Display* display = nullptr;
  Window root = 0;
};

std::string process_name(pid_t pid) {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error).filename().string();
}

TEST_F(X11Sources, ListsBothMonitorsAndTheOneWindowAUserWouldShare) {
  two_monitors();
  sim::Child other;
  const unsigned long pid = other.pid();
  Window minimised = window("Свёрнутое", 300, 300, pid);
  cardinals(minimised, "_NET_WM_STATE", {atom("_NET_WM_STATE_HIDDEN")}, XA_ATOM);
  Window elsewhere = window("На другом столе", 300, 300, pid);
  cardinals(elsewhere, "_NET_WM_DESKTOP", {1});
  Window utility = window("Палитра", 300, 300, pid);
  cardinals(utility, "_NET_WM_WINDOW_TYPE", {atom("_NET_WM_WINDOW_TYPE_UTILITY")}, XA_ATOM);
  window("", 300, 300, pid);
  window("Узкое", 95, 400, pid);
  window("Своё", 300, 300, static_cast<unsigned long>(getpid()));
  Window shown = window("Плеер", 96, 96, pid);
  auto icons = icon_entry(16);
  auto big = icon_entry(32);
  icons.insert(icons.end(), big.begin(), big.end());
  cardinals(shown, "_NET_WM_ICON", icons);

  auto sources = listed();
  ASSERT_EQ(names(sources), (std::vector<std::string>{"Экран 1", "Экран 2 (основной)", "Плеер"}));
  EXPECT_EQ(sources[0].id, "screen:" + std::to_string(atom("QUORIN-A")));
  EXPECT_FALSE(sources[0].основной);
  EXPECT_TRUE(sources[1].основной);
  EXPECT_EQ(sources[1].ширина, 800);
  const auto& player = sources[2];
  EXPECT_EQ(player.id, "window:" + std::to_string(shown));
  EXPECT_EQ(player.ширина, 96);
  EXPECT_EQ(player.pid, pid);
  EXPECT_EQ(player.процесс, process_name(other.pid()));
  EXPECT_EQ(player.процесс, "test_screen_capture");
  ASSERT_TRUE(player.значок);
  const std::string prefix = "data:image/png;base64,";
  ASSERT_TRUE(player.значок->starts_with(prefix));
  // The largest icon, decoded back from its Base64.
  std::vector<std::uint8_t> bytes;
  std::uint32_t bits = 0, count = 0;
  for (char c : player.значок->substr(prefix.size())) {
    const auto at = std::string_view("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/").find(c);
    if (at == std::string_view::npos) break;
    bits = bits << 6 | static_cast<std::uint32_t>(at);
    if ((count += 6) >= 8) bytes.push_back(static_cast<std::uint8_t>(bits >> (count -= 8)));
  }
  auto image = png::decode(bytes);
  ASSERT_TRUE(image) << image.error();
  EXPECT_EQ(image->width, 32u);
  EXPECT_EQ(image->height, 32u);
}

TEST_F(X11Sources, ATitleWithAnIllFormedByteShowsTheReplacementCharacter) {
  sim::Child other;
  window(std::string("Окно \xFF"), 200, 200, other.pid());
  auto sources = listed();
  ASSERT_FALSE(sources.empty());
  EXPECT_EQ(sources.back().имя, "Окно \xEF\xBF\xBD");
}

TEST_F(X11Sources, IconPropertiesThatLieAboutTheirSizeGiveNoIcon) {
  sim::Child other;
  struct Case {
    const char* title;
    std::vector<unsigned long> icon;
  };
  auto oversized = icon_entry(300);
  auto short_one = icon_entry(64);
  short_one.resize(100);
  const Case cases[] = {
      {"короткий", short_one}, {"огромный", oversized},
      {"нулевой", {0, 0}},     {"врущий", {0xFFFFFFFFu, 0xFFFFFFFFu, 1, 2, 3}},
      {"один счётчик", {16}},
  };
  for (const auto& c : cases) cardinals(window(c.title, 200, 200, other.pid()), "_NET_WM_ICON", c.icon);
  auto sources = listed();
  ASSERT_EQ(sources.size(), 1 + std::size(cases));
  for (std::size_t i = 1; i < sources.size(); ++i) EXPECT_FALSE(sources[i].значок) << sources[i].имя;
}

TEST_F(X11Sources, WindowsThatVanishDuringTheWalkAreSkipped) {
  sim::Child other;
  std::vector<Window> made;
  for (int i = 0; i < 60; ++i) made.push_back(window("Окно " + std::to_string(i), 200, 200, other.pid()));
  auto remover = desktop::X11Display::open();
  ASSERT_TRUE(remover);
  std::atomic<bool> done{false};
  std::thread vanish([&] {
    for (Window w : made) {
      XDestroyWindow(remover->get(), w);
      XFlush(remover->get());
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    XSync(remover->get(), False);
    done = true;
  });
  std::size_t before = made.size() + 1;
  while (!done) {
    const std::size_t now = listed().size();
    EXPECT_LE(now, before + 1) << "no window comes back";
    before = now;
  }
  vanish.join();
  EXPECT_EQ(listed().size(), 1u) << "only the screen is left";
}

TEST_F(X11Sources, TheWorkshopPaintsAWindowInBlueGreenRedWithoutThePointer) {
  sim::Child other;
  Window painted = window("Красное", 200, 100, other.pid());
  XSetWindowBackground(display, painted, 0xFF2010);  // red 0xFF, green 0x20, blue 0x10
  XClearWindow(display, painted);
  XWarpPointer(display, None, painted, 0, 0, 0, 0, 10, 10);
  XSync(display, False);
  auto platform = std::make_shared<Platform>();
  platform->backend = capture::make_x11_backend();
  auto shop = start_workshop(platform);
  ASSERT_TRUE(shop) << shop.error();
  auto shots = request_shots(**shop, {"window:" + std::to_string(painted)}, 64);
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(shots[0].width, 100u);
  EXPECT_EQ(shots[0].height, 50u);
  ASSERT_EQ(shots[0].pixels.size(), 100u * 50 * 4);
  for (std::size_t at = 0; at < shots[0].pixels.size(); at += 4) {
    ASSERT_EQ((std::array{shots[0].pixels[at], shots[0].pixels[at + 1], shots[0].pixels[at + 2]}),
              (std::array<std::uint8_t, 3>{0x10, 0x20, 0xFF}))
        << "pixel " << at / 4 << ": every one the window's colour, none the pointer's";
  }
}

}  // namespace
}  // namespace quorin::screen_capture
