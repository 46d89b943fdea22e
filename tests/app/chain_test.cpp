#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/shell/headless/headless_shell.h"
#include "src/lib/commands/command_table.h"
#include "src/app/invoke_chain.h"
#include "src/lib/windows/state.h"

namespace quorin {
namespace {

using namespace std::chrono_literals;
using shell::Json;

// The program's handler behind the headless shell, with every call admitted so that the chain
// alone decides.
class Chain : public ::testing::Test {
 protected:
  explicit Chain(shell::InvokeHandler handler = invoke_chain) {
    shell::ShellSpec spec;
    spec.managed = {[](shell::StateRegistry& r) { r.manage_once(std::make_shared<LoginState>()); },
                    [](shell::StateRegistry& r) { r.manage_once(std::make_shared<Boot>()); }};
    spec.invoke = std::move(handler);
    spec.access = [](const shell::AccessRequest&) { return true; };
    host = std::make_unique<shell::headless::HeadlessShell>(std::move(spec));
    EXPECT_TRUE(host->start([](shell::App&, shell::RunEvent&) {}));
    for (const char* label : {"main", "login"}) {
      shell::WindowOptions window;
      window.label = label;
      window.url = label == std::string("main") ? "index.html" : "https://quoval.ru/?app=1";
      EXPECT_TRUE(host->create_window(window));
    }
  }

  shell::Reply call(const std::string& window, const std::string& command, shell::Body body) {
    auto future = host->invoke(window, host->window(window)->url, command, std::move(body));
    EXPECT_EQ(future.wait_for(5s), std::future_status::ready) << command;
    return future.get();
  }

  // The main page's call as the shell's own page makes it.
  Json capabilities() {
    auto future = host->invoke("main", "quorin://localhost/index.html", "native_voice_capabilities", Json::object());
    EXPECT_EQ(future.wait_for(5s), std::future_status::ready);
    auto reply = future.get();
    EXPECT_TRUE(reply.ok) << reply.value.dump();
    return reply.value;
  }

  std::unique_ptr<shell::headless::HeadlessShell> host;
};

// The test host's chain: the program's bodies, the voice commands' over a granting environment.
class GrantingChain : public Chain {
 protected:
  GrantingChain() : Chain(invoke_chain_with(granting())) {}

  static native_voice_glue::Environment granting() {
    auto voice = native_voice_glue::program_environment();
    voice.grant_safe_receive_levels = true;
    return voice;
  }
};

TEST(ProductionTables, HoldOnlyListedNamesOfTheirDispatcherInOrder) {
  const auto check = [](const commands::CommandTable& table, commands::Dispatcher dispatcher) {
    std::size_t last = 0;
    for (const auto& route : table.routes()) {
      const auto* entry = commands::find_command(route.name);
      ASSERT_NE(entry, nullptr) << route.name;
      EXPECT_EQ(entry->dispatcher, dispatcher) << route.name;
      const auto position = static_cast<std::size_t>(entry - commands::kCommandTable.data());
      EXPECT_GE(position, last) << route.name;
      last = position;
    }
  };
  check(media_commands(), commands::Dispatcher::media);
  check(main_commands(), commands::Dispatcher::main);
}

TEST_F(Chain, NamesWithoutABodyAreNotFound) {
  for (const auto& entry : commands::kCommandTable) {
    if (media_commands().find(entry.name) || main_commands().find(entry.name)) continue;
    const std::string name(entry.name);
    auto reply = call("main", name, Json::object());
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.value, "Command " + name + " not found");
  }
  for (const std::string name : {"frame_bench_start", "screen_probe_wanted", "native_voice_", "Native_voice_start"}) {
    EXPECT_EQ(call("main", name, Json::object()).value, "Command " + name + " not found");
  }
}

const std::vector<std::string> product_capability_keys = {"system_reference", "echo_watch", "deepfilter", "sfu_hosts"};

std::vector<std::string> keys_of(const Json& value) {
  std::vector<std::string> keys;
  for (const auto& [key, _] : value.items()) keys.push_back(key);
  return keys;
}

TEST_F(Chain, TheProgramsCapabilitiesKeepTheirFourKeys) { EXPECT_EQ(keys_of(capabilities()), product_capability_keys); }

TEST_F(GrantingChain, TheTestHostGrantsSafeReceiveLevelsOnTopOfTheProgramsReply) {
  auto granted = capabilities();
  EXPECT_EQ(granted["voice_safe_receive_levels_v1"], true);
  granted.erase("voice_safe_receive_levels_v1");
  EXPECT_EQ(keys_of(granted), product_capability_keys);
}

TEST_F(Chain, TheGuardAnswersBeforeAnyArm) {
  // The bare prefix is guarded like every voice command, and no arm serves it.
  auto at_budget = call("main", "native_voice_", Json{{"enabled", std::string(65'536 - 14, 'a')}});
  EXPECT_EQ(at_budget.value, "Command native_voice_ not found");
  auto over = call("main", "native_voice_", Json{{"enabled", std::string(65'536 - 13, 'a')}});
  EXPECT_FALSE(over.ok);
  EXPECT_EQ(over.value, "invalid native voice IPC body");
  EXPECT_EQ(call("main", "native_voice_stats", shell::Bytes{1}).value, "invalid native voice IPC body");
}

TEST_F(Chain, LoginCommandsDecodeTheirArgumentsBeforeTheirBodies) {
  struct Case {
    std::string command;
    shell::Body body;
    std::string refusal;
  };
  const Case cases[] = {
      {"login_ui_ready", Json::object(),
       "invalid args `trip` for command `login_ui_ready`: command login_ui_ready missing required key trip"},
      {"login_ui_ready", Json{{"trip", nullptr}},
       "invalid args `trip` for command `login_ui_ready`: invalid type: null, expected a string"},
      {"login_ui_ready", shell::Bytes{1},
       "invalid args `trip` for command `login_ui_ready`: command login_ui_ready expected a value for key trip but "
       "the IPC call used a bytes payload"},
      {"finish_app_login", Json{{"trip", 5}},
       "invalid args `token` for command `finish_app_login`: command finish_app_login missing required key token"},
      {"finish_app_login", Json{{"token", "t"}, {"trip", 5}},
       "invalid args `trip` for command `finish_app_login`: invalid type: integer `5`, expected a string"},
      {"open_login_document", Json{{"trip", "t"}, {"url", Json::array()}},
       "invalid args `url` for command `open_login_document`: invalid type: sequence, expected a string"},
      {"open_login_document", Json::array({"t", "https://quoval.ru/terms"}),
       "invalid args `trip` for command `open_login_document`: command open_login_document missing required key "
       "trip"},
  };
  for (const auto& c : cases) {
    auto reply = call("login", c.command, c.body);
    EXPECT_FALSE(reply.ok) << c.command;
    EXPECT_EQ(reply.value, c.refusal);
  }
  // Decoded arguments reach the body, which knows no login with that trip.
  EXPECT_EQ(call("login", "login_ui_ready", Json{{"trip", "0"}, {"window", "login"}}).value, false);
  EXPECT_EQ(call("login", "open_login_document", Json{{"trip", "0"}, {"url", "https://quoval.ru/terms"}}).value, false);
}

}  // namespace
}  // namespace quorin
