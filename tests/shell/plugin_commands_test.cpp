// The shell's own commands as pages send them, served against the headless host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell_fixture.h"

namespace quorin::shell {
namespace {

using testing::call;
using testing::main_only_spec;
using testing::started;

// Opens the window "main" as well, because `call` sends from that label by default and
// `main_only_spec` refuses other windows. A failed creation is recorded as a test failure, but the
// shell is still returned.
std::unique_ptr<headless::HeadlessShell> shell_with_main(ShellSpec spec = main_only_spec()) {
  auto shell = started(std::move(spec));
  WindowOptions options;
  options.label = "main";
  options.url = "index.html";
  EXPECT_TRUE(shell->create_window(options));
  return shell;
}

TEST(PluginCommands, ApplicationVersion) {
  auto shell = shell_with_main();
  auto reply = call(*shell, "plugin:app|version");
  EXPECT_TRUE(reply.ok);
  EXPECT_EQ(reply.value, "0.8.52");
}

TEST(PluginCommands, BadArgumentsAreRefusedWithTheShellsText) {
  struct Case {
    std::string command;
    Json args;
    std::string text;
  };
  // Two kinds of refusal are mixed here. Most rows fail while an argument is read and name that
  // key. `rid` 4 is a well-formed integer, so it passes that step and fails at the lookup, with a
  // text that has no "invalid args" prefix. An array in place of the argument object reads as an
  // object without the key, so the last row has the same text as the first.
  const std::vector<Case> cases{
      {"plugin:event|emit", Json::object(),
       "invalid args `event` for command `plugin:event|emit`: missing required key event"},
      {"plugin:event|emit", {{"event", 5}}, "invalid args `event` for command `plugin:event|emit`: expected a string"},
      {"plugin:event|emit",
       {{"event", "a b"}},
       "invalid args `event` for command `plugin:event|emit`: event names hold only letters, digits, `-`, `/`, `:` "
       "and `_`"},
      {"plugin:event|emit",
       {{"event", ""}},
       "invalid args `event` for command `plugin:event|emit`: event names hold only letters, digits, `-`, `/`, `:` "
       "and `_`"},
      {"plugin:event|listen",
       {{"event", "x"}},
       "invalid args `handler` for command `plugin:event|listen`: missing required key handler"},
      {"plugin:log|log",
       {{"level", 9}, {"message", "m"}},
       "invalid args `level` for command `plugin:log|log`: expected 1 to 5"},
      {"plugin:notification|notify",
       {{"options", "text"}},
       "invalid args `options` for command `plugin:notification|notify`: expected an object"},
      {"plugin:notification|notify",
       {{"options", Json::object()}},
       "invalid args `options` for command `plugin:notification|notify`: title is required"},
      {"plugin:notification|remove_active",
       {{"notifications", {{{"tag", "x"}}}}},
       "invalid args `notifications` for command `plugin:notification|remove_active`: each entry needs an integer id"},
      {"plugin:opener|open_url", Json::object(),
       "invalid args `url` for command `plugin:opener|open_url`: missing required key url"},
      {"plugin:resources|close",
       {{"rid", "1"}},
       "invalid args `rid` for command `plugin:resources|close`: expected an integer"},
      {"plugin:resources|close", {{"rid", 4}}, "resource id 4 is invalid"},
      {"plugin:event|emit", Json::array(),
       "invalid args `event` for command `plugin:event|emit`: missing required key event"},
  };
  auto shell = shell_with_main();
  for (const auto& c : cases) {
    // Several rows share a command, so the arguments are part of the trace that tells which row
    // failed.
    SCOPED_TRACE(c.command + " " + c.args.dump());
    auto reply = call(*shell, c.command, c.args);
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.value, c.text);
  }
}

TEST(PluginCommands, RawBytesBodyIsRefusedNotCrashed) {
  auto shell = shell_with_main();
  // `call` takes only Json arguments, so a bytes body has to go through `invoke` and `answered`
  // directly. The expected text is the one an empty argument object gets.
  auto pending = shell->invoke("main", testing::local_page, "plugin:event|emit", Bytes{1, 2, 3});
  auto reply = testing::answered(pending);
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.value, "invalid args `event` for command `plugin:event|emit`: missing required key event");
}

TEST(PluginCommands, WindowCommandsActOnTheCallingWindow) {
  auto shell = shell_with_main();
  WindowOptions other;
  other.label = "offline";
  // An assertion rather than an expectation, because the checks below dereference the window
  // "offline".
  ASSERT_TRUE(shell->create_window(other));

  // A label in the arguments names nothing: the calling window is the channel's.
  EXPECT_TRUE(call(*shell, "plugin:window|minimize", {{"label", "offline"}}).ok);
  EXPECT_TRUE(shell->window("main")->minimized);
  EXPECT_FALSE(shell->window("offline")->minimized);
  EXPECT_EQ(call(*shell, "plugin:window|is_minimized").value, true);

  // Two toggles, so both directions are seen: the first maximizes, the second restores.
  EXPECT_TRUE(call(*shell, "plugin:window|toggle_maximize").ok);
  EXPECT_TRUE(shell->window("main")->maximized);
  EXPECT_TRUE(call(*shell, "plugin:window|toggle_maximize").ok);
  EXPECT_FALSE(shell->window("main")->maximized);

  EXPECT_TRUE(call(*shell, "plugin:window|start_dragging").ok);
  EXPECT_EQ(shell->window("main")->drags, 1);

  // Focus is moved to the other window first; otherwise "main" might hold it already and
  // `set_focus` would have nothing to show.
  ASSERT_TRUE(shell->focus_window("offline"));
  EXPECT_TRUE(call(*shell, "plugin:window|set_focus").ok);
  EXPECT_TRUE(shell->window("main")->focused);
  EXPECT_FALSE(shell->window("offline")->focused);

  // Closing comes last because the calls above are sent from "main". The call is still answered
  // with success although its own window goes away, and afterwards the lookup of that label gives
  // null.
  EXPECT_TRUE(call(*shell, "plugin:window|close").ok);
  EXPECT_EQ(shell->window("main"), nullptr);
  EXPECT_NE(shell->window("offline"), nullptr);
}

TEST(PluginCommands, WindowCloseHonoursPrevention) {
  auto shell = shell_with_main();
  shell->on_window_event("main", [](WindowEvent& event) {
    if (event.kind == WindowEventKind::close_requested) event.prevent_close = true;
  });
  // The reply is ok even though the window stays. Success means the close request was made, not
  // that the window is gone; the event hook decides that.
  EXPECT_TRUE(call(*shell, "plugin:window|close").ok);
  EXPECT_NE(shell->window("main"), nullptr);
}

TEST(PluginCommands, LogLinesReachTheLogHook) {
  auto spec = main_only_spec();
  // Declared before the shell, so it is destroyed after it: the log hook writes here by reference
  // for as long as the shell lives.
  std::vector<std::string> lines;
  spec.log = [&lines](LogLevel level, const std::string& target, const std::string& message) {
    lines.push_back(std::to_string(static_cast<int>(level)) + " " + target + " " + message);
  };
  auto shell = shell_with_main(std::move(spec));
  EXPECT_TRUE(call(*shell, "plugin:log|log", {{"level", 4}, {"message", "внимание"}}).ok);
  EXPECT_TRUE(call(*shell, "plugin:log|log", {{"level", 5}, {"message", "x"}, {"location", "app.js:3"}}).ok);
  // Pages number the levels from 1 to 5 and the hook sees one less: 4 arrives as 3 and 5 as 4. The
  // target is "webview", followed by a colon and the location when the page sent one.
  EXPECT_EQ(lines, (std::vector<std::string>{"3 webview внимание", "4 webview:app.js:3 x"}));
}

TEST(PluginCommands, NotificationsFollowTheSystemService) {
  auto shell = shell_with_main();
  EXPECT_EQ(call(*shell, "plugin:notification|is_permission_granted").value, true);
  EXPECT_EQ(call(*shell, "plugin:notification|request_permission").value, "granted");
  EXPECT_TRUE(
      call(*shell, "plugin:notification|notify", {{"options", {{"id", 7}, {"title", "Привет"}, {"body", "b"}}}}).ok);
  EXPECT_TRUE(call(*shell, "plugin:notification|notify", {{"options", {{"id", 8}, {"title", "t"}}}}).ok);
  // The size is asserted before the list is indexed. Both notifications are still listed because
  // showing one does not replace another with a different id.
  ASSERT_EQ(shell->notifications().size(), 2u);
  EXPECT_EQ(shell->notifications()[0].title, "Привет");
  // Removal goes by id: with 7 and 8 shown, removing 7 leaves 8 as the first entry.
  EXPECT_TRUE(call(*shell, "plugin:notification|remove_active", {{"notifications", {{{"id", 7}}}}}).ok);
  ASSERT_EQ(shell->notifications().size(), 1u);
  EXPECT_EQ(shell->notifications()[0].id, 8);

  // The service is switched off while the shell runs, and the next calls must already follow it,
  // so the permission answer cannot be one remembered from start. The notification below has a
  // title, so it passes the argument check and is refused for the missing service alone.
  shell->notification_service = false;
  EXPECT_EQ(call(*shell, "plugin:notification|is_permission_granted").value, false);
  EXPECT_EQ(call(*shell, "plugin:notification|request_permission").value, "denied");
  auto refused = call(*shell, "plugin:notification|notify", {{"options", {{"title", "t"}}}});
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.value, "notifications unavailable");
}

TEST(PluginCommands, OpenerOpensOnlyWhatTheScopeAllows) {
  // The first list of a scope allows and the second denies; here one address is allowed and
  // nothing is denied.
  ScopeValues scope{{Json{{"url", "ms-settings:privacy-webcam"}}}, {}};
  auto shell = shell_with_main(main_only_spec(scope));
  struct Case {
    Json args;
    bool ok;
    Json value;
  };
  // The address must match the allowed entry exactly: the row with a trailing space is refused. A
  // null `with` counts as absent, while a named program is refused even for an allowed address.
  const std::vector<Case> cases{
      {{{"url", "ms-settings:privacy-webcam"}, {"with", nullptr}}, true, nullptr},
      {{{"url", "ms-settings:privacy-webcam"}}, true, nullptr},
      {{{"url", "https://example.com/"}, {"with", nullptr}}, false, "Not allowed to open url https://example.com/"},
      {{{"url", "mailto:a@b.c"}}, false, "Not allowed to open url mailto:a@b.c"},
      {{{"url", "ms-settings:privacy-webcam "}}, false, "Not allowed to open url ms-settings:privacy-webcam "},
      {{{"url", "ms-settings:privacy-webcam"}, {"with", "firefox"}},
       false,
       "invalid args `with` for command `plugin:opener|open_url`: opening with a chosen program is not supported"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.dump());
    auto reply = call(*shell, "plugin:opener|open_url", c.args);
    EXPECT_EQ(reply.ok, c.ok);
    EXPECT_EQ(reply.value, c.value);
  }
  // Two rows succeed, so exactly two addresses are listed. A refused row that opened its address
  // all the same would show up here as an extra entry.
  EXPECT_EQ(shell->opened_urls(),
            (std::vector<std::string>{"ms-settings:privacy-webcam", "ms-settings:privacy-webcam"}));
}

TEST(PluginCommands, OpenerWithoutScopeOpensNothing) {
  auto shell = shell_with_main();
  // The access check admits the command itself from "main"; the refusal comes from the scope,
  // which is empty by default and so allows no address.
  auto reply = call(*shell, "plugin:opener|open_url", {{"url", "ms-settings:privacy-webcam"}});
  EXPECT_FALSE(reply.ok);
  EXPECT_TRUE(shell->opened_urls().empty());
}

TEST(PluginCommands, OpenerDenyWinsOverAllow) {
  // The same address stands in both lists, so the result shows which of them decides.
  ScopeValues scope{{Json{{"url", "x:y"}}}, {Json{{"url", "x:y"}}}};
  auto shell = shell_with_main(main_only_spec(scope));
  EXPECT_FALSE(call(*shell, "plugin:opener|open_url", {{"url", "x:y"}}).ok);
}

TEST(PluginCommands, RestartAndUpdater) {
  auto shell = shell_with_main();
  EXPECT_TRUE(call(*shell, "plugin:process|restart").ok);
  // The headless host counts restarts, so the test process goes on and can check the number.
  EXPECT_EQ(shell->restarts(), 1);
  for (const char* command : {"plugin:updater|check", "plugin:updater|download", "plugin:updater|install"}) {
    auto reply = call(*shell, command);
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.value, "updater unavailable");
  }
}

TEST(PluginCommands, UnservedShellCommandIsNotFound) {
  auto shell = shell_with_main();
  // The access check admits this call, so it gets past the grants and is answered as not found
  // rather than as not allowed.
  auto reply = call(*shell, "plugin:path|resolve_directory");
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.value, "Command plugin:path|resolve_directory not found");
}

}  // namespace
}  // namespace quorin::shell
