/*
 * Runs voice commands through a headless shell the way a page would: call and outcome invoke a
 * command from a window and page, the shell passes it through the media and main tables, and wait
 * runs the main thread's queue until the reply is there. Tests and commands share one voice object
 * kept in the shell's state, whose slot must be locked before its session is read or replaced. A
 * session gets there through the start command, on the fake platform, or directly through
 * install_running and install_starting. Events come back through page_events and gate commands
 * through gates_sent.
 */
#pragma once
// The voice commands on the in-process shell: the main window on the shell's own page, a second
// window, the command bodies registered over a session platform of the test's, and sessions that
// the test installs in the slot, whose commands it reads back.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "platform/shell/headless/headless_shell.h"
#include "src/lib/commands/dispatch.h"
#include "src/native_voice/capture_guards.h"
#include "src/native_voice/glue/delivery.h"
#include "src/native_voice/glue/ptt_follow.h"
#include "src/native_voice/glue/commands.h"
#include "src/native_voice/state.h"
#include "tests/native_voice/fake_platform.h"

namespace voice_shell_test {

using namespace std::chrono_literals;
namespace shell = quorin::shell;
namespace glue = quorin::native_voice_glue;
namespace nv = quorin::native_voice;
using quorin::голос_натив::ГолосНатив;
using Json = shell::Json;

inline constexpr const char* own_page = "quorin://localhost/channels/1?x=2";
inline constexpr const char* foreign_page = "https://example.org/";

// The defaults pass all of the start's checks, with a listed host and a token of three parts, so a
// test spells out only what it wants to vary.
inline Json start_args(std::string url = "wss://localhost/", std::string token = "aaa.bbb.ccc") {
  return {{"args", {{"url", std::move(url)}, {"token", std::move(token)}}}};
}

// Gives nothing for an empty slot and also for a session that is still starting.
inline std::optional<std::uint64_t> running_number(ГолосНатив& voice) {
  std::lock_guard guard(voice.slot->lock);
  if (auto* running = std::get_if<quorin::голос_натив::Running>(&voice.slot->state)) return running->session;
  return std::nullopt;
}

class VoiceShell : public ::testing::Test {
 protected:
  VoiceShell() {
    // Sets the hosts a start may connect to and hands every session the same fake platform, the
    // one the test can reach through the platform member.
    glue::Environment environment{glue::media_room_setting("media1.quoval.ru,localhost", std::nullopt),
                                  [platform = platform] { return std::shared_ptr<nv::SessionPlatform>(platform); }};
    glue::register_commands(registry, std::move(environment));
    // The tables are taken only after register_commands has filled the registry.
    media = registry.table(quorin::commands::Dispatcher::media);
    main = registry.table(quorin::commands::Dispatcher::main);
    shell::ShellSpec spec;
    spec.managed = {[](shell::StateRegistry& r) { r.manage_once(std::make_shared<ГолосНатив>()); }};
    spec.invoke = [this](shell::Invocation& call) { return quorin::commands::run_chain(media, main, call); };
    // Lets every window call every command, so a refusal seen by a test comes from further in and
    // not from this access check.
    spec.access = [](const shell::AccessRequest&) { return true; };
    host = std::make_unique<shell::headless::HeadlessShell>(std::move(spec));
    EXPECT_TRUE(host->start([](shell::App&, shell::RunEvent&) {}));
    for (const char* label : {"main", "overlay"}) {
      shell::WindowOptions window;
      window.label = label;
      window.url = own_page;
      // Creating the window is not enough: page_loaded below tells the shell which page the window
      // shows, and the tests later use the same call to move it to a foreign page.
      EXPECT_TRUE(host->create_window(window));
      host->page_loaded(label, own_page);
    }
    // Only the main window listens, and page_events reads only that window.
    host->listen_in_page("main", glue::event_name);
    nv::physical_admission::reset_for_test(0);
  }
  ~VoiceShell() override {
    // Sessions end before the shell their events go to.
    auto v = voice();
    std::lock_guard guard(v->slot->lock);
    v->slot->state = quorin::голос_натив::Empty{};
  }

  std::shared_ptr<ГолосНатив> voice() { return host->state().get<ГолосНатив>(); }

  std::future<shell::Reply> begin(const std::string& command, Json args = Json::object(),
                                  const std::string& window = "main", const std::string& page = own_page) {
    return host->invoke(window, page, command, std::move(args));
  }
  // Runs the main thread's queue until the reply comes.
  shell::Reply wait(std::future<shell::Reply>& reply, std::chrono::seconds limit = 60s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    // Waits in steps of one millisecond and runs the queue between them, because the test's thread
    // is also the shell's main thread: work posted there would never run if the test simply
    // blocked on the reply.
    while (reply.wait_for(1ms) != std::future_status::ready) {
      host->run_pending();
      if (std::chrono::steady_clock::now() > end) {
        ADD_FAILURE() << "no reply";
        // The failed reply lets the caller's own checks go on and fail, instead of blocking
        // forever in get.
        return {false, "no reply"};
      }
    }
    // Once more after the reply, so that work queued just before it, such as an emission, is done
    // when the caller looks.
    host->run_pending();
    return reply.get();
  }
  shell::Reply call(const std::string& command, Json args = Json::object(), const std::string& window = "main",
                    const std::string& page = own_page) {
    auto reply = begin(command, std::move(args), window, page);
    return wait(reply);
  }
  // The refusal text, or "ok".
  std::string outcome(const std::string& command, Json args = Json::object(), const std::string& window = "main",
                      const std::string& page = own_page) {
    auto reply = call(command, std::move(args), window, page);
    // A success drops its value, so a test that needs the value uses call.
    return reply.ok ? "ok" : reply.value.get<std::string>();
  }

  // A session in the slot that runs no thread: what it is sent stays in its queue.
  std::shared_ptr<nv::SessionHandle> install_running(std::uint64_t number) {
    auto session = std::make_unique<nv::NativeSession>();
    session->commands = nv::SessionHandle::create();
    // Taken before the session is moved into the slot, so the test can still read the queue
    // afterwards.
    auto handle = session->commands;
    auto v = voice();
    std::lock_guard guard(v->slot->lock);
    // Replaces whatever the slot held and leaves session_counter as it was. A test that depends on
    // the counter sets it itself.
    v->slot->state = quorin::голос_натив::Running{number, std::move(session), std::make_shared<std::atomic<bool>>()};
    return handle;
  }
  std::shared_ptr<std::atomic<bool>> install_starting(std::uint64_t number) {
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    auto v = voice();
    std::lock_guard guard(v->slot->lock);
    // The slot and the test share the flag, so the test sees when the start is cancelled.
    v->slot->state = quorin::голос_натив::Starting{number, cancel};
    return cancel;
  }

  // The "native-voice" events the main page received.
  std::vector<Json> page_events() {
    std::vector<Json> out;
    for (const auto& e : host->window("main")->received) {
      if (e.name == glue::event_name) out.push_back(Json::parse(e.payload));
    }
    return out;
  }

  std::shared_ptr<voice_test::FakePlatform> platform = std::make_shared<voice_test::FakePlatform>();
  quorin::commands::Registry registry;
  quorin::commands::CommandTable media, main;
  // Declared last and therefore destroyed first: its invoke function captures this fixture and
  // reads the two tables above, which have to outlive it.
  std::unique_ptr<shell::headless::HeadlessShell> host;
};

// What a test session's queue holds, as (kind index, gate or mic value) of the gate commands.
inline std::vector<bool> gates_sent(nv::SessionHandle& handle) {
  // Reading empties the queue, so a second call returns only gates sent since the first. Commands
  // of other kinds are taken out and discarded, and the loop ends at the first take that yields no
  // command.
  std::vector<bool> gates;
  for (;;) {
    auto taken = handle.try_take();
    auto* command = std::get_if<nv::SessionCommand>(&taken);
    if (!command) break;
    if (auto* gate = std::get_if<nv::command::SetGate>(command)) gates.push_back(gate->open);
  }
  return gates;
}

}  // namespace voice_shell_test
