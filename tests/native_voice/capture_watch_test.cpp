// The capture-watch record: when it is taken and what makes it stop holding.
#include <gtest/gtest.h>

#include "src/native_voice/capture_watch.h"
#include "tests/native_voice/fake_platform.h"

namespace {

using namespace voice_test;

struct Current {
  std::optional<room::Publication> publication{
      room::Publication{"TR_mic1", "microphone", room::TrackSource::microphone}};
  std::shared_ptr<FakeTrack> track;
  std::uint64_t epoch = 1;
  std::string device = "mic-1";
};

class CaptureWatchTest : public testing::Test {
 protected:
  CaptureWatchTest() { now.track = std::make_shared<FakeTrack>(calls); }
  std::optional<CaptureWatch> take() {
    return take_capture_watch(now.publication, now.track, now.epoch, now.device, *handle);
  }
  bool holds(const std::optional<CaptureWatch>& watch, const Current& c) {
    return capture_watch_holds(watch, c.publication, c.track, c.epoch, c.device);
  }

  std::shared_ptr<Calls> calls = std::make_shared<Calls>();
  std::shared_ptr<SessionHandle> handle = SessionHandle::create();
  Current now;
};

TEST_F(CaptureWatchTest, EachChangeAloneBreaksIt) {
  auto other_track = std::make_shared<FakeTrack>(calls);
  struct Case {
    const char* what;
    std::function<void(Current&)> change;
  };
  const std::vector<Case> cases{
      {"another recording device", [](Current& c) { c.device = "head-mic"; }},
      {"a new publication epoch", [](Current& c) { c.epoch = 2; }},
      {"a new publication sid", [](Current& c) { c.publication->sid = "TR_mic2"; }},
      {"no publication", [](Current& c) { c.publication.reset(); }},
      {"a publication of another source", [](Current& c) { c.publication->source = room::TrackSource::camera; }},
      {"another track", [&](Current& c) { c.track = other_track; }},
      {"the track muted", [](Current& c) { c.track->muted_ = true; }},
      {"the track's media off", [](Current& c) { c.track->enabled_ = false; }},
  };
  for (const auto& c : cases) {
    now.track->muted_ = false;
    now.track->enabled_ = true;
    auto watch = take();
    ASSERT_TRUE(watch) << c.what;
    EXPECT_TRUE(holds(watch, now)) << c.what;
    Current changed = now;
    c.change(changed);
    EXPECT_FALSE(holds(watch, changed)) << c.what;
  }
  EXPECT_FALSE(holds(std::nullopt, now)) << "no watch holds nothing";
}

TEST_F(CaptureWatchTest, TheQueueCutsItAndRefusesIt) {
  auto watch = take();
  ASSERT_TRUE(watch);
  ASSERT_TRUE(handle->send(command::Heartbeat{}));
  EXPECT_TRUE(holds(watch, now)) << "a heartbeat cuts nothing";
  ASSERT_TRUE(handle->send(command::SetMic{false}));
  EXPECT_FALSE(holds(watch, now)) << "a microphone-off after the request raises the flag";
  EXPECT_FALSE(take()) << "a microphone command waiting in the queue: no watch at all";
  while (!std::holds_alternative<SessionHandle::Empty>(handle->try_take())) {
  }
  ASSERT_TRUE(take());
  ASSERT_TRUE(handle->send(command::SetGate{false}));
  EXPECT_FALSE(take()) << "nor with a gate command waiting";

  while (!std::holds_alternative<SessionHandle::Empty>(handle->try_take())) {
  }
  now.track->muted_ = true;
  EXPECT_FALSE(take()) << "a muted track is not watched";
  now.track->muted_ = false;
  now.publication.reset();
  EXPECT_FALSE(take()) << "nor one without a publication";
}

}  // namespace
