// The main page's `overlay_push`: who may call it, the snapshot's bounds, and the inbox's sessions.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "tests/overlay_host/fixture.h"

namespace quorin::overlay_host {
namespace {

using shell::Json;
using testing::OverlayShell;
using testing::snapshot;

// The command reports a refusal as a bare JSON string, so replies can be compared with it
// directly.
Json refusal(const std::string& text) { return Json(text); }

TEST(OverlayPush, BoundsOfASnapshot) {
  struct Case {
    const char* name;
    // Applied to a fresh valid snapshot, so a refusal is due to this change alone.
    std::function<void(Json&)> change;
    bool valid;
  };
  // 8 bytes of scheme and 2040 of filler make the longest avatar address accepted; the case that
  // appends one "a" reaches 2049 and is refused.
  const std::string long_https = "https://" + std::string(2040, 'a');  // 2048 bytes
  // Many cases come in pairs on both sides of a limit, such as opacity 0.39 and 0.4 or maxRows 16
  // and 17. Lengths are counted in bytes, so a Cyrillic letter, two bytes in UTF-8, uses up twice
  // as much as a Latin one.
  const Case cases[] = {
      {"as given", [](Json&) {}, true},
      {"seq 0", [](Json& s) { s["seq"] = 0; }, false},
      {"session NaN", [](Json& s) { s["session"][0] = std::nan(""); }, false},
      {"session infinite", [](Json& s) { s["session"][0] = std::numeric_limits<double>::infinity(); }, false},
      {"count 99", [](Json& s) { s["count"] = 99; }, true},
      {"count 100", [](Json& s) { s["count"] = 100; }, false},
      {"opacity 0.39", [](Json& s) { s["settings"]["display"]["opacity"] = 0.39; }, false},
      {"opacity 0.4", [](Json& s) { s["settings"]["display"]["opacity"] = 0.4; }, true},
      {"opacity 1.0", [](Json& s) { s["settings"]["display"]["opacity"] = 1.0; }, true},
      {"opacity 1.01", [](Json& s) { s["settings"]["display"]["opacity"] = 1.01; }, false},
      {"opacity NaN", [](Json& s) { s["settings"]["display"]["opacity"] = std::nan(""); }, false},
      {"maxRows 2", [](Json& s) { s["settings"]["maxRows"] = 2; }, false},
      {"maxRows 3", [](Json& s) { s["settings"]["maxRows"] = 3; }, true},
      {"maxRows 16", [](Json& s) { s["settings"]["maxRows"] = 16; }, true},
      {"maxRows 17", [](Json& s) { s["settings"]["maxRows"] = 17; }, false},
      {"onlySpeaking with maxRows 0",
       [](Json& s) {
         // With onlySpeaking the row limit has to be 0, a value outside the usual 3..16; the next
         // case keeps 3 and is refused for it.
         s["settings"]["display"]["onlySpeaking"] = true;
         s["settings"]["maxRows"] = 0;
       },
       true},
      {"onlySpeaking with maxRows 3",
       [](Json& s) {
         s["settings"]["display"]["onlySpeaking"] = true;
         s["settings"]["maxRows"] = 3;
       },
       false},
      {"onlySpeaking with 5 members",
       [](Json& s) {
         s["settings"]["display"]["onlySpeaking"] = true;
         s["settings"]["maxRows"] = 0;
         // The snapshot has one member already, so these four make five. All of them speak, which
         // leaves their number as the reason for the refusal.
         for (int i = 0; i < 4; ++i) s["voice"]["members"].push_back(testing::member("m" + std::to_string(i), true));
       },
       false},
      {"onlySpeaking with a silent member",
       [](Json& s) {
         s["settings"]["display"]["onlySpeaking"] = true;
         s["settings"]["maxRows"] = 0;
         // Two members would fit; it is the silent one that contradicts onlySpeaking.
         s["voice"]["members"].push_back(testing::member("m", false));
       },
       false},
      {"more members than maxRows",
       [](Json& s) {
         s["settings"]["maxRows"] = 3;
         // One member plus three makes four, one more than the three rows allowed.
         for (int i = 0; i < 3; ++i) s["voice"]["members"].push_back(testing::member("m" + std::to_string(i), false));
       },
       false},
      {"disabled with an owner", [](Json& s) { s["enabled"] = false; }, false},
      {"disabled without owner",
       [](Json& s) {
         s["enabled"] = false;
         // Owner and `enabled` go together: a disabled snapshot must name no owner, an enabled one
         // must. Null counts as missing, as the case after this one shows.
         s["settings"].erase("owner");
       },
       true},
      {"enabled without owner", [](Json& s) { s["settings"]["owner"] = nullptr; }, false},
      {"owner of 128 bytes", [](Json& s) { s["settings"]["owner"] = std::string(128, 'o'); }, true},
      {"owner of 129 bytes", [](Json& s) { s["settings"]["owner"] = std::string(129, 'o'); }, false},
      {"empty owner", [](Json& s) { s["settings"]["owner"] = ""; }, false},
      {"avatar https:// of 8 bytes", [](Json& s) { s["voice"]["members"][0]["avatar"] = "https://"; }, true},
      {"avatar of 2048 bytes", [&](Json& s) { s["voice"]["members"][0]["avatar"] = long_https; }, true},
      {"avatar of 2049 bytes", [&](Json& s) { s["voice"]["members"][0]["avatar"] = long_https + "a"; }, false},
      {"avatar over http", [](Json& s) { s["voice"]["members"][0]["avatar"] = "http://a.ru/x.png"; }, false},
      {"avatar as data", [](Json& s) { s["voice"]["members"][0]["avatar"] = "data:image/png;base64,AA"; }, false},
      {"avatar null", [](Json& s) { s["voice"]["members"][0]["avatar"] = nullptr; }, true},
      {"empty channel id", [](Json& s) { s["voice"]["channelId"] = ""; }, false},
      {"channel id of 129 bytes", [](Json& s) { s["voice"]["channelId"] = std::string(129, 'c'); }, false},
      {"member name of 385 bytes", [](Json& s) { s["voice"]["members"][0]["name"] = std::string(385, 'n'); }, false},
      {"three cards",
       [](Json& s) {
         // `count` stays 0 with three cards in the deck, so the two are not required to agree.
         for (const char* id : {"a", "b", "c"}) s["deck"].push_back(testing::card(id, "dm", 1000));
       },
       true},
      {"four cards",
       [](Json& s) {
         for (const char* id : {"a", "b", "c", "d"}) s["deck"].push_back(testing::card(id, "dm", 1000));
       },
       false},
      {"card text of 1121 bytes",
       [](Json& s) {
         auto c = testing::card("a", "mention", 1000);
         c["text"] = std::string(1121, 't');
         s["deck"].push_back(c);
       },
       false},
      {"card avatar over another scheme",
       [](Json& s) {
         auto c = testing::card("a", "call", 1000);
         c["avatar"] = "ftp://x/y";
         s["deck"].push_back(c);
       },
       false},
      {"watch entry of 257 bytes", [](Json& s) { s["settings"]["watch"].push_back(std::string(257, 'w')); }, false},
      {"1025 watch entries",
       [](Json& s) {
         // These come on top of the entry already in the snapshot.
         for (int i = 0; i < 1025; ++i) s["settings"]["watch"].push_back("g" + std::to_string(i) + ".exe");
       },
       false},
      {"a huge text", [](Json& s) { s["voice"]["channel"] = std::string(1 << 20, 'x'); }, false},
      {"no record at all",
       [](Json& s) {
         // Replaces the whole payload, so the check has to cope with a root that is not an object
         // before it looks up any field.
         s = Json::array({1, 2});
       },
       false},
      {"deep nesting",
       [](Json& s) {
         // Built in place: a copy of it would recurse as deep as it is.
         Json deep = Json::array();
         Json* inner = &deep;
         // Each array gets a single element, so its storage does not grow again and `inner` stays
         // valid while the next level is added.
         for (int i = 0; i < 100000; ++i) inner = &inner->emplace_back(Json::array());
         s["voice"] = std::move(deep);
       },
       false},
  };
  for (const auto& c : cases) {
    // A new shell for each case: seq 1 of the same session would otherwise be a repeat, and an
    // earlier case's snapshot could still be pending.
    OverlayShell overlay;
    Json payload = snapshot();
    c.change(payload);
    // Moved, not copied, for the same reason as in the deep case: copying that payload would
    // recurse through all its levels.
    auto reply = overlay.push(std::move(payload));
    if (c.valid) {
      EXPECT_TRUE(reply.ok) << c.name << ": " << reply.value;
      EXPECT_EQ(reply.value, true) << c.name;
    } else {
      EXPECT_FALSE(reply.ok) << c.name;
      EXPECT_EQ(reply.value, refusal("invalid-overlay-snapshot")) << c.name;
      // A refused snapshot must leave no trace: nothing may be pending for the host to pick up.
      std::lock_guard lock(overlay.inbox().mutex);
      EXPECT_FALSE(overlay.inbox().pending) << c.name;
    }
  }
}

TEST(OverlayPush, OnlyTheMainWindowsOwnPageMayPush) {
  OverlayShell overlay;
  // "other" shows a page of the same local origin, so the window's label decides here; in the next
  // line the label is right and the page is foreign.
  EXPECT_EQ(overlay.push(snapshot(), "other").value, refusal("overlay-unavailable"));
  EXPECT_EQ(overlay.push(snapshot(), "main", "https://quoval.ru/channels").value, refusal("overlay-unavailable"));
  // The caller is refused before its snapshot is looked at.
  EXPECT_EQ(overlay.push(Json::object(), "other").value, refusal("overlay-unavailable"));
  // Hiding "main" while a "login" window exists blocks the push. Once "main" is shown again the
  // push is taken although "login" is still there.
  ASSERT_TRUE(overlay.host->create_window({.label = "login", .url = "index.html"}));
  ASSERT_TRUE(overlay.host->hide_window("main"));
  EXPECT_EQ(overlay.push(snapshot()).value, refusal("overlay-unavailable"));
  ASSERT_TRUE(overlay.host->show_window("main"));
  EXPECT_EQ(overlay.push(snapshot()).value, true);
}

TEST(OverlayPush, WatchEntriesAreLowerCasedByTheFullMapping) {
  OverlayShell overlay;
  auto payload = snapshot();
  payload["settings"]["watch"] = Json::array({"Game.EXE", "İGRA.EXE", "STRAßE.exe"});
  ASSERT_EQ(overlay.push(payload).value, true);
  std::lock_guard lock(overlay.inbox().mutex);
  const std::set<std::string> lowered{"game.exe", "i\xcc\x87gra.exe", "straße.exe"};
  EXPECT_EQ(overlay.inbox().pending->settings.watch, lowered);
}

TEST(OverlayPush, SessionsAndSequenceNumbers) {
  OverlayShell overlay;
  auto& inbox = overlay.inbox();
  // Starts at 2 so that both an equal and a lower seq can follow.
  ASSERT_EQ(overlay.push(snapshot(2)).value, true);
  auto pending_seq = [&] {
    // The lock ends with the lambda, so it is not held while the next push runs.
    std::lock_guard lock(inbox.mutex);
    return inbox.meta->seq;
  };
  // A repeated or older seq answers true and changes nothing.
  auto repeat = snapshot(2);
  // Marks the repeat: had it been stored, the pending count below would be 5 instead of 0.
  repeat["count"] = 5;
  EXPECT_EQ(overlay.push(repeat).value, true);
  EXPECT_EQ(overlay.push(snapshot(1)).value, true);
  EXPECT_EQ(pending_seq(), 2u);
  {
    std::lock_guard lock(inbox.mutex);
    EXPECT_EQ(inbox.pending->count, 0);
  }
  // A new session retires the old one for good, whatever its seq.
  EXPECT_EQ(overlay.push(snapshot(1, 2000.5)).value, true);
  // Seq 3 is higher than the 2 this session had reached, but a retired session is refused before
  // its seq could matter.
  EXPECT_EQ(overlay.push(snapshot(3)).value, false);
  // After 8 newer sessions the oldest retired one is taken again (kept as designed).
  for (int i = 0; i < 8; ++i) ASSERT_EQ(overlay.push(snapshot(1, 3000.5 + i)).value, true);
  // The loop brings in sessions 3000.5 to 3007.5. With 1000.5 and 2000.5 that makes nine retired
  // ones, more than are remembered, so 1000.5 has dropped off the list and counts as new.
  EXPECT_EQ(overlay.push(snapshot(9)).value, true);
  // A session differing only in its tag is another session.
  EXPECT_EQ(overlay.push(snapshot(10, 1000.5, 8)).value, true);
  // Tag 8 took over in the push before and retired tag 7, so the higher seq does not help.
  EXPECT_EQ(overlay.push(snapshot(11, 1000.5, 7)).value, false);
}

TEST(OverlayPush, ABurstWakesTheHostOnceAndKeepsTheNewest) {
  OverlayShell overlay;
  // No `settle` between the pushes: the host has not run, so each snapshot replaces the one still
  // waiting.
  for (std::uint64_t seq = 1; seq <= 5; ++seq) ASSERT_EQ(overlay.push(snapshot(seq)).value, true);
  {
    std::lock_guard lock(overlay.inbox().mutex);
    EXPECT_EQ(overlay.inbox().pending->seq, 5u);
  }
  // One task for five pushes: while a wake-up is queued, later pushes add none, and the host finds
  // the newest snapshot when it runs.
  EXPECT_EQ(overlay.host->run_pending(), 1u);
}

TEST(OverlayPush, AClosedInboxAnswersFalse) {
  OverlayShell overlay;
  shutdown(*overlay.host);
  // A closed inbox gives the value false, not one of the refusal texts, even for a valid snapshot
  // from the right page.
  EXPECT_EQ(overlay.push(snapshot()).value, false);
  EXPECT_TRUE(overlay.inbox().closed);
}

TEST(OverlayPush, AMainPageLoadRetiresTheSession) {
  OverlayShell overlay;
  ASSERT_EQ(overlay.push(snapshot(1)).value, true);
  on_main_page_load(*overlay.host);
  // The same session goes on with a higher seq and is still turned away, as a reloaded page starts
  // a session of its own.
  EXPECT_EQ(overlay.push(snapshot(2)).value, false);
  // A new session may begin at seq 1 again, because numbers are compared within one session.
  EXPECT_EQ(overlay.push(snapshot(1, 5000.5)).value, true);
}

}  // namespace
}  // namespace quorin::overlay_host
