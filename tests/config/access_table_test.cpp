// The access table against the access rules: who may call what, from which page.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "config/access_check.h"
#include "config/app_permissions.h"
#include "config/capabilities.h"
#include "config/shell_commands.h"
#include "config/shell_permissions.h"
#include "config/startup_context.h"

namespace quorin::config {
namespace {

using namespace std::string_view_literals;

// The program's own commands by area, as the access rules list them.
const std::set<std::string_view> own_commands{
    // native voice
    "native_voice_alive", "native_voice_capabilities", "native_voice_devices", "native_voice_event_ack",
    "native_voice_heartbeat", "native_voice_ptt_follow", "native_voice_set_deafen", "native_voice_set_devices",
    "native_voice_set_gate", "native_voice_set_meters", "native_voice_set_mic", "native_voice_set_peer_volume",
    "native_voice_set_processing", "native_voice_set_screen_volume", "native_voice_start", "native_voice_stats",
    "native_voice_stop", "native_voice_supported",
    // screen capture and sharing
    "screen_audio_ack", "screen_audio_alive", "screen_audio_start", "screen_audio_stats", "screen_audio_stop",
    "screen_audio_supported", "screen_capture_ack", "screen_capture_alive", "screen_capture_start",
    "screen_capture_stats", "screen_capture_stop", "screen_capture_supported", "screen_native_share_start",
    "screen_native_share_stats", "screen_native_share_stop", "screen_native_share_supported", "screen_source_shots",
    "screen_source_shots_stop", "screen_sources_list",
    // screen viewer
    "close_screen_viewer", "control_screen_viewer", "resize_screen_viewer",
    // music
    "music_native_status", "music_native_stop", "music_preview_begin", "music_preview_control", "music_preview_sources",
    "music_preview_start",
    // managed update
    "managed_update_check", "managed_update_background_status", "managed_update_background_supported",
    "managed_update_cancel", "managed_update_download", "managed_update_install", "managed_update_status",
    // in-game overlay
    "overlay_push",
    // files, spell checking, diagnosis
    "open_logs_dir", "save_download", "spellcheck_add", "spellcheck_word", "diagnose",
    // login
    "finish_app_login", "login_ui_ready", "open_login_document"};

// A subset of own_commands, kept apart because expected_admission must ask for it first: these
// three are the only names that a remote page may call.
const std::set<std::string_view> login_commands{"finish_app_login", "login_ui_ready", "open_login_document"};

// Shell command names the web client sends; they must be present under exactly these names.
constexpr std::array web_client_shell_commands{
    "plugin:app|version"sv,
    "plugin:event|emit"sv,
    "plugin:event|listen"sv,
    "plugin:event|unlisten"sv,
    "plugin:resources|close"sv,
    "plugin:window|close"sv,
    "plugin:window|minimize"sv,
    "plugin:window|toggle_maximize"sv,
    "plugin:window|start_dragging"sv,
    "plugin:window|is_minimized"sv,
    "plugin:log|log"sv,
    "plugin:notification|is_permission_granted"sv,
    "plugin:notification|request_permission"sv,
    "plugin:notification|notify"sv,
    "plugin:notification|remove_active"sv,
    "plugin:opener|open_url"sv,
    "plugin:process|restart"sv,
    "plugin:updater|check"sv,
    "plugin:updater|download"sv,
    "plugin:updater|install"sv,
};

// The window-control singles: granted to "main" only, unlike the window queries.
const std::set<std::string_view> window_control{"plugin:window|close", "plugin:window|minimize",
                                                "plugin:window|toggle_maximize", "plugin:window|start_dragging",
                                                "plugin:window|set_focus"};

// Cuts out the text between the colon and the bar: in plugin:window|close they stand at 6 and 13,
// so six characters from 7 give window. It is meant for names of that shape, which the first table
// test asserts before it calls this. The result is a view into command and lives no longer than
// its text.
std::string_view shell_group(std::string_view command) {
  auto start = command.find(':') + 1;
  return command.substr(start, command.find('|') - start);
}

// The nine core groups whose default sets the offline window receives as well.
bool offline_may_call_shell(std::string_view command) {
  // By the group counts further down these nine hold 97 of the 119 shell commands. Taking out the
  // five of window_control leaves the 92 that the sweep expects for offline; log, notification,
  // opener, process and updater stay out altogether.
  static const std::set<std::string_view> core{"app",       "event", "image",   "menu",  "path",
                                               "resources", "tray",  "webview", "window"};
  return core.contains(shell_group(command)) && !window_control.contains(command);
}

// One kind of calling page. name serves the failure messages, and url is read only when local is
// false. login_origin is written by hand, so the expectation does not come from the pattern
// matching under test.
struct Page {
  std::string name;
  bool local;
  std::string url;
  bool login_origin;  // one of the three sign-in hosts over https, default port, no user info
};

// Ten of the 21 pages count as sign-in origins. The refused remote ones sit close to them: a
// sign-in host as the start or end of a longer host, another scheme or port, or user info. The
// real host follows the @, so one of the two user info entries leads to a foreign host and the
// other to a sign-in host that must still be refused. Upper case and :443 are accepted because
// scheme and host ignore case and 443 is the default port of https.
const std::vector<Page>& pages() {
  static const std::vector<Page> all{
      {"local", true, "", false},
      {"web bare", false, "https://quoval.ru", true},
      {"web root", false, "https://quoval.ru/", true},
      {"web login address", false, "https://quoval.ru/?app=1", true},
      {"web path", false, "https://quoval.ru/channels/@me", true},
      {"cdn bare", false, "https://cdn.quoval.ru", true},
      {"cdn path", false, "https://cdn.quoval.ru/login/desktop?x=1#top", true},
      {"second bare", false, "https://quoval.app", true},
      {"second path", false, "https://quoval.app/auth/login", true},
      {"upper-case scheme and host", false, "HTTPS://QUOVAL.RU/login", true},
      {"explicit default port", false, "https://quoval.ru:443/", true},
      {"look-alike suffix", false, "https://quoval.ru.evil.com/", false},
      {"look-alike prefix", false, "https://evilquoval.ru/", false},
      {"look-alike cdn", false, "https://cdn.quoval.ru.evil.com/login", false},
      {"sub-host", false, "https://www.quoval.ru/", false},
      {"http", false, "http://quoval.ru/", false},
      {"port 8443", false, "https://quoval.ru:8443/", false},
      {"user info host trick", false, "https://quoval.ru@evil.com/", false},
      {"user info in front", false, "https://evil.com@quoval.ru/", false},
      {"wss", false, "wss://quoval.ru/", false},
      {"not an address", false, "quoval.ru", false},
  };
  return all;
}

// Labels without grants are tried too: screen-viewer and game-overlay must be admitted nowhere,
// and Main and main2 show that a label has to match main in case and length.
constexpr std::array labels{"main"sv, "offline"sv, "login"sv, "screen-viewer"sv, "game-overlay"sv, "Main"sv, "main2"sv};

// States the rules anew without looking at the table, so that the two can be compared. The order
// of the checks matters: login commands are also in own_commands but need a remote page, so they
// come before the local test, and diagnose comes before the general own rule, which would limit it
// to main. For example, plugin:window|close on the local page gets past the first four checks;
// offline is then refused by offline_may_call_shell, while main is admitted by the last line.
bool expected_admission(std::string_view command, std::string_view label, const Page& page) {
  if (login_commands.contains(command)) return label == "login" && !page.local && page.login_origin;
  if (!page.local) return false;
  if (command == "diagnose") return label == "main" || label == "offline";
  if (own_commands.contains(command)) return label == "main";
  if (label == "offline") return offline_may_call_shell(command);
  return label == "main";
}

// The two kinds of page become different types, so a remote page with an odd or empty address
// cannot pass for the local one.
CallerOrigin origin_of_page(const Page& page) {
  if (page.local) return LocalPage{};
  return PageUrl{page.url};
}

// Its tests share one startup context, which they only read, so they can run in any order.
class AccessTableTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto built = build_context();
    // Leaves the function on failure, so context is set only when the build worked. The streamed
    // error() is evaluated only in the failing case, when there is an error to read.
    ASSERT_TRUE(built.has_value()) << built.error();
    context = new StartupContext(std::move(*built));
  }
  static void TearDownTestSuite() {
    // The pointer owns the context, so views and references that tests take from table() end here.
    // After a failed build it is null and the delete does nothing.
    delete context;
    context = nullptr;
  }
  static const AccessTable& table() { return context->access.table; }
  static StartupContext* context;
};

StartupContext* AccessTableTest::context = nullptr;

TEST_F(AccessTableTest, HoldsTheOwnAndShellCommandsAndNothingElse) {
  // 181 is the 62 own commands plus 119 shell commands, the sum of the group counts below.
  ASSERT_EQ(table().allowed.size(), 181u);
  // The keys are views into names stored in the table, which outlives this map.
  std::map<std::string_view, int> per_group;
  std::size_t own = 0;
  for (const auto& [name, grants] : table().allowed) {
    EXPECT_FALSE(grants.empty()) << name;
    if (own_commands.contains(name)) {
      ++own;
      continue;
    }
    // Asserted before the count because shell_group relies on both marks. A name that is neither
    // an own command nor of the plugin form ends the test here.
    ASSERT_TRUE(name.starts_with("plugin:") && name.find('|') != std::string::npos) << name;
    ++per_group[shell_group(name)];
  }
  // own_commands has 62 entries and the table holds a name once, so reaching 62 means that none of
  // them is missing.
  EXPECT_EQ(own, 62u);
  const std::map<std::string_view, int> counts{{"app", 8},     {"event", 4},     {"image", 5},         {"menu", 22},
                                               {"path", 8},    {"resources", 1}, {"tray", 12},         {"webview", 4},
                                               {"window", 33}, {"log", 1},       {"notification", 16}, {"opener", 1},
                                               {"process", 1}, {"updater", 3}};
  EXPECT_EQ(per_group, counts);
  for (auto command : web_client_shell_commands) EXPECT_TRUE(table().allowed.contains(command)) << command;
  for (auto command : window_control) EXPECT_TRUE(table().allowed.contains(command)) << command;
  EXPECT_TRUE(table().denied.empty());
  EXPECT_TRUE(table().global_scopes.empty());
  EXPECT_TRUE(table().app_acl);
}

// Every name, from every window, from every kind of page.
TEST_F(AccessTableTest, AdmitsExactlyWhatTheRulesGrant) {
  std::map<std::string, std::size_t> admitted;
  // 181 names, 7 labels and 21 pages make 26,607 calls, each compared with the rule written out by
  // hand in expected_admission.
  for (const auto& [name, grants] : table().allowed) {
    for (auto label : labels) {
      for (const Page& page : pages()) {
        bool want = expected_admission(name, label, page);
        auto result = admit_call(table(), name, label, label, origin_of_page(page));
        // Has to end the test on a mismatch, as the branches below read the value or the error of
        // result by want alone.
        ASSERT_EQ(result.has_value(), want) << name << " from " << label << " on " << page.name;
        if (want) {
          EXPECT_FALSE(result->empty());
          // Counted by label and kind of page, so an admission from an unexpected place opens a
          // key of its own.
          ++admitted[std::string(label) + (page.local ? " local" : " remote")];
        } else {
          EXPECT_EQ(result.error(), "Command " + name + " not allowed by ACL");
          // The lookup behind the verdict must agree: a refused call has no matching grant at all.
          EXPECT_TRUE(table().grants_for(name, label, label, origin_of_page(page)).empty());
        }
      }
    }
  }
  const std::size_t login_pages = std::ranges::count_if(pages(), [](const Page& p) { return p.login_origin; });
  // Main gets the 62 own commands without the three for login, and all 119 shell commands.
  EXPECT_EQ(admitted["main local"], 59u + 119u);
  // The single own command is diagnose; the rest are the core groups without window control, 97
  // less 5.
  EXPECT_EQ(admitted["offline local"], 1u + 92u);
  // With ten sign-in pages this comes to 30 admissions.
  EXPECT_EQ(admitted["login remote"], 3u * login_pages);
  // A fourth key would be an admission outside the three places above, for instance from a remote
  // page in main.
  EXPECT_EQ(admitted.size(), 3u);
}

TEST_F(AccessTableTest, WebviewLabelAloneAdmitsNothing) {
  // Every grant names its window; none names a webview.
  for (const auto& [name, grants] : table().allowed) {
    for (const AccessGrant& grant : grants) {
      // Other tests here read windows.front() as if it were the whole list, which holds only while
      // a grant names exactly one window.
      ASSERT_EQ(grant.windows.size(), 1u) << name;
      EXPECT_TRUE(grant.webviews.empty()) << name;
    }
  }
  // The sweep passes one label for both arguments; here they differ. Because grants name windows
  // alone, a webview called main in another window gains nothing, and any webview label will do
  // once the window matches.
  EXPECT_FALSE(admit_call(table(), "diagnose", "screen-viewer", "main", LocalPage{}).has_value());
  EXPECT_TRUE(admit_call(table(), "diagnose", "main", "anything", LocalPage{}).has_value());
}

TEST_F(AccessTableTest, LoginCommandsHoldSixGrantsInPatternOrder) {
  const std::vector<std::string> patterns{"https://quoval.ru",       "https://quoval.ru/*", "https://cdn.quoval.ru",
                                          "https://cdn.quoval.ru/*", "https://quoval.app",  "https://quoval.app/*"};
  for (auto command : login_commands) {
    const auto& grants = table().allowed.at(std::string(command));
    // Three hosts with two patterns each. Asserted before the loop so that patterns[i] stays
    // within its six entries.
    ASSERT_EQ(grants.size(), 6u) << command;
    for (std::size_t i = 0; i < grants.size(); ++i) {
      ASSERT_TRUE(std::holds_alternative<RemoteOrigin>(grants[i].origin));
      EXPECT_EQ(std::get<RemoteOrigin>(grants[i].origin).pattern.text, patterns[i]);
      EXPECT_EQ(grants[i].windows.front().text, "login");
      EXPECT_FALSE(grants[i].scope_id.has_value());
    }
  }
  // The bare origin admits only the root; the path pattern admits the rest.
  auto root = table().grants_for("login_ui_ready", "login", "login", PageUrl{"https://cdn.quoval.ru/"});
  // The star also matches an empty rest, so the root address fits both patterns and yields two
  // grants in the order of the list, while /a below fits the path pattern alone.
  ASSERT_EQ(root.size(), 2u);
  EXPECT_EQ(std::get<RemoteOrigin>(root[0]->origin).pattern.text, "https://cdn.quoval.ru");
  EXPECT_EQ(std::get<RemoteOrigin>(root[1]->origin).pattern.text, "https://cdn.quoval.ru/*");
  auto deep = table().grants_for("login_ui_ready", "login", "login", PageUrl{"https://cdn.quoval.ru/a"});
  ASSERT_EQ(deep.size(), 1u);
  EXPECT_EQ(std::get<RemoteOrigin>(deep[0]->origin).pattern.text, "https://cdn.quoval.ru/*");
}

TEST_F(AccessTableTest, DiagnoseIsTheOnlyOwnCommandOfTwoWindows) {
  for (auto command : own_commands) {
    const auto& grants = table().allowed.at(std::string(command));
    std::set<std::string> windows;
    // A set, because the number of grants is not the number of windows: a login command holds six
    // grants that all name login and add a single entry.
    for (const auto& grant : grants) windows.insert(grant.windows.front().text);
    if (command == "diagnose") {
      EXPECT_EQ(windows, (std::set<std::string>{"main", "offline"}));
      EXPECT_EQ(grants.size(), 2u);
    } else {
      EXPECT_EQ(windows.size(), 1u) << command;
    }
  }
}

TEST_F(AccessTableTest, OpenerIsScopedToTheCameraPrivacyPage) {
  const auto& grants = table().allowed.at("plugin:opener|open_url");
  ASSERT_EQ(grants.size(), 1u);
  ASSERT_EQ(grants.front().scope_id, 1u);
  auto admitted = admit_call(table(), "plugin:opener|open_url", "main", "main", LocalPage{});
  ASSERT_TRUE(admitted.has_value());
  ASSERT_EQ(admitted->size(), 1u);
  // The call passes no address to open, so admission cannot depend on it. What comes back is the
  // grant with its scope id, and that id leads to the permitted address through scope below.
  EXPECT_EQ(admitted->front()->scope_id, 1u);

  const CommandScope* scope = table().scope(1);
  ASSERT_NE(scope, nullptr);
  ASSERT_EQ(scope->allow.size(), 1u);
  // A scope entry is a tree of variants. std::get throws if the entry is not a map or its url is
  // not text, which fails the test as well.
  const auto& map = std::get<ScopeValue::Map>(scope->allow.front().value);
  ASSERT_EQ(map.size(), 1u);
  EXPECT_EQ(std::get<std::string>(map.at("url").value), "ms-settings:privacy-webcam");
  EXPECT_TRUE(scope->deny.empty());
  EXPECT_EQ(table().command_scopes.size(), 1u);
  // Scope ids start at 1. The ids on either side of the one in use must give null and not a
  // neighbouring scope.
  EXPECT_EQ(table().scope(2), nullptr);
  EXPECT_EQ(table().scope(0), nullptr);
  // No other grant carries a scope.
  for (const auto& [name, list] : table().allowed) {
    for (const auto& grant : list) {
      if (name != "plugin:opener|open_url") {
        EXPECT_FALSE(grant.scope_id.has_value()) << name;
      }
    }
  }
}

TEST_F(AccessTableTest, RefusesUngrantedAndUnknownCommandsEverywhere) {
  // Eight names from the configuration and seven added below make 15. Tried from 7 labels on 21
  // pages, they give 2,205 refusals.
  std::vector<std::string_view> refused(ungranted_shell_commands().begin(), ungranted_shell_commands().end());
  ASSERT_EQ(refused.size(), 8u);
  for (auto command : {"plugin:updater|download_and_install"sv, "plugin:process|exit"sv,
                       "plugin:opener|reveal_item_in_dir"sv, "plugin:global-shortcut|register"sv}) {
    EXPECT_NE(std::ranges::find(refused, command), refused.end()) << command;
  }
  // Most of these are near misses: another case or a trailing space on a granted name shows that
  // the lookup neither folds case nor trims. Unknown names get the same message as ungranted ones,
  // so a caller cannot tell the two apart by it.
  refused.insert(refused.end(), {"no_such_command"sv, "Diagnose"sv, "diagnose "sv, "plugin:event|emit "sv,
                                 "frame_bench_start"sv, "screen_probe_wanted"sv, ""sv});
  for (auto command : refused) {
    for (auto label : labels) {
      // The pages include the local one, which with the label main admits every granted shell
      // command, so a refusal there is due to the name alone.
      for (const Page& page : pages()) {
        auto result = admit_call(table(), command, label, label, origin_of_page(page));
        ASSERT_FALSE(result.has_value()) << command << " from " << label;
        EXPECT_EQ(result.error(), "Command " + std::string(command) + " not allowed by ACL");
      }
    }
  }
}

TEST_F(AccessTableTest, ChannelFetchIsNeverRefused) {
  for (auto label : labels) {
    for (const Page& page : pages()) {
      auto result = admit_call(table(), channel_fetch_command, label, label, origin_of_page(page));
      ASSERT_TRUE(result.has_value()) << label << " on " << page.name;
      // Admitted with an empty list, unlike the granted commands in the sweep, whose lists must
      // not be empty. Success therefore has to be read from has_value and not from the number of
      // grants.
      EXPECT_TRUE(result->empty());
    }
  }
}

// A small table of its own to show the steps the built-in one leaves unused.
PermissionGroup test_group() {
  PermissionGroup group;
  group.key = "test";
  PermissionEntry allow;
  allow.identifier = "allow-all";
  allow.allow = {"a", "b"};
  PermissionEntry deny;
  deny.identifier = "deny-b";
  deny.deny = {"b"};
  // A permission is filed under its own identifier, the name a capability uses for it together
  // with the group key. The group gets no default set, and the "no default set" case further down
  // depends on that.
  group.permissions.emplace(allow.identifier, allow);
  group.permissions.emplace(deny.identifier, deny);
  return group;
}

TEST(AccessResolution, DeniedGrantOverridesAnAllowedOne) {
  // The ? stands for exactly one character, so the first capability covers w1 and w2 but not w12.
  // Both fit w1, where the denial of b wins; a is in no deny list and stays admitted there. The
  // denial does not reach w2.
  std::vector<Capability> capabilities{
      {"all", {"w?"}, {}, {{"test", "allow-all", std::nullopt}}},
      {"deny", {"w1"}, {}, {{"test", "deny-b", std::nullopt}}},
  };
  auto table = resolve_access_table({test_group()}, capabilities);
  ASSERT_TRUE(table.has_value()) << table.error();
  EXPECT_TRUE(admit_call(*table, "b", "w2", "", LocalPage{}).has_value());
  EXPECT_EQ(admit_call(*table, "b", "w1", "", LocalPage{}).error(), "Command b not allowed by ACL");
  EXPECT_TRUE(admit_call(*table, "a", "w1", "", LocalPage{}).has_value());
  EXPECT_FALSE(admit_call(*table, "a", "w12", "", LocalPage{}).has_value());
  // The granting capability lists no remote address, so its grants hold for local pages only.
  EXPECT_FALSE(admit_call(*table, "a", "w1", "", PageUrl{"https://quoval.ru/"}).has_value());
}

TEST(AccessResolution, ReportsFaultsOfTheConfiguration) {
  struct Case {
    std::string what;
    Capability capability;
    std::string error_part;
  };
  // Each capability has one fault and is otherwise usable, so the error can be traced to it. In
  // URL pattern syntax :id is a named group, and it is refused, not read as plain text. An unknown
  // permission and a missing default set get different messages, though both name something the
  // group lacks.
  const std::vector<Case> cases{
      {"bad URL pattern",
       {"c", {"main"}, {"https://quoval.ru/:id"}, {{"test", "allow-all", std::nullopt}}},
       "named groups"},
      {"pattern without scheme", {"c", {"main"}, {"quoval.ru/*"}, {{"test", "allow-all", std::nullopt}}}, "scheme"},
      {"bad window pattern", {"c", {"ma[in"}, {}, {{"test", "allow-all", std::nullopt}}}, "unclosed class"},
      {"unknown group", {"c", {"main"}, {}, {{"nope", "allow-all", std::nullopt}}}, "unknown permission group"},
      {"unknown permission", {"c", {"main"}, {}, {{"test", "allow-none", std::nullopt}}}, "unknown permission"},
      {"no default set", {"c", {"main"}, {}, {{"test", "default", std::nullopt}}}, "no default set"},
  };
  for (const auto& c : cases) {
    // Resolved one at a time, so the fault of one case cannot hide that of another.
    auto table = resolve_access_table({test_group()}, {c.capability});
    ASSERT_FALSE(table.has_value()) << c.what;
    // Looks for a part of the message, so the words around it may change without breaking the
    // test.
    EXPECT_NE(table.error().find(c.error_part), std::string::npos) << c.what << ": " << table.error();
  }
}

TEST(AccessResolution, RefusesToGrantAPermissionWithItsOwnScopes) {
  // The opener's stock address list is part of its default set; granting it would lose its scope.
  auto groups = shell_permission_groups();
  // One such grant fails the whole resolution: no table comes back, not even one that leaves the
  // entry out. The message must name the scoped permission inside the default set, which the
  // capability itself does not mention.
  auto table = resolve_access_table(groups, {{"c", {"main"}, {}, {{"opener", "default", std::nullopt}}}});
  ASSERT_FALSE(table.has_value());
  EXPECT_NE(table.error().find("allow-default-urls"), std::string::npos) << table.error();
}

}  // namespace
}  // namespace quorin::config
