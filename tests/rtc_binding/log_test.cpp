// libwebrtc's log lines in the application log: trimming, levels, one sink, no credentials.
#include <gtest/gtest.h>

#include <mutex>
#include <regex>
#include <spdlog/sinks/base_sink.h>

#include "rtc_binding/native/core.h"
#include "rtc_binding/native/log_redaction.h"
#include "tests/rtc_binding/loopback.h"

namespace {

using namespace rtc_test;
namespace factory_ops = quorin::rtc_binding::peer_connection_factory;

// spdlog's base_sink calls sink_it_ and flush_ with mutex_ already held. The two public methods
// are called from the test, so they take the same mutex themselves.
class CollectingSink : public spdlog::sinks::base_sink<std::mutex> {
 public:
  // Returns a copy, so the caller can walk it while libwebrtc's threads go on logging.
  std::vector<std::pair<spdlog::level::level_enum, std::string>> lines() {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
  }

 protected:
  // Stores the bare payload, without spdlog's pattern, so the tests compare exact message text.
  // The payload is a view that lasts only for the call, hence the copied string.
  void sink_it_(const spdlog::details::log_msg& message) override {
    lines_.emplace_back(message.level, std::string(message.payload.begin(), message.payload.end()));
  }
  void flush_() override {}

 private:
  std::vector<std::pair<spdlog::level::level_enum, std::string>> lines_;
};

class LogForwarding : public ::testing::Test {
 protected:
  // At trace level the debug lines reach the sink too; most of the expected lines below are debug.
  void SetUp() override {
    auto& logger = quorin::rtc_binding::native::log_target();
    logger.set_level(spdlog::level::trace);
    logger.sinks().push_back(sink);
  }
  void TearDown() override {
    auto& sinks = quorin::rtc_binding::native::log_target().sinks();
    // Removes this fixture's own sink by pointer and leaves the logger's other sinks alone.
    std::erase(sinks, sink);
    quorin::rtc_binding::native::log_target().set_level(spdlog::level::info);
  }
  // The line made of `line`; libwebrtc's own lines ("(file.cc:12): ...") may arrive meanwhile.
  std::pair<spdlog::level::level_enum, std::string> forwarded(const std::string& line, int severity) {
    // Drops whatever arrived before, so that exactly one remaining line can be demanded.
    sink->clear();
    factory_ops::forward_webrtc_log(line, severity);
    std::vector<std::pair<spdlog::level::level_enum, std::string>> ours;
    for (auto& entry : sink->lines()) {
      // A test line must therefore not begin with "(", or it would be filtered out along with
      // libwebrtc's own.
      if (!entry.second.starts_with("(")) ours.push_back(std::move(entry));
    }
    // With no line the failure is recorded here and the caller gets level off and an empty text,
    // instead of front() on an empty vector.
    EXPECT_EQ(ours.size(), 1u) << line;
    return ours.empty() ? std::pair{spdlog::level::off, std::string()} : ours.front();
  }
  std::shared_ptr<CollectingSink> sink = std::make_shared<CollectingSink>();
};

// A line becomes a warning only when it has severity 2 or more and one of the two markers in exact
// case; a plain error stays at debug. One trailing "\n" or "\r\n" is cut: "two\r\n\r\n" keeps its
// first break, and a lone "\r" is not a break.
TEST_F(LogForwarding, TrimsOneLineBreakAndRaisesOnlyDeviceAndSchedulerWarnings) {
  using spdlog::level::debug;
  using spdlog::level::warn;
  struct Case {
    std::string line;
    int severity;
    spdlog::level::level_enum level;
    std::string message;
  };
  const Case cases[] = {
      {"AdmProxy: start failed\r\n", 2, warn, "AdmProxy: start failed"},
      {"AdmProxy: start failed\r\n", 1, debug, "AdmProxy: start failed"},
      {"QUORIN MMCSS: x stays\n", 3, warn, "QUORIN MMCSS: x stays"},
      {"quorin mmcss: lower case\n", 3, debug, "quorin mmcss: lower case"},
      {"plain error", 3, debug, "plain error"},
      {"\n", 1, debug, ""},
      {"two\r\n\r\n", 0, debug, "two\r\n"},
      {"lone cr\r", 1, debug, "lone cr\r"},
  };
  for (const auto& c : cases) {
    const auto [level, message] = forwarded(c.line, c.severity);
    EXPECT_EQ(level, c.level) << c.line;
    EXPECT_EQ(message, c.message) << c.line;
  }
}

// Calls the redaction directly, without a logger or a connection. A quoted value runs to its
// closing quote, across spaces and escaped quotes, while an unquoted one stops at white space, "&"
// or ";". The key and its punctuation stay. Text already redacted comes out the same, an empty
// value is left alone, and the longer word "credentials" does not count as the key.
TEST(LogRedaction, KeyedSecretsGoWhateverTheKeysCaseAndQuoting) {
  const std::pair<std::string, std::string> cases[] = {
      {"a=ice-pwd:Lx2Bs0rTQ8aZkqv1\r\n", "a=ice-pwd:[credential redacted]\r\n"},
      {"a=ICE-PWD:Lx2Bs0rTQ8aZkqv1 next", "a=ICE-PWD:[credential redacted] next"},
      {"Set ICE ufrag: u1 pwd: Lx2Bs0rTQ8aZkqv1 on transport 0",
       "Set ICE ufrag: u1 pwd: [credential redacted] on transport 0"},
      {R"({"ufrag":"u1","pwd":"Lx2B+s0r/TQ8"})", R"({"ufrag":"u1","pwd":"[credential redacted]"})"},
      {R"(body {\"IcePwd\":\"Lx2B+s0r\",\"x\":1})", R"(body {\"IcePwd\":\"[credential redacted]\",\"x\":1})"},
      {R"({"username":"u","Password": "hunter 2"})", R"({"username":"u","Password": "[credential redacted]"})"},
      {R"({"pwd":"a\"b\\","n":1})", R"({"pwd":"[credential redacted]","n":1})"},
      {"turn password=hunter2&user=u", "turn password=[credential redacted]&user=u"},
      {"PASSWORD = hunter2; next", "PASSWORD = [credential redacted]; next"},
      {R"({"urls":["turn:h"],"credential":"Tz9-pass!word"})",
       R"({"urls":["turn:h"],"credential":"[credential redacted]"})"},
      {"'Credential': 'Tz9'", "'Credential': '[credential redacted]'"},
      // No ':' or '=' after the key: prose, and the replacement text itself, stay.
      {"password changed, credential [credential redacted] kept",
       "password changed, credential [credential redacted] kept"},
      {"pwd:[credential redacted] again", "pwd:[credential redacted] again"},
      {"credentials: none, pwd=", "credentials: none, pwd="},
  };
  for (const auto& [line, redacted] : cases) {
    EXPECT_EQ(quorin::rtc_binding::native::redact_credentials(line), redacted) << line;
  }
}

TEST_F(LogForwarding, CredentialsNeverReachTheLog) {
  auto factory = factory_ops::create_peer_connection_factory(false, false);
  auto configuration = loopback_configuration();
  // This server's user name and password are the values looked for below, so the connection has to
  // exist before the first line is forwarded.
  configuration.ice_servers.push_back({{"turn:127.0.0.1:3478?transport=udp"}, "turn-user-7f3a", "Tz9-pass!word"});
  auto connection = factory_ops::create_peer_connection(factory, configuration);
  ASSERT_TRUE(connection);
  // Nothing in this line marks the values with a ":" or "=", so they are recognised by the values
  // themselves, as configured on the connection.
  EXPECT_EQ(forwarded("TurnPort: user turn-user-7f3a pw Tz9-pass!word", 1).second,
            "TurnPort: user [credential redacted] pw [credential redacted]");
  EXPECT_EQ(forwarded("a=ice-pwd:Lx2Bs0rTQ8aZkqv1 next", 0).second, "a=ice-pwd:[credential redacted] next");
  quorin::rtc_binding::peer_connection::close(*connection);

  // A whole negotiation at verbose level: neither side's ice-pwd appears anywhere.
  sink->clear();
  Peer offerer, answerer;
  offerer.pc = *factory_ops::create_peer_connection(factory, configuration);
  answerer.pc = *factory_ops::create_peer_connection(factory, loopback_configuration());
  record_events(offerer);
  record_events(answerer);
  // Gives the offer a media section; without one there would be no ICE transport and no ice-pwd to
  // look for.
  ASSERT_TRUE(quorin::rtc_binding::peer_connection::create_data_channel(offerer.pc, "x", {}));
  ASSERT_TRUE(negotiate(offerer, answerer));
  std::vector<std::string> passwords;
  // Each side generates its own password, so both local descriptions are read.
  for (auto* peer : {&offerer, &answerer}) {
    auto description = quorin::rtc_binding::peer_connection::local_description(peer->pc);
    ASSERT_TRUE(description);
    const auto sdp = quorin::rtc_binding::jsep::session_description_to_string(*description);
    std::smatch match;
    // The match points into sdp, which therefore has to be a named string that outlives it; the
    // password is then copied out.
    ASSERT_TRUE(std::regex_search(sdp, match, std::regex("a=ice-pwd:(\\S+)")));
    passwords.push_back(match[1]);
  }
  quorin::rtc_binding::peer_connection::close(offerer.pc);
  quorin::rtc_binding::peer_connection::close(answerer.pc);
  // Taken after both connections are closed, so lines logged while closing are searched as well.
  const auto lines = sink->lines();
  // An empty log would pass the search below without proving anything.
  EXPECT_GT(lines.size(), 10u);
  for (const auto& [level, message] : lines) {
    for (const auto& password : passwords) {
      EXPECT_EQ(message.find(password), std::string::npos) << message;
    }
    EXPECT_EQ(message.find("Tz9-pass!word"), std::string::npos) << message;
  }
}

}  // namespace
