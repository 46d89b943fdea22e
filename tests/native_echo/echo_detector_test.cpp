#include "src/native_echo/echo_detector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <random>

namespace {

using quorin::native_echo::EchoDetector;

// A reference of noise and a capture that repeats it `lag` samples later at `gain`, over a little
// noise of its own (lag < 0: the capture leads).
struct EchoFixture {
  std::int64_t lag;
  double gain;
  std::mt19937 random{5};
  std::normal_distribution<float> noise{0.0f, 0.1f};
  std::normal_distribution<float> room{0.0f, 0.0005f};
  std::deque<float> history = std::deque<float>(400, 0.0f);

  std::pair<float, float> next() {
    const float r = noise(random);
    history.push_back(r);
    history.pop_front();
    // history.back() is now; the capture of now is the reference `lag` samples ago.
    float echoed = 0.0f;
    if (lag >= 0) {
      echoed = history[history.size() - 1 - static_cast<std::size_t>(lag)];
      return {r, static_cast<float>(gain * echoed) + room(random)};
    }
    // A capture ahead of the reference: delay the reference instead.
    const float delayed = history[history.size() - 1 - static_cast<std::size_t>(-lag)];
    return {delayed, static_cast<float>(gain * r) + room(random)};
  }
};

TEST(EchoDetector, FindsTheLagAndGainOfADelayedScaledCopy) {
  struct Case {
    std::uint64_t n;
    double z, level_db;
    bool hann;
  };
  for (const auto& c : {Case{4096, 8.0, -45, false}, Case{1024, 10.0, -30, true}}) {
    EchoDetector detector(c.n, c.z, c.level_db, c.hann);
    EchoFixture fixture{100, 0.1};
    bool decided = false;
    std::uint64_t pushes = 0;
    while (!decided && pushes < 40 * c.n) {
      const auto [r, cap] = fixture.next();
      decided = detector.push(r, cap);
      ++pushes;
    }
    ASSERT_TRUE(decided) << c.n;
    EXPECT_EQ(detector.result().lag, 100) << c.n;
    ASSERT_TRUE(detector.lock());
    EXPECT_NEAR(*detector.lock(), 100, 1);
    const double gain_db = 20 * std::log10(std::abs(detector.sum_rc() / detector.sum_rr()));
    EXPECT_NEAR(gain_db, -20.0, 0.5) << c.n;
    EXPECT_GE(detector.result().z, c.z);
    EXPECT_TRUE(detector.push(1.0f, 1.0f)) << "a decided detector stays decided";
  }
}

TEST(EchoDetector, FirstAnalysisAtThreeWindowsAndSilenceAdvancesNothing) {
  EchoDetector detector(1024, 10.0, -30, true);
  for (std::uint64_t i = 0; i + 1 < 3 * 1024; ++i) detector.push(0.0f, 0.0f);
  EXPECT_EQ(detector.analyses(), 0u);
  detector.push(0.0f, 0.0f);  // the first analysis: a silent reference gives no record
  EXPECT_EQ(detector.result().passed, 2);
  EXPECT_EQ(detector.analyses(), 0u);

  EchoDetector quiet_capture(1024, 10.0, -30, true);
  EchoFixture fixture{50, 0.00001};
  fixture.room = std::normal_distribution<float>(0.0f, 0.0f);
  for (std::uint64_t i = 0; i < 3 * 1024; ++i) {
    const auto [r, c] = fixture.next();
    quiet_capture.push(r, c);
  }
  EXPECT_EQ(quiet_capture.result().passed, 2);
  EXPECT_EQ(quiet_capture.analyses(), 0u);
}

TEST(EchoDetector, APeakFarToTheLeftIsOnlyReportedAsLeftZ) {
  EchoDetector detector(1024, 10.0, -30, true);
  EchoFixture fixture{-200, 0.5};
  for (std::uint64_t i = 0; i < 3 * 1024; ++i) {
    const auto [r, c] = fixture.next();
    detector.push(r, c);
  }
  ASSERT_NE(detector.result().passed, 2);
  EXPECT_NE(detector.result().lag, -200);
  EXPECT_GE(detector.result().lag, -160);
  EXPECT_GT(detector.result().left_z, 10.0);
  EXPECT_LT(detector.result().z, 10.0);
}

}  // namespace
