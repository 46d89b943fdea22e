// The picker's commands in the in-process shell, on the simulated capture system and desktop.
#include <gtest/gtest.h>

#include "platform/capture/simulation.h"
#include "platform/desktop/simulation.h"
#include "src/screen_capture/reset.h"
#include "src/screen_capture/shots.h"
#include "tests/screen_capture/command_host.h"
#include "tests/screen_capture/sim_fixture.h"

namespace quorin::screen_capture {
namespace {

using namespace hosted;
using sim::u32_at;

// One picture of the binary reply.
struct Entry {
  std::string id;
  std::uint32_t width, height;
  std::vector<std::uint8_t> pixels;
};

// Decodes the binary reply of screen_source_shots. It starts with a four-byte count, and each
// picture then follows as id length, id bytes, width, height, pixel byte count and pixels, with
// the numbers little-endian. `at` starts at 4, behind the count, and moves over one picture per
// turn. A reply that isn't binary fails the expectation and yields an empty list, so the size
// check in the calling test fails too instead of the decoder reading on.
std::vector<Entry> entries(const shell::Reply& reply) {
  EXPECT_TRUE(reply.ok) << reply.value.dump();
  EXPECT_TRUE(reply.value.is_binary()) << reply.value.dump();
  if (!reply.value.is_binary()) return {};
  const shell::Bytes bytes(reply.value.get_binary().begin(), reply.value.get_binary().end());
  std::vector<Entry> out;
  std::size_t at = 4;
  for (std::uint32_t i = 0; i < u32_at(bytes, 0); ++i) {
    Entry e;
    const std::uint32_t id_length = u32_at(bytes, at);
    e.id.assign(bytes.begin() + at + 4, bytes.begin() + at + 4 + id_length);
    at += 4 + id_length;
    e.width = u32_at(bytes, at);
    e.height = u32_at(bytes, at + 4);
    const std::uint32_t length = u32_at(bytes, at + 8);
    // Four bytes a pixel and no padding between rows: a 480×270 picture carries 518400 bytes.
    EXPECT_EQ(length, e.width * e.height * 4);
    e.pixels.assign(bytes.begin() + at + 12, bytes.begin() + at + 12 + length);
    at += 12 + length;
    out.push_back(std::move(e));
  }
  EXPECT_EQ(at, bytes.size()) << "nothing behind the last picture";
  return out;
}

// Runs the commands through a CommandHost while the test thread itself takes part in the virtual
// clock. The simulations are held by shared pointer and handed to the platform, so a test can add
// monitors and windows after SetUp has built the host.
class PickerCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    // The order matters: the clock turns virtual first, then this thread's participant is made and
    // entered, and only then is the host built on top of it.
    clock::use_virtual();
    self.emplace();
    self->enter();
    auto platform = simulated_platform(sim);
    platform->desktop = desk;
    host.emplace(platform);
  }
  void TearDown() override {
    // Undone in the reverse order of SetUp, so the host goes away while the clock is still virtual
    // and this thread still takes part in it.
    host.reset();
    self.reset();
    clock::use_real();
  }
  shell::Reply call(const std::string& command, Json args, const std::string& window = "main") {
    return host->call(command, std::move(args), window);
  }
  // Without a request_id the field is sent as JSON null, not left out. The default of 320 lies
  // inside the accepted range of 64 to 640, so it is used unchanged.
  static Json shots_args(std::vector<std::string> ids, std::uint32_t max_side = 320, Json request_id = nullptr) {
    return {{"ids", ids}, {"maxSide", max_side}, {"requestId", request_id}};
  }

  std::optional<clock::Participant> self;
  std::shared_ptr<capture::Simulation> sim = std::make_shared<capture::Simulation>();
  std::shared_ptr<desktop::Simulation> desk = std::make_shared<desktop::Simulation>();
  std::optional<CommandHost> host;
};

TEST_F(PickerCommands, ListsTheSourcesForTheMainWindowOnly) {
  desk->add_monitor({.handle = 7, .width = 1920, .height = 1080, .primary = true});
  desk->add_window({.handle = 9, .visible = true, .title = "Плеер", .width = 400, .height = 300, .pid = 1});
  // An icon one pixel wide and two high, hence eight bytes.
  desk->set_icons(9, {.big = desktop::Icon{1, 2, {1, 2, 3, 255, 4, 5, 6, 255}}});
  desk->add_process(1, "init");
  // The refused call comes before the successful one, so the empty list of icon requests can be
  // judged for it alone.
  auto refused = call("screen_sources_list", Json::object(), "other");
  expect_reply(refused, hosted::refused("не для этого окна"), "another window");
  EXPECT_TRUE(desk->icon_requests().empty()) << "a refused call enumerates nothing";
  auto listed = call("screen_sources_list", Json::object());
  ASSERT_TRUE(listed.ok) << listed.value.dump();
  // Screens stand before windows in the list, which is why the checks below use index 0 for the
  // monitor and 1 for the window.
  ASSERT_EQ(listed.value.size(), 2u);
  EXPECT_EQ(listed.value[0]["имя"], "Экран 1 (основной)");
  EXPECT_EQ(listed.value[0]["id"], "screen:7");
  EXPECT_EQ(listed.value[1]["id"], "window:9");
  EXPECT_EQ(listed.value[1]["процесс"], "init");
  EXPECT_TRUE(listed.value[1]["значок"].get<std::string>().starts_with("data:image/png;base64,"));
}

TEST_F(PickerCommands, AMachineWithoutMonitorsIsRefusedWithItsText) {
  expect_reply(call("screen_sources_list", Json::object()),
               hosted::refused("перебор экранов вернул пусто — экран у машины есть всегда"), "no monitor");
}

TEST_F(PickerCommands, ShotsAnswerTheBinaryReplyInRequestOrder) {
  sim->add_monitor(1, {3840, 2160});
  sim->add_window(3, {400, 300}, 4242);
  // The simulation has no window 2. A source that can't be pictured drops out of the reply without
  // failing the others, so three ids give two entries, and callers must match pictures by id, not
  // by position.
  auto got = entries(call("screen_source_shots", shots_args({"screen:1", "window:2", "window:3"})));
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].id, "screen:1");
  // The width is 480 although 320 was asked: 3840 is halved three times, and a fourth halving
  // would give 240, which is below the request. The picture may therefore be larger than maxSide.
  EXPECT_EQ(got[0].width, 480u);
  EXPECT_EQ(got[0].height, 270u);
  EXPECT_EQ(got[1].id, "window:3");
  // The simulated colour 0xFF336699 as blue, green, red, alpha.
  EXPECT_EQ((std::vector<std::uint8_t>(got[1].pixels.begin(), got[1].pixels.begin() + 4)),
            (std::vector<std::uint8_t>{0x99, 0x66, 0x33, 0xFF}));
}

TEST_F(PickerCommands, NoIdsGiveAZeroCountAndMoreThanFortyAreRefused) {
  auto none = call("screen_source_shots", shots_args({}));
  ASSERT_TRUE(none.value.is_binary());
  // An empty request is a success whose whole body is the four-byte count of zero.
  EXPECT_EQ(std::vector<std::uint8_t>(none.value.get_binary()), (std::vector<std::uint8_t>{0, 0, 0, 0}));
  std::vector<std::string> ids;
  // None of the ids 100 to 139 exists in the simulation, yet the call succeeds. The limit counts
  // the ids asked for, not the pictures found.
  for (int i = 0; i < 40; ++i) ids.push_back("window:" + std::to_string(i + 100));
  EXPECT_TRUE(call("screen_source_shots", shots_args(ids)).ok) << "40 are taken";
  ids.push_back("window:1");
  expect_reply(call("screen_source_shots", shots_args(ids)), hosted::refused("слишком много источников за раз"), "41");
  // An empty id list was accepted from the main window above, so for the shots command the refusal
  // here can only come from the window name.
  for (const char* command : {"screen_source_shots", "screen_source_shots_stop"}) {
    expect_reply(call(command, shots_args({}), "other"), hosted::refused("не для этого окна"), command);
  }
}

TEST_F(PickerCommands, TheLongestSideIsHeldBetween64And640) {
  // Both sizes reach their limit by exact halving: 256 / 4 = 64 and 2560 / 4 = 640. If 10 were
  // taken as it stands, the first picture could shrink to 16, and with 5000 the second would keep
  // its 2560.
  sim->add_monitor(1, {256, 128});
  sim->add_monitor(2, {2560, 1280});
  auto small = entries(call("screen_source_shots", shots_args({"screen:1"}, 10)));
  ASSERT_EQ(small.size(), 1u);
  EXPECT_EQ(small[0].width, 64u) << "asked as 64, not 10";
  auto large = entries(call("screen_source_shots", shots_args({"screen:2"}, 5000)));
  ASSERT_EQ(large.size(), 1u);
  EXPECT_EQ(large[0].width, 640u) << "asked as 640, not 5000";
}

TEST_F(PickerCommands, ARequestOvertakenWhileTheWorkshopWorksIsCancelledAndTheNextStartsItAgain) {
  sim->add_window(3, {400, 300}, 4242);
  // The first frame is due after 200 ms and the second request goes out after 100 ms, so the first
  // is sure to be still waiting when it is overtaken.
  sim->first_frame_after(200ms);
  // `send` leaves the reply to be collected later with `wait`, which lets the second request go
  // out while the first is open.
  auto first = host->send("screen_source_shots", shots_args({"window:3"}, 320, "a"));
  // The first request is inside the workshop, waiting for its first frame.
  host->pass(100ms);
  // One device made proves that the first request had reached the workshop. Otherwise the test
  // could pass with a request that was cancelled before it started.
  ASSERT_EQ(sim->devices_made(), 1u);
  auto second = host->send("screen_source_shots", shots_args({"window:3"}, 320, "b"));
  expect_reply(host->wait(first), hosted::refused("запрос превью отменён"), "overtaken");
  EXPECT_EQ(entries(host->wait(second)).size(), 1u);
  EXPECT_EQ(sim->devices_made(), 2u) << "the overtaken request stopped the workshop; the next one started it";
}

TEST_F(PickerCommands, AMatchingStopEndsTheWorkshopAndAStoppedIdCannotStart) {
  sim->add_window(3, {400, 300}, 4242);
  EXPECT_EQ(entries(call("screen_source_shots", shots_args({"window:3"}, 320, "a"))).size(), 1u);
  // A stop for an id that isn't current still answers with success and null, so the page can't
  // tell from the reply whether anything was stopped.
  expect_reply(call("screen_source_shots_stop", {{"requestId", "other"}}), {true, Json()}, "not the current one");
  EXPECT_EQ(entries(call("screen_source_shots", shots_args({"window:3"}, 320, "c"))).size(), 1u);
  EXPECT_EQ(sim->devices_made(), 1u) << "a stop of another id leaves the workshop alone";
  expect_reply(call("screen_source_shots_stop", {{"requestId", "c"}}), {true, Json()}, "the current one");
  // Stopping "c" also bars that id from starting again. The fresh id "d" is accepted and has to
  // make a second device, because the stop ended the first workshop.
  expect_reply(call("screen_source_shots", shots_args({"window:3"}, 320, "c")),
               hosted::refused("запуск захвата отменён"), "a stopped id");
  EXPECT_EQ(entries(call("screen_source_shots", shots_args({"window:3"}, 320, "d"))).size(), 1u);
  EXPECT_EQ(sim->devices_made(), 2u) << "the stop ended the workshop";
}

TEST_F(PickerCommands, APageLoadStopsTheWorkshop) {
  sim->add_window(3, {400, 300}, 4242);
  EXPECT_EQ(entries(call("screen_source_shots", shots_args({"window:3"}, 320, "a"))).size(), 1u);
  screen_share::reset_on_page(*host->host);
  auto shop = host->host->state().get<МастерскаяПревью>();
  // The stop completes on the pool.
  auto stopped = [&] {
    // Only tries the lock. Blocking on a plain mutex would hold up this thread, which takes part
    // in the virtual clock, while the pool may need time to pass. A lock held elsewhere counts as
    // not stopped yet.
    std::unique_lock lock(shop->lock, std::try_to_lock);
    return lock.owns_lock() && !shop->workshop;
  };
  // Gives the pool up to five seconds of virtual time, in 500 steps of 10 ms, and leaves early
  // once the workshop is gone.
  for (int step = 0; step < 500 && !stopped(); ++step) host->pass(10ms);
  EXPECT_TRUE(stopped()) << "the workshop was stopped";
}

}  // namespace
}  // namespace quorin::screen_capture
