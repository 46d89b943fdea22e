#pragma once
// The screen capture commands in an in-process shell with the windows "main" and "other", on a
// platform the test chooses; calls wait on the capture clock, serving the main thread's queue.
#include <gtest/gtest.h>
#include <unistd.h>

#include <future>

#include "platform/capture/simulation.h"
#include "platform/shell/headless/headless_shell.h"
#include "src/lib/commands/dispatch.h"
#include "src/screen_capture/commands.h"
#include "src/screen_capture/states.h"

namespace quorin::screen_capture::hosted {

using namespace std::chrono_literals;
namespace clock = capture::clock;
using shell::Json;

inline constexpr const char* kPage = "quorin://localhost/channels/1";

class CommandHost {
 public:
  explicit CommandHost(std::shared_ptr<Platform> platform) {
    register_commands(registry, std::move(platform));
    media = registry.table(commands::Dispatcher::media);
    main = registry.table(commands::Dispatcher::main);
    shell::ShellSpec spec;
    spec.managed = {[](shell::StateRegistry& r) {
      r.manage_once(std::make_shared<КартинкаПоказа>());
      r.manage_once(std::make_shared<ОчередьМоста>());
      r.manage_once(std::make_shared<ЗвукПоказа>());
      r.manage_once(std::make_shared<МастерскаяПревью>());
    }};
    spec.invoke = [this](shell::Invocation& call) { return commands::run_chain(media, main, call); };
    spec.access = [](const shell::AccessRequest&) { return true; };
    host = std::make_unique<shell::headless::HeadlessShell>(std::move(spec));
    EXPECT_TRUE(host->start([](shell::App&, shell::RunEvent&) {}));
    for (const char* label : {"main", "other"}) {
      shell::WindowOptions window;
      window.label = label;
      window.url = "index.html";
      EXPECT_TRUE(host->create_window(window));
    }
    host->listen_in_page("main", "native-screen-page-ended");
  }
  ~CommandHost() {
    if (slot()->worker) stop_worker(*slot()->worker);
  }

  std::shared_ptr<ScreenSlot> slot() { return host->state().get<КартинкаПоказа>()->slot; }
  std::shared_ptr<PageQueue> queue() { return host->state().get<ОчередьМоста>()->queue; }

  std::future<shell::Reply> send(const std::string& command, Json args, const std::string& window = "main") {
    return host->invoke(window, kPage, command, std::move(args));
  }
  // A reply, letting the clock run while it is awaited.
  // Bounded on the machine's own clock: the test's clock runs ahead whenever the test waits, so it
  // cannot bound a wait for a thread a loaded machine has not run yet.
  shell::Reply wait(std::future<shell::Reply>& reply) {
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (reply.wait_for(0s) != std::future_status::ready && std::chrono::steady_clock::now() < until) {
      clock::sleep_for(10ms);
      host->run_pending();
    }
    EXPECT_EQ(reply.wait_for(0s), std::future_status::ready);
    return reply.get();
  }
  shell::Reply call(const std::string& command, Json args, const std::string& window = "main") {
    auto reply = send(command, std::move(args), window);
    return wait(reply);
  }
  static Json start_args(const std::string& id = "screen:1", Json extra = Json::object()) {
    Json args{{"sourceId", id}, {"maxSide", 1920}, {"fps", 30}, {"stream", "__CHANNEL__:5"}};
    for (auto& [k, v] : extra.items()) args[k] = v;
    return args;
  }
  // Lets time pass with the main thread's queue served.
  void pass(clock::Duration d) {
    const auto until = clock::now() + d;
    while (clock::now() < until) {
      clock::sleep_for(10ms);
      host->run_pending();
    }
  }
  std::vector<shell::Bytes> frames() {
    std::vector<shell::Bytes> out;
    for (const auto& d : host->window("main")->channel_messages) {
      if (d.message) out.push_back(std::get<shell::Bytes>(*d.message));
    }
    return out;
  }
  std::size_t page_ended_events() {
    std::size_t n = 0;
    for (const auto& e : host->window("main")->received) {
      if (e.name == "native-screen-page-ended") {
        EXPECT_EQ(e.payload, "null");
        ++n;
      }
    }
    return n;
  }

  commands::Registry registry;
  commands::CommandTable media, main;
  std::unique_ptr<shell::headless::HeadlessShell> host;
};

// The capture simulation as capture and window directory, with the system's GPU class.
inline std::shared_ptr<Platform> simulated_platform(const std::shared_ptr<capture::Simulation>& sim) {
  auto platform = std::make_shared<Platform>();
  platform->backend = sim;
  platform->windows = sim;
  platform->gpu = system_gpu_priority();
  return platform;
}

inline shell::Reply refused(const std::string& text) { return {false, Json(text)}; }
inline void expect_reply(const shell::Reply& got, const shell::Reply& want, const std::string& what) {
  EXPECT_EQ(got.ok, want.ok) << what << ": " << got.value.dump();
  EXPECT_EQ(got.value, want.value) << what;
}

}  // namespace quorin::screen_capture::hosted
