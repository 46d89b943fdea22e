// The command bodies on the in-process shell: answers without a session, the start's argument
// checks, acknowledgements and event delivery, and the gate setters of push-to-talk following.
#include "tests/native_voice_shell/fixture.h"

#include "src/native_voice/glue/delivery.h"
#include "src/native_voice/glue/event_stream.h"

namespace voice_shell_test {
namespace {

namespace ev = quorin::records::voice_event;
using VoiceCommands = VoiceShell;

// With the slot empty, commands that change a session are refused, while questions and clean-up
// calls still get an answer: alive gives false, stop gives AlreadyGone and stats gives null. The
// acknowledgement for session 9 is accepted too, because a well-formed pair of numbers that
// matches no stream is ignored rather than treated as an error.
TEST_F(VoiceCommands, WithoutASession) {
  EXPECT_EQ(outcome("native_voice_set_mic", {{"session", nullptr}, {"enabled", true}}), "сеанса нет");
  EXPECT_EQ(call("native_voice_alive").value, false);
  EXPECT_EQ(call("native_voice_stop", {{"session", nullptr}}).value, "AlreadyGone");
  EXPECT_EQ(call("native_voice_stats", {{"session", nullptr}}).value, nullptr) << "no session is no error";
  EXPECT_EQ(outcome("native_voice_event_ack", {{"session", 9}, {"sequence", 1}}), "ok");
  EXPECT_EQ(outcome("native_voice_set_devices", {{"session", nullptr}, {"recording", "mic"}}), "сеанса нет");
  EXPECT_EQ(call("native_voice_supported").value, true);
  auto capabilities = call("native_voice_capabilities").value;
  // These are the two names from the comma-separated setting that the fixture registers the
  // commands with, in the same order.
  EXPECT_EQ(capabilities["sfu_hosts"], Json::array({"media1.quoval.ru", "localhost"}));
  EXPECT_EQ(capabilities["echo_watch"], true);
}

// Each row spoils one argument and leaves the others valid, so the refusal text shows which check
// answered.
TEST_F(VoiceCommands, TheStartsChecksRefuseWithTheirReasons) {
  struct Case {
    Json args;
    std::string refusal;
  };
  const std::string room = "NATIVE_VOICE_CLOSED:адрес SFU не из списка разрешённых";
  const std::string token = "NATIVE_VOICE_CLOSED:токен не похож на JWT";
  // For the address: a port, a query, an unencrypted scheme and a host outside the list. For the
  // token: two parts instead of three, an empty middle part, and the characters + and /, which the
  // URL-safe alphabet of a JWT does not have. For the devices: a name of 1025 bytes and one with a
  // control character.
  const Case cases[] = {
      {start_args("wss://media1.quoval.ru:8443/"), room},
      {start_args("wss://media1.quoval.ru/?x=1"), room},
      {start_args("ws://media1.quoval.ru/"), room},
      {start_args("wss://elsewhere.example/"), room},
      {start_args("wss://media1.quoval.ru/", "aaa.bbb"), token},
      {start_args("wss://media1.quoval.ru/", "aaa..ccc"), token},
      {start_args("wss://media1.quoval.ru/", "a+a.bbb.ccc"), token},
      {start_args("wss://media1.quoval.ru/", "aaa.b/b.ccc"), token},
      {{{"args",
         {{"url", "wss://media1.quoval.ru/"}, {"token", "a.b.c"}, {"recording_device", std::string(1025, 'm')}}}},
       "NATIVE_VOICE_CLOSED:invalid native audio device"},
      {{{"args", {{"url", "wss://media1.quoval.ru/"}, {"token", "a.b.c"}, {"playout_device", "spk\x01"}}}},
       "NATIVE_VOICE_CLOSED:invalid native audio device"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome("native_voice_start", c.args), c.refusal) << c.args.dump();
  // Read after all ten refusals, so one look at the counter proves that the checks run before a
  // session number is taken.
  EXPECT_EQ(voice()->session_counter->load(), 0U) << "a refused start draws no number";
  // The name is checked before the session: with no session and a bad name the answer is about the
  // name. The text comes without the prefix that the start puts before its refusals.
  EXPECT_EQ(outcome("native_voice_set_devices", {{"session", nullptr}, {"recording", std::string(1025, 'm')}}),
            "invalid native audio device");
}

// The host list is in lower case, so this start succeeds only if the host comparison ignores case.
// The counter begins at zero, which makes the first session number 1.
TEST_F(VoiceCommands, AnUpperCaseHostStartsAndTheSessionRuns) {
  auto reply = call("native_voice_start", start_args("wss://MEDIA1.quoval.ru/"));
  ASSERT_TRUE(reply.ok) << reply.value.dump();
  EXPECT_EQ(reply.value["session"], 1);
  EXPECT_EQ(reply.value["session_commands"], true);
  EXPECT_EQ(call("native_voice_alive", {{"session", 1}}).value, true);
  // A number that is not the running one is answered differently by each command: alive simply
  // says false, while stats below refuses because the session has changed.
  EXPECT_EQ(call("native_voice_alive", {{"session", 2}}).value, false);
  EXPECT_EQ(outcome("native_voice_set_mic", {{"session", 1}, {"enabled", false}}), "ok");
  auto stats = call("native_voice_stats", {{"session", 1}});
  ASSERT_TRUE(stats.ok) << stats.value.dump();
  EXPECT_TRUE(stats.value.contains("uptime_ms"));
  EXPECT_EQ(outcome("native_voice_stats", {{"session", 2}}), "сеанс сменился");
  EXPECT_EQ(call("native_voice_stop", {{"session", 1}}).value, "Clean");
  EXPECT_EQ(call("native_voice_alive").value, false);
}

// Both numbers must lie between 1 and page_number_limit, ends included: 0 and top + 1 are refused
// in either place, 1 and top pass. No session is started here, so "ok" means only that the range
// check let the pair through.
TEST_F(VoiceCommands, AcknowledgementNumbersOutsideThePageRangeAreRefused) {
  const std::uint64_t top = glue::page_number_limit;
  struct Case {
    Json session, sequence;
    bool accepted;
  };
  const Case cases[] = {{0, 1, false},       {1, 0, false},    {top + 1, 1, false},
                        {1, top + 1, false}, {top, top, true}, {1, 1, true}};
  for (const auto& c : cases) {
    auto answer = outcome("native_voice_event_ack", {{"session", c.session}, {"sequence", c.sequence}});
    EXPECT_EQ(answer, c.accepted ? "ok" : "invalid native event acknowledgement") << c.session << " " << c.sequence;
  }
}

// Drives the sink, the stream and the acknowledgement command together without a running session:
// the sink offers events to stream 3, the shell emits them on its main thread, and the command
// releases the next one.
TEST_F(VoiceCommands, EventsReachThePageOneAtATimeReleasedByAcknowledgements) {
  auto cancel = std::make_shared<std::atomic<bool>>(false);
  auto stream = std::make_shared<glue::EventStream>(3, cancel);
  // The acknowledgement command looks the stream up here. Without this line the pair 3 and 1 below
  // would release nothing.
  voice()->event_stream->stream = stream;
  auto sink = glue::event_sink(*host, stream);
  (*sink)(ev::ParticipantJoined{"anna"});
  (*sink)(ev::ParticipantJoined{"boris"});
  (*sink)(ev::MicMuted{true});
  // Emission waits in the main thread's queue, so nothing reaches the page before this call. Of
  // the three events the first is now in flight and the other two wait in the stream.
  host->run_pending();
  ASSERT_EQ(page_events().size(), 1U);
  EXPECT_EQ(page_events()[0],
            Json::parse(R"({"session":3,"sequence":1,"вид":"participant-joined","identity":"anna"})"));

  // Both calls are answered "ok" although neither fits the event in flight, which is session 3,
  // sequence 1. The unchanged count of one page event shows that they released nothing.
  EXPECT_EQ(outcome("native_voice_event_ack", {{"session", 2}, {"sequence", 1}}), "ok") << "another session";
  EXPECT_EQ(outcome("native_voice_event_ack", {{"session", 3}, {"sequence", 2}}), "ok") << "not in flight";
  host->run_pending();
  EXPECT_EQ(page_events().size(), 1U);
  EXPECT_EQ(outcome("native_voice_event_ack", {{"session", 3}, {"sequence", 1}}), "ok");
  host->run_pending();
  ASSERT_EQ(page_events().size(), 2U);
  EXPECT_EQ(page_events()[1]["sequence"], 2);
  EXPECT_EQ(page_events()[1]["identity"], "boris");
  EXPECT_FALSE(cancel->load());

  // The main window moves to a foreign page: the next emission closes the stream and ends the session.
  host->page_loaded("main", foreign_page);
  // The call claims the shell's own page, but the window now shows a foreign one, so it is refused
  // and sequence 2 stays in flight.
  EXPECT_EQ(outcome("native_voice_event_ack", {{"session", 3}, {"sequence", 2}}, "main", own_page),
            "не со своей страницы");
  host->page_loaded("main", own_page);
  // Acknowledged on the stream itself and not through the command, so that the window can change
  // pages between the release of the third event and its emission. Sequence 2 was already emitted,
  // so the acknowledgement alone releases the next event.
  auto third = stream->acknowledge(2);
  ASSERT_TRUE(third);
  host->page_loaded("main", foreign_page);
  glue::ack_event(*host, stream, std::move(*third));
  host->run_pending();
  EXPECT_TRUE(stream->closed());
  EXPECT_TRUE(cancel->load());
  // The third event was taken from the stream but never reached the page.
  EXPECT_EQ(page_events().size(), 2U);
}

// While following is on, the key's own state decides whether a gate sent by the page is current.
// gates_sent empties the queue at each check, so every expectation covers only what was sent since
// the one before.
TEST_F(VoiceCommands, ThePagesGateWhileFollowingIsHeldBackWhenStale) {
  auto handle = install_running(4);
  // 5000 ms is more than the permitted hang time, and it is lowered to 1000 rather than refused.
  EXPECT_EQ(outcome("native_voice_ptt_follow", {{"session", 4}, {"releaseMs", 5000}}), "ok");
  EXPECT_EQ(voice()->ptt_follow->fields.release_ms, 1000U) << "capped";
  EXPECT_EQ(gates_sent(*handle), std::vector<bool>{false}) << "the key is up: the gate closes at once";

  ASSERT_TRUE(host->focus_window("overlay"));  // the main window loses the focus
  // Counted as a page gate but not passed on: without focus, a gate that contradicts the key is
  // dropped, and the key is up while the page says open.
  EXPECT_EQ(outcome("native_voice_set_gate", {{"session", 4}, {"open", true}}), "ok");
  EXPECT_TRUE(gates_sent(*handle).empty()) << "unfocused, key up: a stale open";
  glue::follow(voice(), true);
  EXPECT_EQ(gates_sent(*handle), std::vector<bool>{true}) << "the press reaches the session at once";
  EXPECT_EQ(outcome("native_voice_set_gate", {{"session", 4}, {"open", false}}), "ok");
  EXPECT_TRUE(gates_sent(*handle).empty()) << "key down: a stale close";
  ASSERT_TRUE(host->focus_window("main"));
  EXPECT_EQ(outcome("native_voice_set_gate", {{"session", 4}, {"open", true}}), "ok");
  EXPECT_EQ(gates_sent(*handle), std::vector<bool>{true}) << "focused, key down: passed on";
  // A reference to the live fields, so the checks further down see what the later commands change.
  const auto& f = voice()->ptt_follow->fields;
  // The page sent open, close and open. The first two contradicted the key while the window had no
  // focus, which gives three gates and two stale ones.
  EXPECT_EQ(f.page_gates, 3U);
  EXPECT_EQ(f.stale_page_gates, 2U);

  // Switching following on while the key is held opens the gate; off closes the report window.
  EXPECT_EQ(outcome("native_voice_ptt_follow", {{"session", 4}, {"releaseMs", nullptr}}), "ok");
  EXPECT_FALSE(f.following);
  EXPECT_EQ(f.stale_page_gates, 0U);
  // Zero is not the same as null: null switches following off, zero switches it on with no hang
  // time.
  EXPECT_EQ(outcome("native_voice_ptt_follow", {{"session", 4}, {"releaseMs", 0}}), "ok");
  // Exactly one gate came from the last two commands, so switching off sent none, and switching on
  // sent the state of the key, still held since the press above.
  EXPECT_EQ(gates_sent(*handle), std::vector<bool>{true});
  EXPECT_EQ(outcome("native_voice_ptt_follow", {{"session", 5}, {"releaseMs", 0}}), "сеанс сменился");
}

}  // namespace
}  // namespace voice_shell_test
