// The music preview over a player of ours on a private session bus: the player is listed, its track
// and position reach the snapshots, play, pause and seek reach the player, what it announces is
// read again, untrusted values read as absent, and its quitting ends the preview with "missing".
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/media_sessions/mpris.h"
#include "base/png.h"
#include "src/music/launch.h"
#include "src/music/session.h"
#include "src/music/sources.h"
#include "tests/support/fake_mpris_player.h"
#include "tests/support/log_capture.h"
#include "tests/support/private_session_bus.h"

namespace quorin::music {

namespace {

using namespace std::chrono_literals;
using records::MusicOutcome;
using records::MusicState;

class MprisPreview : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    test_support::FakeMprisPlayer::ensure_application();
    test_support::BusThread::register_odd_maps();
  }

  void SetUp() override {
    if (bus.address.empty()) GTEST_SKIP() << "no private session bus: " << bus.failure;
    player = std::make_unique<test_support::FakeMprisPlayer>(bus.address, "fakeplayer");
    ASSERT_TRUE(player->ready());
    player->set("PlaybackStatus", QStringLiteral("Paused"), false);
    player->set("Rate", 1.0, false);
    for (const char* flag : {"CanPlay", "CanPause", "CanGoNext", "CanSeek", "CanControl"})
      player->set(flag, true, false);
    player->set("CanGoPrevious", false, false);
    player->set("Position", QVariant::fromValue<qlonglong>(10'000'000), false);
    player->set_metadata(metadata("Песня о море"));
    backend = media_sessions::bus_players(bus.address);
  }

  void TearDown() override {
    if (session) {
      stop_worker(*session);
      EXPECT_TRUE(wait_finished(*session, 20s));
    }
  }

  QVariantMap metadata(const QString& title) {
    return {{"mpris:trackid", test_support::FakeMprisPlayer::object_path("/track/1")},
            {"xesam:title", title},
            {"xesam:artist", QStringList{"Группа", "Солист"}},
            {"mpris:length", QVariant::fromValue<qlonglong>(200'000'000)},
            {"mpris:artUrl", art_address}};
  }

  std::vector<KnownSource> listed() {
    auto got =
        list_sources(Consent{true, true, false, 7}, active, std::make_shared<Wake>(), *backend, *machine_clock());
    EXPECT_TRUE(got) << got.error();
    return got.value_or(std::vector<KnownSource>{});
  }

  void start() {
    auto sources = listed();
    ASSERT_EQ(sources.size(), 1u);
    LaunchRequest request{Consent{true, true, false, 7},
                          1,
                          sources[0].key,
                          sources[0].identity,
                          active,
                          busy,
                          backend,
                          machine_clock(),
                          [this](const Snapshot& s) {
                            std::lock_guard lock(mutex);
                            snapshots.push_back(s);
                          },
                          [this](const CommandReport& r) {
                            std::lock_guard lock(mutex);
                            reports.push_back(r);
                          }};
    auto launched = launch_preview(std::move(request));
    ASSERT_TRUE(std::holds_alternative<std::shared_ptr<PreviewSession>>(launched));
    session = std::get<std::shared_ptr<PreviewSession>>(launched);
  }

  // The newest snapshot that satisfies `match`, waiting up to 20 s for one.
  template <class Match>
  std::optional<Snapshot> snapshot_where(Match match) {
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < until) {
      {
        std::lock_guard lock(mutex);
        for (auto it = snapshots.rbegin(); it != snapshots.rend(); ++it) {
          if (match(*it)) return *it;
        }
      }
      std::this_thread::sleep_for(5ms);
    }
    return std::nullopt;
  }

  // The newest snapshot at `position_ms`, waiting up to 20 s for one.
  std::optional<Snapshot> at_position(std::uint64_t position_ms) {
    return snapshot_where([position_ms](const Snapshot& x) {
      return x.track && x.track->timeline && x.track->timeline->position_ms == position_ms;
    });
  }

  std::optional<CommandReport> settled(std::uint64_t request) {
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < until) {
      {
        std::lock_guard lock(mutex);
        for (const auto& r : reports) {
          if (r.request_id == request && r.settled) return r;
        }
      }
      std::this_thread::sleep_for(5ms);
    }
    return std::nullopt;
  }

  Snapshot with_track() {
    auto s = snapshot_where([](const Snapshot& x) { return x.track.has_value(); });
    EXPECT_TRUE(s) << "no snapshot with a track";
    return s.value_or(Snapshot{});
  }

  static std::string written_art() {
    const auto path =
        std::filesystem::temp_directory_path() / ("quorin-mpris-art-" + std::to_string(::getpid()) + ".png");
    png::Image image{300, 200, std::vector<std::uint8_t>(300 * 200 * 4, 0x7f)};
    auto bytes = png::encode(image).value();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return "file://" + path.string();
  }

  test_support::PrivateSessionBus bus;
  std::unique_ptr<test_support::FakeMprisPlayer> player;
  std::shared_ptr<media_sessions::Backend> backend;
  std::shared_ptr<std::atomic<bool>> active = std::make_shared<std::atomic<bool>>(true);
  std::shared_ptr<std::atomic<bool>> busy = std::make_shared<std::atomic<bool>>(false);
  QString art_address = QString::fromStdString(written_art());
  std::shared_ptr<PreviewSession> session;
  std::mutex mutex;
  std::vector<Snapshot> snapshots;
  std::vector<CommandReport> reports;
};

TEST_F(MprisPreview, ThePlayerIsListedUnderItsDesktopEntryOrItsName) {
  auto sources = listed();
  ASSERT_EQ(sources.size(), 1u);
  EXPECT_EQ(sources[0].key, "fakeplayer");
  player->set("DesktopEntry", QStringLiteral("org.example.Fake"), false, true);
  sources = listed();
  ASSERT_EQ(sources.size(), 1u);
  EXPECT_EQ(sources[0].key, "org.example.Fake");
}

TEST_F(MprisPreview, TheTrackItsArtworkAndPositionReachTheSnapshot) {
  start();
  const auto s = with_track();
  EXPECT_EQ(s.state, MusicState::paused);
  EXPECT_EQ(s.track->title, "Песня о море");
  EXPECT_EQ(s.track->artist, "Группа, Солист");
  ASSERT_TRUE(s.track->timeline);
  EXPECT_EQ(s.track->timeline->duration_ms, 200'000u);
  EXPECT_EQ(s.track->timeline->position_ms, 10'000u);
  ASSERT_TRUE(s.track->art);
  EXPECT_EQ(png::decode(*s.track->art)->width, 128u);
  EXPECT_EQ(s.controls, (ControlFlags{true, true, false, true, true}));
}

TEST_F(MprisPreview, PlayPauseAndSeekReachThePlayerAndWhatItAnnouncesIsReadAgain) {
  start();
  auto s = with_track();
  ASSERT_EQ(queue_control(*session, 1, s.revision, Action::play, 0), std::nullopt);
  ASSERT_TRUE(settled(1));
  EXPECT_EQ(settled(1)->outcome, MusicOutcome::accepted);
  player->set("PlaybackStatus", QStringLiteral("Playing"));
  s = snapshot_where([](const Snapshot& x) { return x.state == MusicState::playing; }).value_or(Snapshot{});
  ASSERT_TRUE(s.track);
  EXPECT_TRUE(s.track->playing);

  ASSERT_EQ(queue_control(*session, 2, s.revision, Action::pause, 0), std::nullopt);
  ASSERT_TRUE(settled(2));
  player->set("PlaybackStatus", QStringLiteral("Paused"));
  s = snapshot_where([](const Snapshot& x) {
        return x.state == MusicState::paused && x.revision > 2;
      }).value_or(Snapshot{});
  ASSERT_TRUE(s.track);

  ASSERT_EQ(queue_control(*session, 3, s.revision, Action::seek, 42'000), std::nullopt);
  ASSERT_TRUE(settled(3));
  EXPECT_EQ(settled(3)->outcome, MusicOutcome::accepted);
  player->seeked(42'000'000);
  auto moved = snapshot_where(
      [](const Snapshot& x) { return x.track && x.track->timeline && x.track->timeline->position_ms == 42'000; });
  EXPECT_TRUE(moved) << "the Seeked position never reached a snapshot";
  EXPECT_EQ(player->calls(), (std::vector<std::string>{"Play", "Pause", "SetPosition /track/1 42000000"}));
}

TEST_F(MprisPreview, UntrustedMetadataReadsAsAbsent) {
  player->set_metadata({{"xesam:title", 42},
                        {"xesam:artist", QString(300, QChar(u'я'))},
                        {"mpris:length", QVariant::fromValue<qlonglong>(-5)},
                        {"mpris:artUrl", QStringLiteral("http://127.0.0.1:9/cover.png")}});
  player->set("Rate", QStringLiteral("fast"), false);
  player->set("CanPause", QStringLiteral("yes"), false);
  start();
  const auto s = with_track();
  EXPECT_EQ(s.track->title, std::nullopt);
  EXPECT_EQ(s.track->artist, std::nullopt);
  EXPECT_EQ(s.track->timeline, std::nullopt);
  EXPECT_EQ(s.track->art, std::nullopt);
  EXPECT_FALSE(s.controls.pause);
  EXPECT_TRUE(s.controls.play);
}

TEST_F(MprisPreview, ASeekedPositionReachesTheSnapshotBeforeThePlayerMovesItsPosition) {
  start();
  ASSERT_TRUE(at_position(10'000));
  // A lazy player: Position still reads 10 s after each seek.
  player->seeked(42'000'000, false);
  EXPECT_TRUE(at_position(42'000)) << "the first seek";
  std::this_thread::sleep_for(250ms);
  player->seeked(80'000'000, false);
  EXPECT_TRUE(at_position(80'000)) << "the second seek, 250 ms later";
}

TEST_F(MprisPreview, AChangeOfStateAfterASeekReadsThePlayersPositionAgain) {
  start();
  ASSERT_TRUE(at_position(10'000));
  player->seeked(42'000'000, false);
  ASSERT_TRUE(at_position(42'000));
  player->set("Position", QVariant::fromValue<qlonglong>(50'000'000), false);
  player->set("PlaybackStatus", QStringLiteral("Stopped"));
  auto stopped = snapshot_where([](const Snapshot& x) { return x.state == MusicState::stopped; });
  ASSERT_TRUE(stopped && stopped->track && stopped->track->timeline);
  EXPECT_EQ(stopped->track->timeline->position_ms, 50'000u);
}

TEST_F(MprisPreview, MetadataOfAnotherMapTypeIsSkippedAndLogged) {
  const std::vector<std::pair<const char*, QVariant>> cases{
      {"a{ss}", QVariant::fromValue(QMap<QString, QString>{{"xesam:title", "Песня"}, {"mpris:length", "200"}})},
      {"a{is}", QVariant::fromValue(QMap<int, QString>{{1, "Песня"}})},
      {"a{si}", QVariant::fromValue(QMap<QString, int>{{"mpris:length", 200}})},
  };
  for (const auto& [signature, typed] : cases) {
    quorin::testing::LogCapture log("app_lib::music");
    player->set("Metadata", typed, false);
    start();
    const auto s = with_track();
    EXPECT_EQ(s.track->title, std::nullopt) << signature;
    EXPECT_EQ(s.track->timeline, std::nullopt) << signature;
    EXPECT_NE(log.all().find(std::string("«") + signature + "» вместо «a{sv}»"), std::string::npos) << log.all();
    // A good map afterwards is read as ever.
    player->set_metadata(metadata("Песня о море"));
    EXPECT_TRUE(snapshot_where([](const Snapshot& x) { return x.track && x.track->title == "Песня о море"; }))
        << signature;
    stop_worker(*session);
    ASSERT_TRUE(wait_finished(*session, 20s));
    session.reset();
    std::lock_guard lock(mutex);
    snapshots.clear();
  }
}

TEST_F(MprisPreview, SignalsOfTheWrongTypesAreSkippedAndLogged) {
  const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");
  const QString mpris = QStringLiteral("org.mpris.MediaPlayer2.Player");
  const QVariant strings = QVariant::fromValue(QMap<QString, QString>{{"PlaybackStatus", "Playing"}});
  const QVariant named = QVariant::fromValue(QVariantMap{{"PlaybackStatus", QStringLiteral("Playing")}});
  struct Case {
    QString interface;
    const char* member;
    QVariantList arguments;
    const char* signature;
  };
  const std::vector<Case> cases{
      {properties, "PropertiesChanged", {mpris, strings, QStringList()}, "sa{ss}as"},
      {properties, "PropertiesChanged", {mpris, named}, "sa{sv}"},
      {properties, "PropertiesChanged", {mpris, named, QVariant::fromValue(QList<int>{1})}, "sa{sv}ai"},
      {properties, "PropertiesChanged", {}, ""},
      {properties, "PropertiesChanged", {42, named, QStringList()}, "ia{sv}as"},
      {mpris, "Seeked", {strings}, "a{ss}"},
      {mpris, "Seeked", {QStringLiteral("42000000")}, "s"},
      {mpris, "Seeked", {QVariant::fromValue<qulonglong>(42'000'000)}, "t"},
      {mpris, "Seeked", {}, ""},
      {mpris, "Seeked", {QVariant::fromValue<qlonglong>(1), QVariant::fromValue<qlonglong>(2)}, "xx"},
  };
  start();
  ASSERT_TRUE(at_position(10'000));
  quorin::testing::LogCapture log("app_lib::music");
  for (const auto& c : cases) player->send(c.interface, QString::fromLatin1(c.member), c.arguments);
  // The signals come in order: once a good one is heard, every wrong one before it was.
  player->seeked(42'000'000, false);
  ASSERT_TRUE(at_position(42'000));
  for (const auto& c : cases) {
    EXPECT_NE(log.all().find(std::string(c.member) + " от "), std::string::npos) << c.member;
    EXPECT_NE(log.all().find(std::string("с типами «") + c.signature + "»"), std::string::npos) << c.signature;
  }
  player->set("PlaybackStatus", QStringLiteral("Playing"));
  EXPECT_TRUE(snapshot_where([](const Snapshot& x) { return x.state == MusicState::playing; }));
}

TEST_F(MprisPreview, APlayerThatQuitsEndsThePreviewWithMissing) {
  start();
  with_track();
  player->quit();
  auto missing = snapshot_where([](const Snapshot& x) { return x.state == MusicState::missing; });
  ASSERT_TRUE(missing);
  EXPECT_FALSE(missing->track);
  EXPECT_TRUE(wait_finished(*session, 20s));
  EXPECT_FALSE(active->load());
}

}  // namespace

}  // namespace quorin::music
