// Sharing a window from the program's Qt shell, end to end: the page's picker lists an X window of
// the test's display whose owner plays a tone on a private sound server; the pick goes out as the
// shell's share leg in H.264, the window's sound as the page's screen-share audio, and a viewer whose
// page cannot watch a leg moves the picture to the frames the shell streams into the page.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "tests/screen_sound/players.h"
#include "tests/support/pulse_daemon.h"
#include "tests/support/qt_voice_call.h"

// Last: X's headers define macros (None, Status, Bool) that the others would trip on.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "platform/desktop/x11_display.h"

namespace quorin {
namespace {

using namespace std::chrono_literals;
using namespace testing::voice_call;

constexpr const char* window_title = "Доска для показа";
constexpr double window_tone_hz = 660;
const std::string share_leg = std::string(alice) + "~v";

// The call's share button while a share runs.
const std::string stop_button =
    "[...document.querySelectorAll('button')].find((b) => b.getAttribute('aria-label')?.startsWith('Остановить показ "
    "экрана'))";

// A top-level window of the test's display whose _NET_WM_PID names the tone player.
class SharedWindow {
 public:
  explicit SharedWindow(std::uint32_t owner_pid) : connection_(desktop::X11Display::open()) {
    if (!connection_) return;
    display_ = connection_->get();
    XSetWindowAttributes attributes{};
    attributes.background_pixel = 0x2040E0;
    window_ = XCreateWindow(display_, DefaultRootWindow(display_), 900, 560, 640, 360, 0, CopyFromParent, InputOutput,
                            CopyFromParent, CWBackPixel, &attributes);
    const unsigned long pid = owner_pid;
    XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    const std::string title = window_title;
    XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_NAME", False),
                    XInternAtom(display_, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    XMapRaised(display_, window_);
    XSync(display_, False);
  }
  ~SharedWindow() {
    if (!display_) return;
    XDestroyWindow(display_, window_);
    XSync(display_, False);
  }
  SharedWindow(const SharedWindow&) = delete;
  SharedWindow& operator=(const SharedWindow&) = delete;
  bool shown() const { return window_ != 0; }

 private:
  std::shared_ptr<desktop::X11Display> connection_;
  Display* display_ = nullptr;
  Window window_ = 0;
};

class ScreenShareQt : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sound = std::make_unique<test_support::PulseDaemon>();
    if (!sound->failure().empty()) return;
    // The program's sound client finds the private server as every client of it does.
    setenv("PULSE_SERVER", sound->server().c_str(), 1);
    call = std::make_unique<QtVoiceCall>();
    testing::TestHost host{.on_reply = [](const std::string& command, const shell::Reply& reply) {
      if (command.starts_with("screen_")) {
        std::lock_guard guard(answers_lock);
        answers += command + (reply.ok ? " → " : " ✗ ") + reply.value.dump().substr(0, 300) + "\n";
      }
    }};
    failure = call->start("screen-share-test", std::move(host));
  }

  static void TearDownTestSuite() {
    call.reset();
    sound.reset();
    unsetenv("PULSE_SERVER");
  }

  void SetUp() override {
    if (!sound->failure().empty()) GTEST_SKIP() << "no PulseAudio daemon: " << sound->failure();
    ASSERT_FALSE(failure) << *failure;
  }

  // The participant's published track of `source`; null when it has none.
  static Json track_of(const std::string& identity, const std::string& source) {
    auto p = call->participant(identity);
    if (p.is_null()) return nullptr;
    for (const auto& track : p["tracks"]) {
      if (track["source"] == source) return track;
    }
    return nullptr;
  }
  // A video track the room forwards in `codec` with packets on some layer.
  static bool forwards(const Json& track, const std::string& codec) {
    if (track.is_null() || track["codec"] != codec) return false;
    for (const auto& layer : track["layers"]) {
      if (layer["packets"].get<int>() > 0) return true;
    }
    return track.value("packets", 0) > 0;
  }
  static bool sends_window_tone(const Json& track) {
    return !track.is_null() && track["receiving"] == true && track["dominantHz"].is_number() &&
           std::abs(track["dominantHz"].get<double>() - window_tone_hz) < 40;
  }
  // Whether the program gave a page's command this answer (the command, " → ", the reply).
  static bool answered(const std::string& line) {
    std::lock_guard guard(answers_lock);
    return answers.find(line + "\n") != std::string::npos;
  }
  static std::string room_state() {
    std::lock_guard guard(answers_lock);
    return call->room->admin("state").dump() + "\nthe program answered:\n" + answers;
  }

  static inline std::unique_ptr<test_support::PulseDaemon> sound;
  static inline std::unique_ptr<QtVoiceCall> call;
  static inline std::optional<std::string> failure;
  static inline std::mutex answers_lock;
  static inline std::string answers;
};

TEST_F(ScreenShareQt, APickedWindowGoesOutOnTheShareLegWithItsSoundAndMovesToThePageForAViewerWithoutLegs) {
  ASSERT_TRUE(call->open_guild());
  ASSERT_EQ(call->ask(click_lounge, 60s), true) << "no voice row «Гостиная»";
  ASSERT_TRUE(call->spin_until([] { return call->sends_a440(alice); }, 90s)) << room_state();
  test_support::TonePlayer player(sound->server(), std::filesystem::temp_directory_path().string(), window_tone_hz,
                                  120);
  ASSERT_NE(player.pid(), 0u) << "the tone player did not start";
  SharedWindow window(player.pid());
  if (!window.shown()) GTEST_SKIP() << "no X display";

  // The call's share button opens the program's own picker; its window tab lists the test's window.
  ASSERT_EQ(call->ask(click_script("[...document.querySelectorAll('button')].find((b) => b.getAttribute('aria-label') "
                                   "=== 'Показать экран' || b.textContent.trim() === 'Показать экран')")),
            true)
      << "no share button";
  ASSERT_EQ(call->ask(click_script("[...document.querySelectorAll('.ssp [role=tab]')].find((t) => t.textContent "
                                   "=== 'Приложения')")),
            true)
      << "no picker";
  ASSERT_EQ(call->ask(click_script(std::string("[...document.querySelectorAll('.ssp-tile')].find((t) => "
                                               "t.querySelector('.ssp-title')?.textContent === ") +
                                   Json(window_title).dump() + ")")),
            true)
      << "the picker does not list «" << window_title << "»";

  // The shell's leg publishes the picture in H.264; the page publishes the window's sound.
  ASSERT_TRUE(call->spin_until([] { return forwards(track_of(share_leg, "screen_share"), "H264"); }, 90s))
      << room_state();
  EXPECT_TRUE(track_of(alice, "screen_share").is_null()) << "the page published the picture too";
  ASSERT_TRUE(call->spin_until([] { return sends_window_tone(track_of(alice, "screen_share_audio")); }, 60s))
      << room_state();
  // The call's share button now offers the stop.
  EXPECT_EQ(call->ask("window.__QUORIN_INTERNALS__.emit('probe', " + stop_button + " !== undefined)"), true);

  // A viewer whose page cannot watch a leg joins: the picture moves to the page's own publication
  // of the shell's frames, the leg leaves, and the sound goes on.
  call->room->admin("virtual", Json{{"room", lounge_room()}, {"identity", "old-viewer"}, {"toneHz", 300}});
  // That viewer decodes no H.264, so the page sends VP8.
  ASSERT_TRUE(call->spin_until([] { return forwards(track_of(alice, "screen_share"), "VP8"); }, 90s)) << room_state();
  EXPECT_TRUE(call->spin_until([] { return call->participant(share_leg).is_null(); }, 30s)) << room_state();
  EXPECT_TRUE(answered("screen_capture_start → [640,360]")) << room_state();
  EXPECT_TRUE(call->spin_until([] { return sends_window_tone(track_of(alice, "screen_share_audio")); }, 30s))
      << room_state();

  // The stop takes the picture and the sound out of the room.
  ASSERT_EQ(call->ask(click_script(stop_button)), true) << "no stop button";
  EXPECT_TRUE(call->spin_until(
      [] { return track_of(alice, "screen_share").is_null() && track_of(alice, "screen_share_audio").is_null(); }, 30s))
      << room_state();
}

}  // namespace
}  // namespace quorin
