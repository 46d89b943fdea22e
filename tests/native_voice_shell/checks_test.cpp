// The shared checks as tables: the calling window and its page, the room address, the token's
// shape, device identifiers and the session rule of the steering commands.
#include "tests/native_voice_shell/fixture.h"

#include "src/native_voice/glue/checks.h"
#include "src/native_voice/glue/media_room.h"
#include "src/native_voice/session_senders.h"

namespace voice_shell_test {
namespace {

using VoiceChecks = VoiceShell;

TEST_F(VoiceChecks, EveryCommandChecksTheWindowThenThePage) {
  const char* names[] = {"native_voice_supported",
                         "native_voice_capabilities",
                         "native_voice_devices",
                         "native_voice_start",
                         "native_voice_stop",
                         "native_voice_event_ack",
                         "native_voice_alive",
                         "native_voice_stats",
                         "native_voice_set_mic",
                         "native_voice_set_deafen",
                         "native_voice_set_peer_volume",
                         "native_voice_heartbeat",
                         "native_voice_set_screen_volume",
                         "native_voice_set_gate",
                         "native_voice_ptt_follow",
                         "native_voice_set_devices",
                         "native_voice_set_processing",
                         "native_voice_set_meters"};
  for (const char* name : names) {
    EXPECT_EQ(outcome(name, Json::object(), "overlay"), "не для этого окна") << name;
    host->page_loaded("main", foreign_page);
    EXPECT_EQ(outcome(name, Json::object()), "не со своей страницы") << name;
    host->page_loaded("main", own_page);
  }
  EXPECT_EQ(voice()->session_counter->load(), 0U) << "a refused start draws no number";
}

TEST_F(VoiceChecks, OnlyTheShellsOwnOriginIsItsPage) {
  struct Case {
    const char* page;
    bool own;
  };
  const Case cases[] = {
      {"quorin://localhost/", true},
      {"quorin://localhost/any/path?query=1#frag", true},
      {"quorin://LOCALHOST/index.html", false},  // the host of a scheme of its own keeps its case
      {"quorin://user:pw@localhost/", false},
      {"quorin://localhost:8080/", false},
      {"quorin://other/", false},
      {"https://localhost/", false},
      {"about:blank", false},
  };
  for (const auto& c : cases) {
    host->page_loaded("main", c.page);
    EXPECT_EQ(glue::check_page(*host, "main").has_value(), c.own) << c.page;
  }
  EXPECT_EQ(glue::check_page(*host, "gone").error(), "адрес окна: window gone not found");
}

TEST(RoomAddress, AllowListedWssHostsWithoutPortOrQuery) {
  const std::vector<std::string> hosts = glue::default_media_hosts();
  ASSERT_EQ(hosts.size(), 6U);
  struct Case {
    std::string url;
    bool allowed;
  };
  const Case cases[] = {
      {"wss://media1.quoval.ru", true},
      {"wss://media1.quoval.ru/rtc/any?", false},
      {"wss://media-fi-1.quoval.ru/some/path", true},
      {"wss://media-fi-2.quoval.ru/rtc", true},
      {"wss://MEDIA1.Quoval.RU/", true},
      {"wss://media1.quoval.ru:443/", true},
      {"wss://media1.quoval.ru:8443/", false},
      {"wss://media1.quoval.ru/?room=1", false},
      {"wss://media1.quoval.ru/#x", false},
      {"ws://media1.quoval.ru/", false},
      {"https://media1.quoval.ru/", false},
      {"wss://user@media1.quoval.ru/", false},
      {"wss://media1.quoval.ru.evil.example/", false},
      {"wss://evil.example/media1.quoval.ru", false},
      {"media1.quoval.ru", false},
      {"wss://media1.quoval.ru/" + std::string(2048, 'a'), false},
  };
  for (const auto& c : cases) EXPECT_EQ(glue::room_address_allowed(c.url, hosts), c.allowed) << c.url;
}

TEST(RoomAddress, TheSettingNamesTheHostsAndTheCertificate) {
  auto setting = glue::media_room_setting("LocalHost, ,media1.quoval.ru", "/tmp/ca.pem");
  EXPECT_EQ(setting.hosts, (std::vector<std::string>{"localhost", "media1.quoval.ru"}));
  EXPECT_EQ(setting.ca_file, "/tmp/ca.pem");
  EXPECT_TRUE(glue::room_address_allowed("wss://localhost/", setting.hosts));
  EXPECT_FALSE(glue::room_address_allowed("wss://localhost:7443/", setting.hosts)) << "the port rule holds";
  EXPECT_EQ(glue::media_room_setting(std::nullopt, std::nullopt).hosts, glue::default_media_hosts());
  EXPECT_EQ(glue::media_room_setting(",", "").hosts, glue::default_media_hosts());
  EXPECT_FALSE(glue::media_room_setting(",", "").ca_file);
}

TEST(RoomAddress, AnEntryWithAPortTakesThatHostAndPortOnly) {
  const auto hosts = glue::media_room_setting("LocalHost:7443, media1.quoval.ru:443", std::nullopt).hosts;
  EXPECT_EQ(hosts, (std::vector<std::string>{"localhost:7443", "media1.quoval.ru"}));
  struct Case {
    std::string url;
    bool allowed;
  };
  const Case cases[] = {
      {"wss://localhost:7443/", true},
      {"wss://LOCALHOST:7443/rtc", true},
      {"wss://localhost/", false},
      {"wss://localhost:443/", false},
      {"wss://localhost:7444/", false},
      {"wss://localhost:07443/", true},
      {"wss://127.0.0.1:7443/", false},
      {"wss://evil.example:7443/", false},
      {"wss://localhost:7443.evil.example/", false},
      {"wss://user@localhost:7443/", false},
      {"wss://localhost:7443/?room=1", false},
      {"ws://localhost:7443/", false},
      {"wss://media1.quoval.ru/", true},
      {"wss://media1.quoval.ru:443/", true},
      {"wss://media1.quoval.ru:8443/", false},
  };
  for (const auto& c : cases) EXPECT_EQ(glue::room_address_allowed(c.url, hosts), c.allowed) << c.url;
}

TEST(TokenShape, ThreeNonEmptyPartsOfTheUrlSafeAlphabet) {
  struct Case {
    std::string token;
    bool shaped;
  };
  const Case cases[] = {
      {"aaa.bbb.ccc", true},
      {"eyJh-_=.e30.sig-_=", true},
      {"aaa.bbb", false},
      {"aaa..ccc", false},
      {".bbb.ccc", false},
      {"aaa.bbb.", false},
      {"aaa.bbb.ccc.ddd", false},
      {"aa+a.bbb.ccc", false},
      {"aaa.b/bb.ccc", false},
      {"aaa.bbb.cc c", false},
      {"aaa.bbb.ccж", false},
      {"a." + std::string(8188, 'b') + ".c", true},
      {"a." + std::string(8189, 'b') + ".c", false},
  };
  for (const auto& c : cases) EXPECT_EQ(glue::token_shaped(c.token), c.shaped) << c.token.substr(0, 40);
}

TEST(DeviceArgument, AtMost1024BytesWithoutControlCharacters) {
  struct Case {
    const char* what;
    std::optional<std::string> device;
    bool valid;
  };
  const Case cases[] = {
      {"none", std::nullopt, true},
      {"empty", "", true},
      {"1024 bytes", std::string(1024, 'd'), true},
      {"1025 bytes", std::string(1025, 'd'), false},
      {"a tab", "mic\tone", false},
      {"DEL", "mic\x7F", false},
      {"U+0085", "mic\xC2\x85", false},
      {"U+009F", "mic\xC2\x9F", false},
      {"é", "micr\xC3\xA9", true},
      {"U+00A0", "mic\xC2\xA0", true},
  };
  for (const auto& c : cases) {
    auto checked = nv::validate_device_argument(c.device);
    EXPECT_EQ(checked.has_value(), c.valid) << c.what;
    if (!checked) {
      EXPECT_EQ(checked.error(), "invalid native audio device") << c.what;
    }
  }
  EXPECT_EQ(glue::closed_reason("invalid native audio device"), "NATIVE_VOICE_CLOSED:invalid native audio device");
}

TEST_F(VoiceChecks, TheSessionRuleForIdleRaisingAndRunning) {
  struct Case {
    const char* state;
    Json session;
    std::string outcome;
  };
  const Case cases[] = {
      {"idle", nullptr, "сеанса нет"},
      {"idle", 3, "сеанса нет"},
      {"raising", nullptr, "сеанса нет"},
      {"raising", 3, "сеанс сменился"},
      {"raising", 4, "сеанс сменился"},
      {"running", nullptr, "ok"},
      {"running", 3, "ok"},
      {"running", 4, "сеанс сменился"},
  };
  for (const auto& c : cases) {
    const std::string state = c.state;
    if (state == "raising") install_starting(3);
    if (state == "running") install_running(3);
    Json args{{"session", c.session}, {"enabled", true}};
    EXPECT_EQ(outcome("native_voice_set_mic", args), c.outcome) << c.state << " " << c.session;
    EXPECT_EQ(outcome("native_voice_heartbeat", {{"session", c.session}}), c.outcome) << c.state << " " << c.session;
    auto v = voice();
    auto found = glue::current_session(
        *v->slot, c.session.is_null() ? std::nullopt : std::optional<std::uint64_t>(c.session.get<std::uint64_t>()));
    if (c.outcome == "сеанс сменился") {
      EXPECT_EQ(found.error(), "сеанс сменился") << c.state;
    } else {
      ASSERT_TRUE(found) << c.state;
      EXPECT_EQ(*found != nullptr, c.outcome == "ok") << c.state;
      if (*found) nv::release_shared_state(*found);
    }
    std::lock_guard guard(v->slot->lock);
    v->slot->state = quorin::голос_натив::Empty{};
  }
}

}  // namespace
}  // namespace voice_shell_test
