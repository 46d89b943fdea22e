// Merging a snapshot into the host's held state: the cards' display times, repeats, and which
// changes count as significant.
#include <gtest/gtest.h>

#include <functional>

#include "src/overlay_host/state.h"
#include "tests/overlay_host/fixture.h"

namespace quorin::overlay_host {
namespace {

using namespace std::chrono_literals;
using shell::Json;

const Instant t0 = Instant{} + 1000s;

records::Push read(const Json& payload) {
  auto push = records::Push::read(payload);
  EXPECT_TRUE(push) << (push ? "" : push.error());
  return *push;
}

SessionMeta meta_at(Instant received, double session = 1000.5) { return {{session, 7}, 1, received}; }

std::vector<std::string> held_ids(const OverlayHost& host) {
  std::vector<std::string> ids;
  for (const auto& card : host.cards) ids.push_back(card.id);
  return ids;
}

TEST(ApplyInbox, CardsShowAtMost25SecondsForACallAnd6ForOthersNeverLonger) {
  OverlayHost host;
  auto payload = testing::snapshot();
  payload["deck"] = Json::array({testing::card("call", "call", 60'000), testing::card("dm", "dm", 60'000),
                                 testing::card("short", "mention", 1'000), testing::card("dm", "dm", 500)});
  (void)apply_inbox(host, read(payload), meta_at(t0), t0);
  EXPECT_EQ(held_ids(host), (std::vector<std::string>{"call", "dm", "short"})) << "a repeat is held once";
  EXPECT_EQ(host.deadlines.at("call"), t0 + 25s);
  EXPECT_EQ(host.deadlines.at("dm"), t0 + 6s);
  EXPECT_EQ(host.deadlines.at("short"), t0 + 1s);

  // Sent again later with more time left: the first deadline stands.
  auto again = testing::snapshot(2);
  again["deck"] = Json::array({testing::card("call", "call", 60'000), testing::card("dm", "dm", 60'000)});
  (void)apply_inbox(host, read(again), meta_at(t0 + 3s), t0 + 3s);
  EXPECT_EQ(host.deadlines.at("call"), t0 + 25s);
  EXPECT_EQ(host.deadlines.at("dm"), t0 + 6s);
  EXPECT_FALSE(host.deadlines.contains("short")) << "a card not sent again is forgotten";

  EXPECT_FALSE(drop_stale_entries(host, t0 + 5999ms));
  EXPECT_TRUE(drop_stale_entries(host, t0 + 6s));
  EXPECT_EQ(held_ids(host), std::vector<std::string>{"call"});
  EXPECT_TRUE(host.deadlines.contains("dm")) << "expiry keeps the deadline, so a re-sent card stays expired";
  (void)apply_inbox(host, read(again), meta_at(t0 + 7s), t0 + 7s);
  EXPECT_EQ(held_ids(host), std::vector<std::string>{"call"});
  EXPECT_TRUE(drop_stale_entries(host, t0 + 25s));
  EXPECT_TRUE(host.cards.empty());
}

TEST(ApplyInbox, WhatCountsAsSignificant) {
  struct Case {
    const char* name;
    std::function<void(Json&)> change;
    bool significant;
  };
  const Case cases[] = {
      {"only who speaks", [](Json& s) { s["voice"]["members"][0]["speaking"] = false; }, false},
      {"a higher count", [](Json& s) { s["count"] = 3; }, false},
      {"a lower count", [](Json& s) { s["count"] = 0; }, true},
      {"onlySpeaking",
       [](Json& s) {
         s["settings"]["display"]["onlySpeaking"] = true;
         s["settings"]["maxRows"] = 0;
       },
       true},
      {"maxRows", [](Json& s) { s["settings"]["maxRows"] = 6; }, true},
      {"another channel", [](Json& s) { s["voice"]["channelId"] = "c2"; }, true},
      {"the voice gone", [](Json& s) { s["voice"] = nullptr; }, true},
      {"a card gone", [](Json& s) { s["deck"] = Json::array(); }, true},
  };
  for (const auto& c : cases) {
    OverlayHost host;
    auto first = testing::snapshot();
    first["count"] = 1;
    first["deck"] = Json::array({testing::card("a", "dm", 5000)});
    (void)apply_inbox(host, read(first), meta_at(t0), t0);
    auto next = testing::snapshot(2);
    next["count"] = 1;
    next["deck"] = first["deck"];
    c.change(next);
    EXPECT_EQ(apply_inbox(host, read(next), meta_at(t0 + 1s), t0 + 1s).significant, c.significant) << c.name;
  }
}

TEST(ApplyInbox, AnotherSessionOrOwnerResetsAndAStaleHostIsSignificant) {
  OverlayHost host;
  auto first = testing::snapshot();
  first["deck"] = Json::array({testing::card("a", "dm", 5000)});
  (void)apply_inbox(host, read(first), meta_at(t0), t0);
  auto stale = apply_inbox(host, read(testing::snapshot(2)), meta_at(t0 + 14s), t0 + 14s);
  EXPECT_TRUE(stale.significant);
  EXPECT_FALSE(stale.reset);

  auto other_owner = testing::snapshot(3);
  other_owner["settings"]["owner"] = "u9";
  EXPECT_TRUE(apply_inbox(host, read(other_owner), meta_at(t0 + 15s), t0 + 15s).reset);
  EXPECT_TRUE(apply_inbox(host, read(testing::snapshot(1, 2.5)), meta_at(t0 + 16s, 2.5), t0 + 16s).reset);
  EXPECT_TRUE(has_content(host, t0 + 16s));
  EXPECT_FALSE(has_content(host, t0 + 30s)) << "14 s after it came a snapshot is stale";
}

}  // namespace
}  // namespace quorin::overlay_host
