// Glass-to-glass latency of the native share against a browser's, side by side in one run: a
// marker covering the whole test display turns red and blue in turn, and a viewer in the local
// media room notes when each share's decoded picture shows the new colour. Both shares capture the
// same screen at the same time into the same room: ours through screen_native_share_start, the
// baseline a livekit-client page in real Chromium through getDisplayMedia (bench/glass-page.mjs).
// Prints the median of 30 changes for each and their ratio; goal: ours ≤ 1.2 × the browser's.
// Run on a display: bench/share-glass.sh
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>
#include <map>
#include <thread>
#include <vector>

#include "platform/shell/headless/headless_shell.h"
#include "src/lib/commands/dispatch.h"
#include "src/native_share/commands.h"
#include "src/native_share/reset.h"
#include "tests/room/stand_room.h"
#include "tests/support/child_process.h"

// Last: X's headers define macros (None, Status, Bool) that the others would trip on.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "platform/desktop/x11_desktop.h"

namespace {

using namespace std::chrono_literals;
using quorin::shell::Json;
namespace ns = quorin::native_share;

constexpr int kChanges = 30;
constexpr int kMaxSide = 1280, kFps = 30;
constexpr double kGoal = 1.2;
constexpr unsigned long kRed = 0xE02020, kBlue = 0x2040E0;
constexpr const char* kOurs = "anna~v";
constexpr const char* kBrowser = "browser";

double wall_ms() {
  return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

struct Marker {
  Display* display = XOpenDisplay(nullptr);
  Window window = 0;
  Marker() {
    if (!display) return;
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = kRed;
    const int screen = DefaultScreen(display);
    window = XCreateWindow(display, DefaultRootWindow(display), 0, 0, DisplayWidth(display, screen),
                           DisplayHeight(display, screen), 0, CopyFromParent, InputOutput, CopyFromParent,
                           CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(display, window);
    // X starts the pointer at the screen's centre, where the viewer reads the colour, and both
    // shares draw the pointer: it goes to the corner away from the browser's window.
    XWarpPointer(display, 0, DefaultRootWindow(display), 0, 0, 0, 0, DisplayWidth(display, screen) - 1,
                 DisplayHeight(display, screen) - 1);
    XSync(display, False);
  }
  ~Marker() {
    if (!display) return;
    XDestroyWindow(display, window);
    XCloseDisplay(display);
  }
  // What the screen shows at its centre, as RGB.
  unsigned long centre() {
    const int screen = DefaultScreen(display);
    XImage* image = XGetImage(display, DefaultRootWindow(display), DisplayWidth(display, screen) / 2,
                              DisplayHeight(display, screen) / 2, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 0;
    const unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return pixel;
  }
  // The instant the X server has the new colour.
  double paint(unsigned long rgb) {
    XRaiseWindow(display, window);
    XSetWindowBackground(display, window, rgb);
    XClearWindow(display, window);
    XSync(display, False);
    return wall_ms();
  }
};

int run() {
  Marker marker;
  if (!marker.display) {
    std::fprintf(stderr, "no X display\n");
    return 2;
  }
  quorin::desktop::X11Desktop desktop;
  auto monitors = desktop.monitors();
  if (!monitors || monitors->empty()) {
    std::fprintf(stderr, "no monitor\n");
    return 2;
  }
  setenv("QUORIN_SOURCE_DIR", QUORIN_SOURCE_DIR_DEFAULT, 0);
  room_test::StandRoom stand;

  quorin::commands::Registry registry;
  ns::register_commands(registry, ns::program_environment());
  const auto media = registry.table(quorin::commands::Dispatcher::media);
  const auto main_table = registry.table(quorin::commands::Dispatcher::main);
  quorin::shell::ShellSpec spec;
  spec.managed = {[](quorin::shell::StateRegistry& r) { r.manage_once(std::make_shared<ns::ПоказНатив>()); }};
  spec.invoke = [&](quorin::shell::Invocation& call) { return quorin::commands::run_chain(media, main_table, call); };
  spec.access = [](const quorin::shell::AccessRequest&) { return true; };
  quorin::shell::headless::HeadlessShell host(std::move(spec));
  if (!host.start([](quorin::shell::App&, quorin::shell::RunEvent&) {})) return 2;
  quorin::shell::WindowOptions options;
  options.label = "main";
  options.url = "index.html";
  if (!host.create_window(options)) return 2;
  auto call = [&](const std::string& command, Json args) {
    auto reply = host.invoke("main", "quorin://localhost/channels/1", command, std::move(args));
    while (reply.wait_for(10ms) != std::future_status::ready) host.run_pending();
    return reply.get();
  };

  const std::string leg_token =
      stand.admin("token", nlohmann::json{{"identity", "anna"}, {"room", "stage"}, {"shareLeg", true}})["token"];
  auto started = call("screen_native_share_start",
                      Json{{"request", Json{{"requestId", "glass"},
                                            {"url", stand.ws()},
                                            {"token", leg_token},
                                            {"sourceId", "screen:" + std::to_string(monitors->front().handle)},
                                            {"windowPid", static_cast<std::uint32_t>(getpid())},
                                            {"maxSide", kMaxSide},
                                            {"fps", kFps},
                                            {"maxBitrate", 6'000'000},
                                            {"pageEpoch", 0}}}});
  if (!started.ok) {
    std::fprintf(stderr, "our share did not start: %s\n", started.value.dump().c_str());
    return 2;
  }
  // Keeps our share's page watch content, as the page does: a page silent for 6 s loses its share,
  // and starting the browser alone takes longer than that.
  auto alive = [&] { (void)call("screen_native_share_stats", Json{{"requestId", "glass"}}); };
  auto line_of = [&](test_support::ChildProcess& process, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    std::optional<std::string> line;
    while (!line && std::chrono::steady_clock::now() < until) {
      alive();
      line = process.read_line(std::min<std::chrono::milliseconds>(1s, limit));
    }
    return line;
  };

  const auto source = std::filesystem::path(QUORIN_SOURCE_DIR_DEFAULT);
  // The room carries video only between pages that show share legs.
  const nlohmann::json shows_legs{{"attributes", {{"vleg", "1"}}}};
  // The viewer is in the room before the browser publishes: a viewer that joined after both shares
  // were published was sent only the browser's by the local room.
  test_support::ChildProcess viewer(
      {"node", (source / "bench/glass-viewer.mjs").string(), stand.ws(), stand.token("petr", "stage", shows_legs)},
      true);
  if (!line_of(viewer, 30s)) return 2;
  test_support::ChildProcess browser(
      {"node", (source / "bench/glass-page.mjs").string(), stand.ws(), stand.token(kBrowser, "stage", shows_legs),
       std::to_string(kMaxSide), std::to_string(kFps)},
      true);
  auto published = line_of(browser, 60s);
  if (!published) {
    std::fprintf(stderr, "the browser page did not publish its share\n");
    return 2;
  }
  std::printf("browser: %s\n", published->c_str());

  // Each change waits until both shares showed it (or 5 s), then the next colour follows.
  std::map<std::string, std::vector<double>> latency;
  nlohmann::json last_frames;
  unsigned long colour = kBlue;
  int missed = 0;
  for (int change = -2; change < kChanges; ++change) {  // two changes to warm up
    alive();
    std::this_thread::sleep_for(300ms);
    const std::string want = colour == kRed ? "red" : "blue";
    const double painted = marker.paint(colour);
    std::map<std::string, double> seen;
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (seen.size() < 2 && std::chrono::steady_clock::now() < until) {
      auto line = line_of(viewer, 500ms);
      if (!line) continue;
      auto report = nlohmann::json::parse(*line, nullptr, false);
      if (report.is_object() && report.contains("frames")) last_frames = report["frames"];
      if (!report.is_object() || report.value("colour", "") != want) continue;
      seen.try_emplace(report.value("who", ""), report.value("at", 0.0) - painted);
    }
    if (seen.size() < 2 && ++missed == 1)
      std::printf("a change not seen; the screen's centre is %06lx, the viewer decoded %s\n", marker.centre(),
                  last_frames.dump().c_str());
    if (change >= 0) {
      for (const auto& [who, ms] : seen) latency[who].push_back(ms);
    }
    colour = colour == kRed ? kBlue : kRed;
  }
  const double ours = median(latency[kOurs]);
  const double theirs = median(latency[kBrowser]);
  std::printf("glass-to-glass median of %d changes: ours %.1f ms (%zu seen), browser %.1f ms (%zu seen), missed %d\n",
              kChanges, ours, latency[kOurs].size(), theirs, latency[kBrowser].size(), missed);
  const double ratio = theirs > 0 ? ours / theirs : 0;
  std::printf("ratio ours/browser %.2f, goal <= %.1f: %s\n", ratio, kGoal,
              ratio > 0 && ratio <= kGoal ? "met" : "missed");

  (void)call("screen_native_share_stop", Json{{"requestId", "glass"}});
  host.state().get<ns::ПоказНатив>()->runtime->stop(3s);
  return 0;
}

}  // namespace

int main() { return run(); }
