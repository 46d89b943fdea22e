#include "src/screen_sound/commands.h"

#include <sys/wait.h>
#include <unistd.h>

#include <future>

#include "platform/shell/headless/headless_shell.h"
#include "src/lib/commands/dispatch.h"
#include "src/screen_capture/reset.h"
#include "src/screen_capture/sound_worker.h"
#include "src/screen_capture/states.h"
#include "tests/screen_sound/sound_fixture.h"

namespace quorin::screen_sound::testing {
namespace {

using shell::Json;
using Reply = shell::Reply;
constexpr const char* kPage = "quorin://localhost/channels/1";

class SoundCommands : public VirtualClock {
 protected:
  void SetUp() override {
    VirtualClock::SetUp();
    register_commands(registry, {lb::simulated_process_loopback(players), windows, [] { return std::uint64_t{0}; }});
    media = registry.table(commands::Dispatcher::media);
    main = registry.table(commands::Dispatcher::main);
    shell::ShellSpec spec;
    spec.managed = {[](shell::StateRegistry& r) {
      r.manage_once(std::make_shared<screen_capture::ЗвукПоказа>());
      r.manage_once(std::make_shared<screen_capture::ОчередьЗвука>());
      r.manage_once(std::make_shared<screen_capture::КартинкаПоказа>());
      r.manage_once(std::make_shared<screen_capture::МастерскаяПревью>());
    }};
    spec.invoke = [this](shell::Invocation& call) { return commands::run_chain(media, main, call); };
    spec.access = [](const shell::AccessRequest&) { return true; };
    host = std::make_unique<shell::headless::HeadlessShell>(std::move(spec));
    ASSERT_TRUE(host->start([](shell::App&, shell::RunEvent&) {}));
    for (const char* label : {"main", "other"}) {
      shell::WindowOptions window;
      window.label = label;
      window.url = "index.html";
      ASSERT_TRUE(host->create_window(window));
    }
  }
  void TearDown() override {
    if (slot()->worker) stop_sound_worker(*slot()->worker);
    host.reset();
    VirtualClock::TearDown();
  }

  std::shared_ptr<screen_capture::SoundSlot> slot() { return host->state().get<screen_capture::ЗвукПоказа>()->slot; }
  std::shared_ptr<screen_capture::SoundQueue> queue() {
    return host->state().get<screen_capture::ОчередьЗвука>()->queue;
  }
  std::future<Reply> send(const std::string& command, Json args, const std::string& window = "main") {
    return host->invoke(window, kPage, command, std::move(args));
  }
  // A reply, with the main thread's queue served while it is awaited unless `serve` is false.
  Reply wait(std::future<Reply>& reply, bool serve = true) {
    pass_until([&] { return reply.wait_for(0s) == std::future_status::ready; }, serve);
    EXPECT_EQ(reply.wait_for(0s), std::future_status::ready);
    return reply.get();
  }
  Reply call(const std::string& command, Json args = Json::object(), const std::string& window = "main") {
    auto reply = send(command, std::move(args), window);
    return wait(reply);
  }
  void pass(clock::Duration d) {
    for (const auto until = clock::now() + d; clock::now() < until;) {
      clock::sleep_for(10ms);
      host->run_pending();
    }
  }
  // Work on other threads is awaited on the machine's own clock: the test's clock runs ahead
  // whenever the test waits, so it cannot bound a wait for a thread a loaded machine has not run yet.
  template <typename Done>
  bool pass_until(Done done, bool serve = true) {
    for (const auto until = std::chrono::steady_clock::now() + 20s; !done();) {
      if (std::chrono::steady_clock::now() >= until) return false;
      clock::sleep_for(10ms);
      if (serve) host->run_pending();
    }
    return true;
  }
  static Json start_args(Json extra = Json::object()) {
    Json args{{"stream", "__CHANNEL__:5"}, {"status", "__CHANNEL__:6"}, {"requestId", "s1"}};
    for (auto& [k, v] : extra.items()) args[k] = v;
    return args;
  }
  std::size_t chunks() {
    std::size_t n = 0;
    for (const auto& d : host->window("main")->channel_messages) n += d.id == 5 && d.message.has_value();
    return n;
  }
  std::string statuses() {
    std::string out;
    for (const auto& d : host->window("main")->channel_messages) {
      if (d.id == 6 && d.message) out += std::get<Json>(*d.message).dump() + "\n";
    }
    return out;
  }

  std::shared_ptr<lb::SimulatedPlayers> players = std::make_shared<lb::SimulatedPlayers>();
  std::shared_ptr<PlacedWindows> windows = std::make_shared<PlacedWindows>();
  commands::Registry registry;
  commands::CommandTable media, main;
  std::unique_ptr<shell::headless::HeadlessShell> host;
};

Reply refused(const std::string& text) { return {false, Json(text)}; }
void expect_reply(const Reply& got, const Reply& want) {
  EXPECT_EQ(got.ok, want.ok) << got.value.dump();
  EXPECT_EQ(got.value, want.value);
}

TEST_F(SoundCommands, OnlyTheMainWindowIsServed) {
  for (const char* command :
       {"screen_audio_supported", "screen_audio_stats", "screen_audio_alive", "screen_audio_stop"}) {
    expect_reply(call(command, Json::object(), "other"), refused("не для этого окна"));
  }
  expect_reply(call("screen_audio_start", start_args(), "other"), refused("не для этого окна"));
}

TEST_F(SoundCommands, WithoutAWorkerStatsAreNotRunningAndAliveIsFalse) {
  expect_reply(call("screen_audio_stats"), {true, Json::parse(R"({"идёт":false})")});
  expect_reply(call("screen_audio_alive"), {true, Json(false)});
}

TEST_F(SoundCommands, SupportedFollowsTheSoundServer) {
  expect_reply(call("screen_audio_supported"), {true, Json(true)});
  {
    std::lock_guard guard(players->lock);
    players->reachable = false;
  }
  expect_reply(call("screen_audio_supported"), {true, Json(false)});
}

TEST_F(SoundCommands, AWholeOutputStartStreamsUntilItsStop) {
  expect_reply(call("screen_audio_start", start_args()), {true, Json()});
  pass(400ms);
  EXPECT_GE(chunks(), 8u);
  expect_reply(call("screen_audio_alive"), {true, Json(true)});
  EXPECT_EQ(statuses().find("bridge-silence"), std::string::npos) << statuses();

  const auto stats = call("screen_audio_stats").value;
  EXPECT_EQ(stats.at("идёт"), true);
  EXPECT_EQ(stats.at("жив"), true);
  EXPECT_GE(stats.at("подмешаноТишины").get<int>(), 8);
  EXPECT_EQ(stats.at("отУстройства"), 0);
  expect_reply(call("screen_audio_ack", {{"parsed", 9}, {"requestId", "s1"}}), {true, Json()});
  expect_reply(call("screen_audio_ack", {{"parsed", 5}}), {true, Json()});
  EXPECT_EQ(queue()->parsed.load(), 9u);
  expect_reply(call("screen_audio_stop", {{"requestId", "s1"}}), {true, Json()});
  EXPECT_FALSE(slot()->worker);
  {
    std::lock_guard guard(players->lock);
    ASSERT_EQ(players->activated.size(), 1u);
    EXPECT_EQ(players->activated[0], (lb::LoopbackTarget{static_cast<std::uint32_t>(getpid()), lb::kExcludeTree}));
  }
}

TEST_F(SoundCommands, AStopDuringAStartLeavesTheSlotEmpty) {
  auto start = send("screen_audio_start", start_args());
  clock::sleep_for(100ms);  // the start waits for the main thread, which is not served yet
  auto stop = send("screen_audio_stop", {{"requestId", "s1"}});
  expect_reply(wait(stop), {true, Json()});
  expect_reply(wait(start), refused("запуск захвата отменён"));
  EXPECT_FALSE(slot()->worker);
  std::lock_guard guard(players->lock);
  EXPECT_TRUE(players->activated.empty());
}

TEST_F(SoundCommands, AMainThreadThatNeverAnswersFailsTheStart) {
  auto start = send("screen_audio_start", start_args());
  expect_reply(wait(start, false), refused("движок звука не ответил"));
  host->run_pending();
  EXPECT_FALSE(slot()->worker);
}

TEST_F(SoundCommands, MalformedArgumentsAreRefusedWithATextAndStartNothing) {
  Sleeper gone;
  const std::uint32_t ended = gone.pid();
  gone.end();
  windows->place(77, ended);
  const std::vector<Json> cases = {
      {{"windowPid", "seven"}}, {{"windowPid", -1}}, {{"windowSourceId", 5}}, {{"status", 12}}, {{"heartbeat", "yes"}}};
  for (const auto& extra : cases) {
    const auto reply = call("screen_audio_start", start_args(extra));
    EXPECT_FALSE(reply.ok) << extra.dump();
    EXPECT_TRUE(reply.value.is_string()) << extra.dump();
  }
  expect_reply(call("screen_audio_start", start_args(Json{{"windowPid", ended}, {"windowSourceId", "window:77"}})),
               refused("процесс звука недоступен"));
  EXPECT_FALSE(slot()->worker);
}

TEST_F(SoundCommands, AMainPageReloadEndsTheSoundAndItsRequest) {
  expect_reply(call("screen_audio_start", start_args()), {true, Json()});
  pass(100ms);
  ASSERT_TRUE(slot()->worker);
  const auto ended = slot()->worker->ended;
  screen_share::reset_on_page(*host);
  // The reset stops the worker on a pool thread; the test goes on once the thread has ended.
  EXPECT_TRUE(pass_until([&] { return ended->load() && !slot()->worker; }));
  expect_reply(call("screen_audio_start", start_args()), refused("запуск захвата отменён"));
}

}  // namespace
}  // namespace quorin::screen_sound::testing
