#include "records/music.h"

#include <limits>

#include <gtest/gtest.h>

namespace quorin::records {
namespace {

TEST(MusicWrite, RepliesAndEventsWithEveryKeyPresent) {
  MusicSnapshot playing{5,
                        "spotify",
                        MusicState::playing,
                        MusicTrack{"Песня", "Автор", std::vector<std::uint8_t>{137, 80, 78}, 30400, 200000, 1.0},
                        1,
                        MusicControls{true, true, false, true, true}};
  MusicSnapshot bare = playing;
  bare.track =
      MusicTrack{"", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::numeric_limits<double>::quiet_NaN()};
  bare.state = MusicState::paused;
  MusicSnapshot ended{5, "spotify", MusicState::missing, std::nullopt, std::nullopt, std::nullopt};

  const std::pair<std::string, const char*> cases[] = {
      {MusicNativeStatus{}.serialize(),
       R"({"windows":true,"rollout_enabled":false,"capture_active":false,"control_version":1})"},
      {MusicPreviewBegin{kMaxPageInteger}.serialize(), R"({"generation":9007199254740991})"},
      {serialize_sources(std::vector<MusicSource>{{"spotify", "Spotify"}, {"k2", "Плеер"}}),
       R"([{"key":"spotify","label":"Spotify"},{"key":"k2","label":"Плеер"}])"},
      {playing.serialize(),
       R"({"generation":5,"sourceKey":"spotify","state":"playing","track":{"title":"Песня","artist":"Автор",)"
       R"("artBytes":[137,80,78],"positionMs":30400,"durationMs":200000,"rate":1.0},"revision":1,)"
       R"("controls":{"play":true,"pause":true,"previous":false,"next":true,"seek":true}})"},
      {bare.serialize(),
       R"({"generation":5,"sourceKey":"spotify","state":"paused","track":{"title":"","artist":null,"artBytes":null,)"
       R"("positionMs":null,"durationMs":null,"rate":null},"revision":1,)"
       R"("controls":{"play":true,"pause":true,"previous":false,"next":true,"seek":true}})"},
      {ended.serialize(),
       R"({"generation":5,"sourceKey":"spotify","state":"missing","track":null,"revision":null,"controls":null})"},
      {MusicCommandResult{5, "spotify", 12, MusicOutcome::unknown, false}.serialize(),
       R"({"generation":5,"sourceKey":"spotify","requestId":12,"outcome":"unknown","settled":false})"},
      {MusicCommandResult{5, "spotify", 12, MusicOutcome::invalid_command, true}.serialize(),
       R"({"generation":5,"sourceKey":"spotify","requestId":12,"outcome":"invalid_command","settled":true})"},
      {MusicControlReply{true, std::nullopt}.serialize(), R"({"accepted":true,"reason":null})"},
      {MusicControlReply{false, MusicControlRefusal::stale_command}.serialize(),
       R"({"accepted":false,"reason":"stale_command"})"},
  };
  for (const auto& [written, expected] : cases) EXPECT_EQ(written, expected);
}

}  // namespace
}  // namespace quorin::records
