// Screen-sized binary messages from native code to a page, in the same run: the page fetching
// each message whole from the own origin, against the same frames sent as base64 text over the
// web channel and decoded by the page. Both keep at most six frames unacknowledged, as a capture
// under the page's flow control does. Prints MB/s of each road and their ratio; 1080p at 30 frames
// a second needs 93 MB/s.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/shell/page_channel.h"
#include "platform/shell/qt/qt_shell.h"

namespace {

using namespace std::chrono_literals;
using quorin::shell::Bytes;
using quorin::shell::Json;

constexpr std::size_t kFrame = 1920 * 1080 * 3 / 2;  // one 1080p NV12 frame
constexpr int kFrames = 60;
constexpr int kInFlight = 6;  // as many as a capture sends before the page acknowledges
constexpr int kRounds = 5;

const std::string page = R"html(<!doctype html><html><head><meta charset="utf-8"><script>
const bytesOf = (text) => {
  const raw = atob(text);
  const bytes = new Uint8Array(raw.length);
  for (let at = 0; at < raw.length; at++) bytes[at] = raw.charCodeAt(at);
  return bytes.buffer;
};
window.run = (mode, count) => {
  const stream = __QUORIN_INTERNALS__.channel();
  let received = 0;
  let size = 0;
  stream.onmessage = (message) => {
    const buffer = mode === 'text' ? bytesOf(message) : message;
    size += buffer.byteLength;
    received += 1;
    __QUORIN_INTERNALS__.invoke('ack', { received, size });
  };
  __QUORIN_INTERNALS__.invoke('frames', { stream, mode, count });
};
__QUORIN_INTERNALS__.invoke('ack', { received: 0, size: 0 });
</script></head><body></body></html>)html";

struct Round {
  std::atomic<int> acked{0};
  std::atomic<std::size_t> size{0};
  std::atomic<bool> loaded{false};
  std::mutex mutex;
  std::vector<std::thread> pushers;
};

Round& round_state() {
  static Round state;
  return state;
}

std::string base64(const Bytes& bytes) {
  static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t at = 0;
  for (; at + 3 <= bytes.size(); at += 3) {
    const std::uint32_t group = bytes[at] << 16 | bytes[at + 1] << 8 | bytes[at + 2];
    for (int shift : {18, 12, 6, 0}) text.push_back(alphabet[(group >> shift) & 63]);
  }
  if (const auto left = bytes.size() - at; left > 0) {
    const std::uint32_t group = bytes[at] << 16 | (left > 1 ? bytes[at + 1] << 8 : 0);
    text.push_back(alphabet[(group >> 18) & 63]);
    text.push_back(alphabet[(group >> 12) & 63]);
    text.push_back(left > 1 ? alphabet[(group >> 6) & 63] : '=');
    text.push_back('=');
  }
  return text;
}

Bytes frame_bytes() {
  Bytes bytes(kFrame);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 13 + i / 1920);
  return bytes;
}

// Each frame is copied anew from the source, as a capture builds it; text frames are encoded on
// the pushing thread, as the web channel's base64 road did.
void push_frames(quorin::shell::PageChannel stream, bool text, int count) {
  static const Bytes source = frame_bytes();
  auto& state = round_state();
  for (int i = 0; i < count; ++i) {
    while (state.acked.load() + kInFlight <= i) std::this_thread::sleep_for(200us);
    Bytes frame = source;
    if (text) {
      (void)stream.push(Json(base64(frame)));
    } else {
      (void)stream.push(std::move(frame));
    }
  }
}

quorin::shell::ShellSpec bench_spec() {
  quorin::shell::ShellSpec spec;
  spec.identifier = "org.quorin.bench-page-channel-" + std::to_string(::getpid());
  spec.product_name = "Quorin bench";
  spec.version = "1.0.0";
  spec.engine_flags = {"--disable-renderer-backgrounding"};
  spec.access = [](const quorin::shell::AccessRequest& request) { return request.local_page; };
  spec.invoke = [](quorin::shell::Invocation& invocation) {
    auto& state = round_state();
    const auto& body = std::get<Json>(invocation.body);
    if (invocation.command == "ack") {
      state.acked.store(body.value("received", 0));
      state.size.store(body.value("size", std::size_t{0}));
      state.loaded.store(true);
      invocation.responder.resolve(nullptr);
      return true;
    }
    if (invocation.command != "frames") return false;
    auto number = body.value("stream", std::string()).substr(std::string("__CHANNEL__:").size());
    quorin::shell::PageChannel stream(static_cast<std::uint32_t>(std::stoul(number)), invocation.channels);
    std::lock_guard lock(state.mutex);
    state.pushers.emplace_back(push_frames, stream, body.value("mode", "") == "text", body.value("count", 0));
    invocation.responder.resolve(nullptr);
    return true;
  };
  spec.assets = [](const std::string& path) -> std::optional<quorin::shell::AssetResponse> {
    if (path != "/" && path != "/index.html") return std::nullopt;
    return quorin::shell::AssetResponse{Bytes(page.begin(), page.end()), "text/html", std::nullopt};
  };
  return spec;
}

// MB/s of one round, or a negative figure when the page stopped short.
double measure(quorin::shell::qt::QtShell& shell, bool text) {
  auto& state = round_state();
  state.acked.store(0);
  state.size.store(0);
  const auto begin = std::chrono::steady_clock::now();
  (void)shell.app().eval("main",
                         std::string("run('") + (text ? "text" : "bytes") + "', " + std::to_string(kFrames) + ")");
  const bool done = shell.spin_until([&] { return state.acked.load() >= kFrames; }, 120s);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  {
    std::lock_guard lock(state.mutex);
    for (auto& pusher : state.pushers) pusher.join();
    state.pushers.clear();
  }
  if (!done || state.size.load() != kFrame * kFrames) return -1;
  return static_cast<double>(kFrame) * kFrames / 1e6 / seconds;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main() {
  const auto data_home = std::filesystem::temp_directory_path() / ("quorin-bench-" + std::to_string(::getpid()));
  setenv("XDG_DATA_HOME", data_home.c_str(), 1);
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quorin-bench-bus", 0);
  static char name[] = "bench_page_channel";
  static char* argv[] = {name, nullptr};
  auto shell = quorin::shell::qt::build_shell(bench_spec(), 1, argv);
  if (!shell) {
    std::fprintf(stderr, "%s\n", shell.error().c_str());
    return 2;
  }
  auto started = (*shell)->start([](quorin::shell::App& app, quorin::shell::RunEvent& event) {
    if (event.kind == quorin::shell::RunEventKind::ready)
      (void)app.create_window({.label = "main", .url = "index.html", .title = "bench"});
  });
  if (!started || !(*shell)->spin_until([] { return round_state().loaded.load(); }, 60s)) {
    std::fprintf(stderr, "the page never loaded\n");
    return 2;
  }
  std::vector<double> fetched, text;
  for (int round = 0; round < kRounds; ++round) {
    fetched.push_back(measure(**shell, false));
    text.push_back(measure(**shell, true));
  }
  if (*std::min_element(fetched.begin(), fetched.end()) < 0 || *std::min_element(text.begin(), text.end()) < 0) {
    std::fprintf(stderr, "a round stopped short\n");
    return 2;
  }
  const double fast = median(fetched), slow = median(text);
  std::printf("page channel, %d frames of %zu bytes, %d in flight, median of %d rounds:\n", kFrames, kFrame, kInFlight,
              kRounds);
  std::printf("  fetched from the own origin: %8.1f MB/s (%5.1f frames/s)\n", fast, fast * 1e6 / kFrame);
  std::printf("  base64 over the web channel: %8.1f MB/s (%5.1f frames/s)\n", slow, slow * 1e6 / kFrame);
  std::printf("  ratio: %.2f\n", fast / slow);
  shell->reset();
  std::filesystem::remove_all(data_home);
  return 0;
}
