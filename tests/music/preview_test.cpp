// The music preview as the settings page drives it, over simulated players: listing with its limit,
// the preview's snapshots, the controls and their outcomes, and the ends of a preview.
#include <gtest/gtest.h>

#include "tests/music/preview_host.h"

namespace quorin::music::hosted {

namespace {

Json keys_of(const shell::Reply& listed) {
  Json keys = Json::array();
  for (const auto& s : listed.value) keys.push_back(s["key"]);
  return keys;
}

TEST(MusicSources, ListsEachApplicationOnceWithinTheFirst32Sessions) {
  struct Case {
    const char* what;
    std::vector<std::u16string> ids;
    std::vector<std::string> keys;
  };
  std::vector<std::u16string> forty;
  std::vector<std::string> first32;
  for (int i = 0; i < 40; ++i) {
    const std::string id = "player" + std::to_string(100 + i);
    forty.emplace_back(id.begin(), id.end());
    if (i < 32) first32.push_back(id);
  }
  const std::u16string long_id(129, u'a');
  const std::u16string key65(65, u'b');
  const std::vector<Case> cases{
      {"none", {}, {}},
      {"two sessions of one application", {u"vlc", u"vlc", u"mpv"}, {"vlc", "mpv"}},
      {"a 129-byte id is skipped", {u"vlc", long_id, u"mpv"}, {"vlc", "mpv"}},
      {"a 65-byte id is listed", {key65}, {std::string(65, 'b')}},
      {"an id with a control character is skipped", {u"a\u0007b", u"mpv"}, {"mpv"}},
      {"40 sessions give the first 32", forty, first32},
  };
  for (const auto& c : cases) {
    PreviewHost h;
    for (const auto& id : c.ids) h.sim->add(player(id));
    const auto g = h.begin();
    auto listed = h.call("music_preview_sources", {{"generation", g}});
    ASSERT_TRUE(listed.ok) << c.what << ": " << listed.value.dump();
    EXPECT_EQ(keys_of(listed), Json(c.keys)) << c.what;
  }
}

TEST(MusicSources, TheSeventhListingIn30SecondsIsRefusedUntilTheFirstLeaves) {
  PreviewHost h;
  const auto g = h.begin();
  for (int i = 0; i < 6; ++i) {
    EXPECT_TRUE(h.call("music_preview_sources", {{"generation", g}}).ok) << i;
    h.clock->advance(1s);
  }
  h.clock->advance(23'900ms);  // 29.9 s after the first
  EXPECT_EQ(h.call("music_preview_sources", {{"generation", g}}), refused("rate_limited"));
  h.clock->advance(100ms);
  EXPECT_TRUE(h.call("music_preview_sources", {{"generation", g}}).ok);
}

TEST(MusicSources, AStaleGenerationIsCancelledWithoutCountingAgainstTheLimit) {
  PreviewHost h;
  const auto old = h.begin();
  const auto g = h.begin();
  EXPECT_EQ(g, old + 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(h.call("music_preview_sources", {{"generation", old}}), refused("cancelled"));
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(h.call("music_preview_sources", {{"generation", g}}).ok) << i;
}

TEST(MusicSources, AManagerThatNeverAnswersTimesOutAndAStopCancelsIt) {
  {
    PreviewHost h;
    h.sim->hold_manager = true;
    const auto g = h.begin();
    auto reply = h.host->invoke("main", kPage, "music_preview_sources", Json{{"generation", g}});
    ASSERT_TRUE(h.until([&] { return reply.wait_for(0s) == std::future_status::ready; }));
    EXPECT_EQ(reply.get(), refused("windows_timeout"));
  }
  {
    PreviewHost h;
    h.sim->hold_manager = true;
    const auto g = h.begin();
    auto reply = h.host->invoke("main", kPage, "music_preview_sources", Json{{"generation", g}});
    while (h.sim->manager_requests() == 0) std::this_thread::sleep_for(1ms);
    EXPECT_EQ(h.call("music_native_stop", {{"generation", g}}), (shell::Reply{true, Json(nullptr)}));
    ASSERT_TRUE(h.pump_until([&] { return reply.wait_for(0s) == std::future_status::ready; }));
    EXPECT_EQ(reply.get(), refused("cancelled"));
    EXPECT_EQ(h.sim->pending_manager_cancelled(), 1u);
  }
}

TEST(MusicCommands, RefusalsOfTheCommandsThemselves) {
  PreviewHost h;
  h.sim->add(player(u"vlc"));
  h.sim->add(player(std::u16string(64, u'k')));
  h.sim->add(player(std::u16string(65, u'k')));
  const Json consent{{"explicitConsent", true}, {"authenticated", true}, {"hidden", false}, {"accountEpoch", 7}};
  auto with = [&](Json j, const Json& over) {
    for (auto& [k, v] : over.items()) j[k] = v;
    return j;
  };
  EXPECT_EQ(h.call("music_native_status", Json::object(), "login"), refused("music_window_forbidden"));
  EXPECT_EQ(h.call("music_preview_begin", consent, "login"), refused("music_window_forbidden"));
  EXPECT_EQ(h.call("music_preview_begin", with(consent, {{"explicitConsent", false}, {"authenticated", false}})),
            refused("no_consent"));
  EXPECT_EQ(h.call("music_preview_begin", with(consent, {{"accountEpoch", 0}, {"hidden", true}})),
            refused("unauthenticated"));
  EXPECT_EQ(h.call("music_preview_begin", with(consent, {{"hidden", true}})), refused("hidden"));
  auto status = h.call("music_native_status", Json::object());
  EXPECT_EQ(status.value,
            Json::parse(R"({"windows":true,"rollout_enabled":false,"capture_active":false,"control_version":1})"));

  const auto g = h.begin();
  EXPECT_TRUE(h.call("music_preview_sources", {{"generation", g}}).ok);
  EXPECT_EQ(h.call("music_preview_start", {{"generation", g}, {"sourceKey", std::string(65, 'k')}}),
            refused("no_source"));
  EXPECT_EQ(h.call("music_preview_start", {{"generation", g}, {"sourceKey", std::string(129, 'k')}}),
            refused("no_source"));
  EXPECT_EQ(h.call("music_preview_start", {{"generation", g}, {"sourceKey", "mpv"}}), refused("no_source"));
  EXPECT_EQ(h.call("music_preview_start", {{"generation", g + 1}, {"sourceKey", "vlc"}}), refused("cancelled"));
  EXPECT_TRUE(h.call("music_preview_start", {{"generation", g}, {"sourceKey", std::string(64, 'k')}}).ok);
  EXPECT_EQ(h.call("music_preview_start", {{"generation", g}, {"sourceKey", "vlc"}}), refused("already_started"));

  // A stop naming an older generation leaves the preview as it is.
  EXPECT_EQ(h.call("music_native_stop", {{"generation", g - 1}}), (shell::Reply{true, Json(nullptr)}));
  EXPECT_TRUE(h.until([&] { return h.call("music_native_status", Json::object()).value["capture_active"] == true; }));
}

TEST(MusicCommands, ControlRequestsAreCheckedBeforeTheWorkerSeesThem) {
  PreviewHost h;
  auto vlc = h.sim->add(player(u"vlc"));
  const auto first = h.started("vlc");
  const std::uint64_t rev = first["revision"];
  struct Case {
    const char* what;
    std::string key;
    std::uint64_t request;
    std::uint64_t revision;
    std::string action;
    std::optional<std::uint64_t> position;
    std::string reason;
  };
  const std::uint64_t two53 = std::uint64_t{1} << 53;
  const std::vector<Case> cases{
      {"request id 0", "vlc", 0, rev, "play", {}, "invalid_command"},
      {"request id 2^53", "vlc", two53, rev, "play", {}, "invalid_command"},
      {"revision 2^53", "vlc", 1, two53, "play", {}, "invalid_command"},
      {"upper-case action", "vlc", 1, rev, "PLAY", {}, "invalid_command"},
      {"play with a position", "vlc", 1, rev, "play", 5, "invalid_command"},
      {"seek without a position", "vlc", 1, rev, "seek", {}, "invalid_command"},
      {"seek past a day", "vlc", 1, rev, "seek", 86'400'001, "invalid_command"},
      {"another source", "mpv", 1, rev, "play", {}, "no_source"},
      {"a 65-byte key", std::string(65, 'v'), 1, rev, "play", {}, "no_source"},
      {"a revision no snapshot had", "vlc", 1, rev + 1, "play", {}, "changed"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(h.control(c.key, c.request, c.revision, c.action, c.position),
              Json({{"accepted", false}, {"reason", c.reason}}))
        << c.what;
  }
  // A seek of exactly a day passes the command's own checks and reaches the worker.
  EXPECT_EQ(h.control("vlc", 1, rev, "seek", 86'400'000), Json({{"accepted", true}, {"reason", nullptr}}));
  (void)vlc;
}

TEST(MusicCommands, ABusySlotThenARepeatedRequestId) {
  PreviewHost h;
  auto vlc = h.sim->add(player(u"vlc"));
  const auto first = h.started("vlc");
  const std::uint64_t rev = first["revision"];
  h.sim->update(
      vlc, [](SimulatedPlayer& p) { p.hold_controls = true; }, media_sessions::Change::media);
  // The change moved the revision on; the next snapshot names the new one.
  auto now = h.snapshot_where([&](const Json& s) { return !s["track"].is_null() && s["revision"] != rev; });
  ASSERT_TRUE(now);
  const std::uint64_t rev2 = (*now)["revision"];
  EXPECT_EQ(h.control("vlc", 5, rev, "pause"), Json({{"accepted", false}, {"reason", "changed"}}));
  EXPECT_EQ(h.control("vlc", 5, rev2, "pause"), Json({{"accepted", true}, {"reason", nullptr}}));
  EXPECT_EQ(h.control("vlc", 6, rev2, "play"), Json({{"accepted", false}, {"reason", "busy"}}));
  h.sim->release();
  EXPECT_EQ(h.outcomes(5).back(), (std::pair<std::string, bool>{"accepted", true}));
  auto after = h.snapshot_where([&](const Json& s) { return !s["track"].is_null() && s["revision"] > rev2; });
  ASSERT_TRUE(after);
  EXPECT_EQ(h.control("vlc", 5, (*after)["revision"], "play"),
            Json({{"accepted", false}, {"reason", "stale_command"}}));
}

TEST(MusicPreview, SnapshotsCarryStateTrackControlsAndRevision) {
  PreviewHost h;
  h.sim->add(player(u"vlc", u"  \u200eПесня\u202a   о   море  "));
  const auto s = h.started("vlc");
  EXPECT_EQ(s["generation"], h.generation);
  EXPECT_EQ(s["sourceKey"], "vlc");
  EXPECT_EQ(s["state"], "paused");
  EXPECT_EQ(s["track"]["title"], "Песня о море");
  EXPECT_EQ(s["track"]["artist"], "Группа");
  EXPECT_TRUE(s["track"]["artBytes"].is_null());
  EXPECT_TRUE(s["track"]["positionMs"].is_null());
  EXPECT_EQ(s["controls"], Json::parse(R"({"play":true,"pause":true,"previous":false,"next":true,"seek":true})"));
  EXPECT_GE(s["revision"].get<std::uint64_t>(), 1u);
  EXPECT_EQ(h.call("music_native_status", Json::object()).value["capture_active"], true);
}

TEST(MusicPreview, ATimelineIsSentWithThePositionOfItsReading) {
  PreviewHost h;
  auto p = player(u"vlc");
  p.timeline = media_sessions::Timeline{0, 200'000'0000, 10'000'0000, h.clock->system_ticks()};
  h.sim->add(p);
  const auto s = h.started("vlc");
  EXPECT_EQ(s["track"]["durationMs"], 200'000);
  EXPECT_EQ(s["track"]["rate"], 0.0);  // paused
  EXPECT_EQ(s["track"]["positionMs"], 10'000);
}

TEST(MusicPreview, ControlOutcomes) {
  struct Case {
    const char* what;
    std::string action;
    std::optional<std::uint64_t> position;
    std::function<void(SimulatedPlayer&)> player;
    std::string outcome;
  };
  auto timeline = [](SimulatedPlayer& p) { p.timeline = media_sessions::Timeline{0, 200'000'0000, 0, 0}; };
  const std::vector<Case> cases{
      {"play", "play", {}, [](SimulatedPlayer&) {}, "accepted"},
      {"pause refused by the player", "pause", {}, [](SimulatedPlayer& p) { p.control_answer = false; }, "refused"},
      {"next", "next", {}, [](SimulatedPlayer&) {}, "accepted"},
      {"previous not offered", "previous", {}, [](SimulatedPlayer&) {}, "unsupported"},
      {"seek within the item", "seek", 150'000, timeline, "accepted"},
      {"seek past the end", "seek", 200'001, timeline, "changed"},
      {"seek without a timeline", "seek", 1'000, [](SimulatedPlayer&) {}, "unsupported"},
      {"seek with seeking not offered", "seek", 1'000,
       [&](SimulatedPlayer& p) {
         timeline(p);
         p.playback->controls->seek = false;
       },
       "unsupported"},
      {"controls that cannot be read",
       "play",
       {},
       [](SimulatedPlayer& p) { p.playback->controls.reset(); },
       "unavailable"},
  };
  for (const auto& c : cases) {
    PreviewHost h;
    auto p = player(u"vlc");
    c.player(p);
    h.sim->add(p);
    const auto s = h.started("vlc");
    ASSERT_EQ(h.control("vlc", 1, s["revision"], c.action, c.position), Json({{"accepted", true}, {"reason", nullptr}}))
        << c.what;
    EXPECT_EQ(h.outcomes(1), (std::vector<std::pair<std::string, bool>>{{c.outcome, true}})) << c.what;
  }
}

TEST(MusicPreview, ASeekReachesThePlayerInTicksOfItsTimeline) {
  PreviewHost h;
  auto p = player(u"vlc");
  p.timeline = media_sessions::Timeline{5'000'0000, 200'000'0000, 0, 0};
  h.sim->add(p);
  const auto s = h.started("vlc");
  h.control("vlc", 1, s["revision"], "seek", 42'000);
  EXPECT_EQ(h.outcomes(1).back().first, "accepted");
  const auto asked = h.sim->controls_received();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], (std::pair{media_sessions::Control::seek, std::int64_t{5'000'0000 + 42'000 * 10'000LL}}));
}

TEST(MusicPreview, AControlNotAnsweredIn2SecondsIsUnknownThenSettled) {
  PreviewHost h;
  auto p = player(u"vlc");
  p.hold_controls = true;
  h.sim->add(p);
  const auto s = h.started("vlc");
  h.control("vlc", 1, s["revision"], "play");
  std::vector<Json> reports;
  ASSERT_TRUE(h.until([&] { return !(reports = h.events("music-command")).empty(); }));
  EXPECT_EQ(reports[0]["outcome"], "unknown");
  EXPECT_EQ(reports[0]["settled"], false);
  h.sim->release();
  EXPECT_EQ(h.outcomes(1), (std::vector<std::pair<std::string, bool>>{{"unknown", false}, {"unknown", true}}));
}

TEST(MusicPreview, APlayerThatGoesEndsThePreviewWithMissing) {
  struct Case {
    const char* what;
    std::function<void(PreviewHost&, const std::shared_ptr<media_sessions::SimulatedSession>&)> act;
  };
  const std::vector<Case> cases{
      {"the player quits", [](PreviewHost& h, const auto& s) { h.sim->remove(s); }},
      {"a new session object under the same id",
       [](PreviewHost& h, const auto& s) {
         h.sim->remove(s);
         h.sim->add(player(u"vlc"));
       }},
      {"the player reports closed",
       [](PreviewHost& h, const auto& s) {
         h.sim->update(
             s, [](SimulatedPlayer& p) { p.playback->status = media_sessions::PlaybackStatus::closed; },
             media_sessions::Change::playback);
       }},
  };
  for (const auto& c : cases) {
    PreviewHost h;
    auto vlc = h.sim->add(player(u"vlc"));
    h.started("vlc");
    c.act(h, vlc);
    auto missing = h.snapshot_where([](const Json& s) { return s["state"] == "missing"; });
    ASSERT_TRUE(missing) << c.what;
    EXPECT_TRUE((*missing)["track"].is_null()) << c.what;
    EXPECT_TRUE((*missing)["controls"].is_null()) << c.what;
    // The generation has ended: the page must begin again.
    EXPECT_EQ(h.control("vlc", 9, 1, "play"), Json({{"accepted", false}, {"reason", "cancelled"}})) << c.what;
    EXPECT_TRUE(h.until([&] { return h.call("music_native_status", Json::object()).value["capture_active"] == false; }))
        << c.what;
  }
}

TEST(MusicPreview, MediaPropertiesThatNeverComeEndThePreviewWithError) {
  PreviewHost h;
  auto p = player(u"vlc");
  p.hold_media = true;
  h.sim->add(p);
  const auto g = h.begin();
  h.generation = g;
  ASSERT_TRUE(h.call("music_preview_sources", {{"generation", g}}).ok);
  ASSERT_TRUE(h.call("music_preview_start", {{"generation", g}, {"sourceKey", "vlc"}}).ok);
  auto error = h.snapshot_where([](const Json& s) { return s["state"] == "error"; });
  ASSERT_TRUE(error);
  EXPECT_TRUE((*error)["track"].is_null());
}

TEST(MusicPreview, AfterAStopNothingMoreReachesThePage) {
  PreviewHost h;
  auto vlc = h.sim->add(player(u"vlc"));
  h.started("vlc");
  EXPECT_EQ(h.call("music_native_stop", {{"generation", nullptr}}), (shell::Reply{true, Json(nullptr)}));
  const auto seen = h.events("music-preview").size();
  h.sim->update(
      vlc, [](SimulatedPlayer& p) { p.media.title = u"Другая"; }, media_sessions::Change::media);
  h.pass(2s);
  EXPECT_EQ(h.events("music-preview").size(), seen);
}

TEST(MusicPreview, ChangesWithin250msOfAReadingAreReadOnce) {
  PreviewHost h;
  auto vlc = h.sim->add(player(u"vlc"));
  h.started("vlc");
  h.clock->advance(1s);
  auto titled = [&](const char* title) {
    return [title](const Json& s) { return s["track"].is_object() && s["track"]["title"] == title; };
  };
  auto count = [&](const char* title) {
    auto all = h.events("music-preview");
    return std::ranges::count_if(all, titled(title));
  };
  h.sim->update(
      vlc, [](SimulatedPlayer& p) { p.media.title = u"Вторая"; }, media_sessions::Change::media);
  ASSERT_TRUE(h.pump_until([&] { return count("Вторая") == 1; }));
  // With the clock standing, two more changes wait for the gap and are read as one.
  h.sim->update(
      vlc, [](SimulatedPlayer& p) { p.media.title = u"Третья"; }, media_sessions::Change::media);
  h.sim->update(
      vlc, [](SimulatedPlayer& p) { p.media.title = u"Четвёртая"; }, media_sessions::Change::media);
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(count("Четвёртая"), 0);
  h.clock->advance(250ms);
  ASSERT_TRUE(h.pump_until([&] { return count("Четвёртая") == 1; }));
  EXPECT_EQ(count("Третья"), 0);
}

}  // namespace

}  // namespace quorin::music::hosted
