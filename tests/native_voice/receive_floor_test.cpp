// Receive-buffer floors: 20 ms at subscription, 45 ms for a lossy line, back after two clean votes.
#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>

#include "src/native_voice/receive_floor.h"
#include "tests/native_voice/fake_platform.h"
#include "tests/support/log_capture.h"

namespace {

using namespace voice_test;
using quorin::records::InboundLoss;

// One track goes by two names here: the room and the subscriptions say "TR_anna", the statistics
// and the keys of `floors` say "t-anna". `room.track_ids` links them, and without that entry a
// sample could not be matched to its receiver.
class ReceiveFloor : public testing::Test {
 protected:
  ReceiveFloor() {
    room.track_ids["TR_anna"] = "t-anna";
    subscriptions["anna"] = {{"TR_anna", room::TrackSource::microphone, true, true, true}};
  }
  // Cumulative counters of the track "t-anna".
  static InboundLoss at(std::uint64_t packets, std::int64_t lost, std::uint64_t loud = 0, std::uint64_t samples = 0) {
    return {"t-anna", packets, lost, loud, samples, 0, 0};
  }
  void sample(std::vector<InboundLoss> list, bool rebaseline = false) {
    log_jitter_floor(floors, list, subscriptions, rebaseline, room);
  }
  // One more interval of 100 packets with `lost` of them lost.
  void interval(std::int64_t lost) {
    // Lost packets are not among the received ones, so received plus lost grows by exactly 100 and
    // `lost` reads directly as a percentage.
    received += static_cast<std::uint64_t>(100 - lost);
    total_lost += lost;
    sample({at(received, total_lost)});
  }
  std::vector<std::string> floor_calls() {
    std::vector<std::string> out;
    // Taking the calls empties the record, so each check sees only the floors set since the
    // previous one.
    for (auto& c : calls->take()) {
      if (c.starts_with("floor ")) out.push_back(c);
    }
    return out;
  }
  // at() throws for an untracked id, where operator[] would quietly insert an empty entry and
  // change what is being tested.
  const ReceiveFloorState& state() { return floors.at("t-anna"); }

  // The context is not run in this fixture; it only lends the room an executor. It and `calls`
  // must stay declared above `room`, whose initializer uses both.
  boost::asio::io_context io;
  std::shared_ptr<Calls> calls = std::make_shared<Calls>();
  FakeRoom room{io.get_executor(), {}, calls};
  Subscriptions subscriptions;
  ReceiveFloors floors;
  std::uint64_t received = 1000;
  std::int64_t total_lost = 0;
};

TEST_F(ReceiveFloor, TheWorkedSequence) {
  quorin::testing::LogCapture log("app_lib::native_voice");
  auto logger = quorin::log::to("app_lib::native_voice");
  const auto level = logger->level();
  logger->set_level(spdlog::level::info);  // the floor changes are info lines
  apply_default_floor(floors, room, "TR_anna");
  EXPECT_EQ(floor_calls(), std::vector<std::string>{"floor TR_anna 20"});
  apply_default_floor(floors, room, "TR_anna");
  EXPECT_TRUE(floor_calls().empty()) << "a floored track is left alone";
  sample({at(received, total_lost)});
  EXPECT_TRUE(floor_calls().empty()) << "the first sample is only a baseline";

  interval(2);
  EXPECT_EQ(state().loss_score, 2);
  EXPECT_TRUE(floor_calls().empty());
  // A lossy interval adds 2 to the score, so the second one brings it from 2 to 4 and raises the
  // floor.
  interval(2);
  EXPECT_EQ(state().loss_score, 4);
  EXPECT_EQ(floor_calls(), std::vector<std::string>{"floor TR_anna 45"});
  // A clean interval takes off 1. The score falls 4, 3, 2, 1, and the first of these steps gives
  // no vote; the next two give the two votes that lower the floor.
  for (std::uint8_t score : {3, 2}) {
    interval(0);
    EXPECT_EQ(state().loss_score, score);
    EXPECT_TRUE(floor_calls().empty()) << "held at score " << int(score);
  }
  interval(0);
  EXPECT_EQ(floor_calls(), std::vector<std::string>{"floor TR_anna 20"});
  EXPECT_EQ(*state().floor, default_floor_s);
  const auto text = log.all();
  EXPECT_NE(text.find("[натив-голос] пол буфера приёма 45 мс (линия теряет пакеты)"), std::string::npos) << text;
  EXPECT_NE(text.find("[натив-голос] пол буфера приёма 20 мс (потери ушли)"), std::string::npos) << text;
  EXPECT_EQ(text.find("пол буфера приёма 20 мс (линия"), std::string::npos) << "the first setting is not logged";
  logger->set_level(level);

  // One lossy interval between the votes restarts the count.
  interval(2), interval(2);
  EXPECT_EQ(floor_calls(), std::vector<std::string>{"floor TR_anna 45"});
  // Again the first clean interval gives no vote and the second gives one, leaving the floor one
  // vote short of dropping when the loss returns.
  interval(0), interval(0);
  EXPECT_EQ(state().lower_votes, 1);
  interval(2);
  EXPECT_EQ(state().lower_votes, 0);
  interval(0), interval(0);
  EXPECT_TRUE(floor_calls().empty());
  interval(0);
  EXPECT_EQ(floor_calls(), std::vector<std::string>{"floor TR_anna 20"});
}

TEST_F(ReceiveFloor, WhatAnIntervalTells) {
  struct Case {
    const char* what;
    InboundLoss next;
    std::uint8_t score;  // from 2, the next evaluation's score
  };
  // Every case is measured against 1000 received, 0 lost and 100 loud concealed samples. 1099 and
  // 1 make 1 of 100, which is not over 1 %; 1024 and 5 make only 29 packets. The loud case adds
  // 1000 of 48000 samples, about 2 %, and counts although just 10 packets arrived.
  const std::vector<Case> cases{
      {"1 lost of 100 is clean", at(1099, 1), 1},
      {"2 lost of 100 is lossy", at(1098, 2), 4},
      {"29 packets in all tell nothing", at(1024, 5), 2},
      {"no new packet tells nothing", at(1000, 50), 2},
      {"lost going back does not count", at(1100, -3), 2},
      {"loud concealment alone over 1 %", at(1010, 0, 1100, 48000), 4},
      {"concealment going back does not count, 29 packets neither", at(1020, 0, 0, 48000), 2},
  };
  for (const auto& c : cases) {
    floors.clear();
    auto& s = floors["t-anna"];
    s.floor = default_floor_s;
    // Starting at 2 tells the three outcomes apart: 1 is clean, 4 is lossy, 2 means no evaluation.
    // The vote set below makes a reset visible.
    s.loss_score = 2;
    s.lower_votes = 1;
    s.baseline = at(1000, 0, 100, 0);
    sample({c.next});
    EXPECT_EQ(floors.at("t-anna").loss_score, c.score) << c.what;
    if (c.score == 2) {
      EXPECT_EQ(floors.at("t-anna").lower_votes, 0) << c.what << ": no evaluation resets the votes";
    }
    // The baseline moves on even when the interval told nothing, so its packets are not carried
    // into the next one.
    EXPECT_EQ(floors.at("t-anna").baseline->received, c.next.received) << c.what;
  }
}

TEST_F(ReceiveFloor, BaselinesDuplicatesPruningAndMissingTracks) {
  quorin::testing::LogCapture log("app_lib::native_voice");
  auto& s = floors["t-anna"];
  s.floor = lossy_floor_s;
  s.loss_score = 4;
  s.baseline = at(1000, 0);
  sample({at(1100, 50)}, true);
  EXPECT_EQ(state().loss_score, 4) << "a rebaseline changes no score";
  EXPECT_EQ(state().baseline->received, 1100U);
  // Both entries exceed the baseline of 1100; the later, smaller 1120 must not pull it back from
  // 1150.
  sample({at(1150, 50), at(1120, 60)});
  EXPECT_EQ(state().loss_score, 4) << "two entries of one track are not evaluated";
  EXPECT_EQ(state().baseline->received, 1150U) << "the baseline moves only to a larger count";
  EXPECT_TRUE(floor_calls().empty());

  // Tracks absent from a sample are dropped. The reference `s` points into the removed entry, so
  // the checks from here on go through state().
  sample({});
  EXPECT_TRUE(floors.empty()) << "an empty sample empties the map";

  // A track whose subscription-time floor failed gets 20 ms silently on its first sample.
  room.no_receiver.insert("TR_anna");
  // The failed attempt still leaves an entry, with no floor in it, and that is what makes the next
  // sample try again.
  apply_default_floor(floors, room, "TR_anna");
  EXPECT_FALSE(state().floor);
  room.no_receiver.clear();
  // Discards the calls recorded so far, so the check below sees only the retry.
  calls->take();
  sample({at(1300, 0)});
  EXPECT_EQ(floor_calls(), std::vector<std::string>{"floor TR_anna 20"});
  EXPECT_EQ(log.all().find("пол буфера приёма"), std::string::npos);

  // A statistics track among no subscription: warned once, tried again every sample.
  sample({{"t-ghost", 10, 0, 0, 0, 0, 0}, at(1400, 0)});
  sample({{"t-ghost", 20, 0, 0, 0, 0, 0}, at(1500, 0)});
  const auto text = log.all();
  const std::string warning = "[натив-голос] пол буфера: дорожка статистики не найдена среди подписок";
  EXPECT_NE(text.find(warning), std::string::npos);
  // Equal first and last positions mean a single occurrence; the check above is needed because
  // both would also be equal if the text were absent.
  EXPECT_EQ(text.find(warning), text.rfind(warning)) << "once per entry";
  EXPECT_FALSE(floors.at("t-ghost").floor);
}

}  // namespace
