// The thumbnail workshop on the simulated capture system, on the virtual clock.
#include "src/screen_capture/workshop.h"

#include "tests/screen_capture/sim_fixture.h"
#include "tests/support/log_capture.h"

namespace quorin::screen_capture {
namespace {

using namespace sim;

class Workshop_ : public SimCapture {
 protected:
  void SetUp() override {
    SimCapture::SetUp();
    logger->set_level(spdlog::level::debug);
  }
  void TearDown() override {
    shop.reset();
    logger->set_level(spdlog::level::info);
    SimCapture::TearDown();
  }
  std::vector<Thumbnail> shots(const std::vector<std::string>& ids, std::uint32_t max_side = 320) {
    if (!shop) {
      auto started = start_workshop(platform);
      EXPECT_TRUE(started) << started.error();
      if (!started) return {};
      shop = std::move(*started);
    }
    return request_shots(*shop, ids, max_side);
  }
  static std::vector<std::string> ids_of(const std::vector<Thumbnail>& got) {
    std::vector<std::string> out;
    for (const auto& t : got) out.push_back(t.id);
    return out;
  }

  std::shared_ptr<spdlog::logger> logger = log::to("app_lib::screen_capture");
  std::unique_ptr<Workshop> shop;
};

TEST_F(Workshop_, LeavesAFailingSourceOutAndGivesTheOthersInBlueGreenRedAlpha) {
  sim->add_monitor(1, {64, 48});
  sim->add_window(3, {80, 60}, 4242);
  sim->set_colour(3, 0x80112233);
  quorin::testing::LogCapture log("app_lib::screen_capture");
  auto got = shots({"screen:1", "window:2", "window:3"});
  EXPECT_EQ(ids_of(got), (std::vector<std::string>{"screen:1", "window:3"}));
  ASSERT_EQ(got.size(), 2u);
  const Thumbnail& window = got[1];
  EXPECT_EQ(window.width, 80u);
  EXPECT_EQ(window.height, 60u);
  ASSERT_EQ(window.pixels.size(), 80u * 60 * 4);
  EXPECT_EQ((std::vector<std::uint8_t>(window.pixels.begin(), window.pixels.begin() + 4)),
            (std::vector<std::uint8_t>{0x33, 0x22, 0x11, 0x80}));
  EXPECT_EQ(got[0].pixels.size(), 64u * 48 * 4) << "rows are tight, without the pool's padding";
  EXPECT_NE(log.all().find("[показ] превью window:2: окно не отдалось под захват"), std::string::npos) << log.all();
}

TEST_F(Workshop_, ReducesByThePowerOfTwoThatStillCoversTheFittedSize) {
  struct Case {
    capture::Size source;
    std::uint32_t max_side;
    capture::Size picture;
  };
  const Case cases[] = {
      {{3840, 2160}, 320, {480, 270}},  // factor 8
      {{640, 360}, 320, {320, 180}},    // exactly twice the fit: factor 2
      {{639, 360}, 320, {639, 360}},    // one pixel less: the full picture
      {{1280, 720}, 320, {320, 180}},   // factor 4
      {{200, 100}, 640, {200, 100}},    // already small
  };
  std::int64_t handle = 10;
  for (const auto& c : cases) {
    sim->add_monitor(++handle, c.source);
    const std::string id = "screen:" + std::to_string(handle);
    auto got = shots({id}, c.max_side);
    ASSERT_EQ(got.size(), 1u) << id;
    EXPECT_EQ(got[0].width, c.picture.width) << c.source.width << "x" << c.source.height;
    EXPECT_EQ(got[0].height, c.picture.height) << c.source.width << "x" << c.source.height;
    EXPECT_EQ(got[0].pixels.size(), static_cast<std::size_t>(c.picture.width) * c.picture.height * 4);
  }
}

TEST_F(Workshop_, PicturesWrittenOverReturnedStorageOfOtherSizesAreWholeAndFresh) {
  sim->add_window(3, {160, 120}, 4242);
  sim->add_monitor(1, {64, 48});
  sim->set_colour(3, 0x80112233);
  auto first = shots({"window:3", "screen:1"}, 640);
  ASSERT_EQ(first.size(), 2u);
  ASSERT_EQ(first[0].pixels.size(), 160u * 120 * 4);
  return_shots(*shop, std::move(first));
  sim->set_colour(3, 0x80445566);
  // In the other order each picture lands on the other's storage: the window's larger one shrinks
  // to the monitor's picture, the monitor's smaller one grows to the window's reduced one.
  auto second = shots({"screen:1", "window:3"}, 64);
  ASSERT_EQ(ids_of(second), (std::vector<std::string>{"screen:1", "window:3"}));
  EXPECT_EQ(second[0].pixels.size(), 64u * 48 * 4);
  const Thumbnail& window = second[1];
  ASSERT_EQ(window.width, 80u);
  ASSERT_EQ(window.height, 60u);
  ASSERT_EQ(window.pixels.size(), 80u * 60 * 4);
  for (std::size_t at = 0; at < window.pixels.size(); at += 4) {
    ASSERT_EQ((std::vector<std::uint8_t>(window.pixels.begin() + at, window.pixels.begin() + at + 4)),
              (std::vector<std::uint8_t>{0x66, 0x55, 0x44, 0x80}))
        << "pixel " << at / 4;
  }
}

TEST_F(Workshop_, AResizedWindowIsLeftOutOnceAndAMinimisedOneEveryTime) {
  sim->add_window(3, {200, 100}, 4242);
  sim->add_window(4, {200, 100}, 4242);
  ASSERT_EQ(shots({"window:3", "window:4"}).size(), 2u);
  sim->resize(3, {300, 150});
  sim->minimise(4);
  quorin::testing::LogCapture log("app_lib::screen_capture");
  EXPECT_TRUE(shots({"window:3", "window:4"}).empty());
  EXPECT_NE(log.all().find("[показ] превью window:3: источник сменил размер — сеанс пересоздан"), std::string::npos)
      << log.all();
  auto again = shots({"window:3", "window:4"});
  ASSERT_EQ(ids_of(again), std::vector<std::string>{"window:3"});
  EXPECT_EQ(again[0].width, 300u);
  EXPECT_NE(log.all().find("[показ] превью window:4: источник нулевого размера"), std::string::npos) << log.all();
}

TEST_F(Workshop_, ClosesTheGrabbersOfSourcesARequestLeavesOut) {
  sim->add_window(1, {200, 100}, 4242);
  sim->add_window(3, {200, 100}, 4242);
  ASSERT_EQ(shots({"window:1", "window:3"}).size(), 2u);
  EXPECT_EQ(sim->pools_made(), 2u);
  ASSERT_EQ(shots({"window:3"}).size(), 1u);
  EXPECT_EQ(sim->pools_made(), 2u) << "the grabber of window 3 stays open";
  ASSERT_EQ(shots({"window:1", "window:3"}).size(), 2u);
  EXPECT_EQ(sim->pools_made(), 3u) << "window 1 needed a new grabber";
}

TEST_F(Workshop_, FiveSecondsWithoutARequestCloseEveryGrabber) {
  sim->add_window(1, {200, 100}, 4242);
  sim->add_window(3, {200, 100}, 4242);
  ASSERT_EQ(shots({"window:1", "window:3"}).size(), 2u);
  quorin::testing::LogCapture log("app_lib::screen_capture");
  clock::sleep_for(4900ms);
  ASSERT_EQ(shots({"window:1", "window:3"}).size(), 2u);
  EXPECT_EQ(sim->pools_made(), 2u) << "4.9 s are not idle enough";
  clock::sleep_for(5100ms);
  EXPECT_NE(log.all().find("[показ] превью: 2 сеансов погашены по простою"), std::string::npos) << log.all();
  ASSERT_EQ(shots({"window:1", "window:3"}).size(), 2u);
  EXPECT_EQ(sim->pools_made(), 4u);
}

TEST_F(Workshop_, WaitsAQuarterSecondForAFirstFrame) {
  sim->add_window(1, {200, 100}, 4242);
  sim->first_frame_after(240ms);
  EXPECT_EQ(shots({"window:1"}).size(), 1u);
  sim->add_window(2, {200, 100}, 4242);
  sim->first_frame_after(300ms);
  quorin::testing::LogCapture log("app_lib::screen_capture");
  EXPECT_EQ(ids_of(shots({"window:1", "window:2"})), std::vector<std::string>{"window:1"});
  EXPECT_NE(log.all().find("[показ] превью window:2: кадра нет"), std::string::npos) << log.all();
}

TEST_F(Workshop_, ManyNewSourcesAnswerInTimeWithWhatIsMadeAndTheNextRequestCompletesTheSet) {
  std::vector<std::string> ids;
  for (int i = 1; i <= 20; ++i) {
    sim->add_window(i, {320, 200}, 4242);
    ids.push_back("window:" + std::to_string(i));
  }
  // Every new grabber takes 100 ms to start and a quarter second to its first frame.
  sim->silent_start(100ms);
  sim->first_frame_after(250ms);
  auto started = start_workshop(platform);
  ASSERT_TRUE(started);
  shop = std::move(*started);
  const auto asked = clock::now();
  auto first = request_shots(*shop, ids, 320);
  EXPECT_LE(clock::now() - asked, 1500ms);
  EXPECT_GE(first.size(), 5u);
  EXPECT_LT(first.size(), 20u);
  for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i].id, ids[i]) << "in request order";
  auto second = request_shots(*shop, ids, 320);
  EXPECT_EQ(ids_of(second), ids);
}

TEST_F(Workshop_, ACrashInsideEndsTheWorkshopWithAnEmptyAnswerAndANewOneServes) {
  sim->add_window(1, {200, 100}, 4242);
  ASSERT_EQ(shots({"window:1"}).size(), 1u);
  sim->crash_in_capture(true);
  EXPECT_TRUE(shots({"window:1"}).empty());
  EXPECT_TRUE(run_until([&] { return shop->ended(); }, 5s));
  EXPECT_TRUE(shots({"window:1"}).empty()) << "an ended workshop answers nothing";
  sim->crash_in_capture(false);
  shop.reset();
  EXPECT_EQ(shots({"window:1"}).size(), 1u);
}

TEST_F(Workshop_, DoesNotStartWhereCaptureCannotRun) {
  sim->set_unsupported("нет композитора");
  auto started = start_workshop(platform);
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error(), kCaptureUnsupported);
}

}  // namespace
}  // namespace quorin::screen_capture
