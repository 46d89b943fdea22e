// The built-in configuration record, the permission groups and the start-up context.
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "config/app_permissions.h"
#include "config/semver.h"
#include "config/shell_permissions.h"
#include "config/startup_context.h"
#include "config/updater_settings.h"

namespace quorin::config {
namespace {

std::vector<unsigned char> base64_decode(const std::string& text) {
  std::vector<unsigned char> out(text.size());
  int n =
      EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0) return {};
  // EVP_DecodeBlock counts the padding bytes as output.
  std::size_t padding = std::count(text.end() - std::min<std::size_t>(2, text.size()), text.end(), '=');
  out.resize(static_cast<std::size_t>(n) - padding);
  return out;
}

TEST(AppPermissionGroup, HoldsEightPermissionsOverSixtyTwoCommands) {
  PermissionGroup group = app_permission_group();
  EXPECT_EQ(group.key, "__app-acl__");
  EXPECT_FALSE(group.default_set.has_value());
  EXPECT_TRUE(group.sets.empty());
  EXPECT_FALSE(group.global_scope_schema.has_value());

  const std::map<std::string, std::size_t> sizes{{"allow-finish-app-login", 1},     {"allow-login-ui-ready", 1},
                                                 {"allow-main-commands", 51},       {"allow-managed-update-owner", 6},
                                                 {"allow-managed-update-probe", 1}, {"allow-offline-diagnose", 1},
                                                 {"allow-open-login-document", 1},  {"allow-overlay-main", 1}};
  ASSERT_EQ(group.permissions.size(), sizes.size());
  std::map<std::string, int> allowed_by;
  for (const auto& [id, entry] : group.permissions) {
    EXPECT_EQ(entry.identifier, id);
    ASSERT_TRUE(sizes.contains(id)) << id;
    EXPECT_EQ(entry.allow.size(), sizes.at(id)) << id;
    EXPECT_TRUE(entry.deny.empty());
    EXPECT_FALSE(entry.description || entry.scope_allow || entry.scope_deny || entry.platforms || entry.version);
    for (const auto& command : entry.allow) ++allowed_by[command];
  }
  EXPECT_EQ(allowed_by.size(), 62u);
  for (const auto& [command, count] : allowed_by) EXPECT_EQ(count, command == "diagnose" ? 2 : 1) << command;

  const auto& main = group.permissions.at("allow-main-commands").allow;
  EXPECT_EQ(main.front(), "spellcheck_word");
  EXPECT_EQ(main[11], "native_voice_supported");
  EXPECT_EQ(main[33], "diagnose");
  EXPECT_EQ(main.back(), "screen_source_shots_stop");
  EXPECT_EQ(group.permissions.at("allow-managed-update-owner").allow,
            (std::vector<std::string>{"managed_update_background_supported", "managed_update_background_status",
                                      "managed_update_status", "managed_update_download", "managed_update_cancel",
                                      "managed_update_install"}));
}

TEST(ShellPermissionGroups, DefaultSetsHaveTheStockSizes) {
  const std::map<std::string, std::size_t> default_sizes{
      {"core:app", 8},       {"core:event", 4}, {"core:image", 5},   {"core:menu", 22},   {"core:path", 8},
      {"core:resources", 1}, {"core:tray", 12}, {"core:webview", 4}, {"core:window", 28}, {"log", 1},
      {"notification", 16},  {"opener", 3},     {"process", 2},      {"updater", 4}};
  auto groups = shell_permission_groups();
  std::set<std::string> keys;
  for (const auto& group : groups) {
    keys.insert(group.key);
    if (group.key == "global-shortcut") {
      EXPECT_FALSE(group.default_set.has_value());
      EXPECT_EQ(group.permissions.size(), 5u);
      continue;
    }
    ASSERT_TRUE(group.default_set.has_value()) << group.key;
    EXPECT_EQ(group.default_set->permissions.size(), default_sizes.at(group.key)) << group.key;
    for (const auto& id : group.default_set->permissions) EXPECT_TRUE(group.permissions.contains(id)) << id;
  }
  EXPECT_EQ(keys.size(), 15u);
  EXPECT_EQ(allow_permission_id("plugin:window|start_dragging"), "allow-start-dragging");
}

TEST(ShellConfigRecord, IdentityBuildAndBundle) {
  auto config = shell_config();
  ASSERT_TRUE(config.has_value()) << config.error();
  EXPECT_EQ(config->product_name, "QUORIN");
  EXPECT_EQ(config->version, "0.8.52");
  EXPECT_EQ(config->identifier, "ru.dravonite.quoval");
  EXPECT_FALSE(config->freeze_prototype);
  EXPECT_EQ(serialize(config->build.dev_url), "http://localhost:5173/");
  EXPECT_EQ(config->build.dev_url.port, 5173);
  EXPECT_EQ(config->build.frontend_dist, "../../web/dist");
  EXPECT_EQ(config->bundle_icons,
            (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                                      "icons/icon.ico"}));
  ASSERT_EQ(config->plugins.size(), 1u);
  EXPECT_TRUE(config->plugins.contains("updater"));

  auto package = package_info(*config);
  ASSERT_TRUE(package.has_value());
  EXPECT_EQ(package->name, "QUORIN");
  EXPECT_EQ(package->version, (SemVer{0, 8, 52}));
  EXPECT_EQ(package->authors, "you");
  EXPECT_EQ(package->crate_name, "app");
  EXPECT_FALSE(package->description.empty());
}

TEST(ShellConfigRecord, DeclaresOnlyTheMainWindow) {
  auto config = shell_config();
  ASSERT_TRUE(config.has_value());
  ASSERT_EQ(config->windows.size(), 1u);
  const WindowSpec* main = find_window(*config, "main");
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(find_window(*config, "Main"), nullptr);
  EXPECT_EQ(find_window(*config, "login"), nullptr);
  EXPECT_FALSE(main->create);
  EXPECT_EQ(main->url, "index.html");
  EXPECT_EQ(main->title, "QUORIN");
  EXPECT_EQ(main->width, 1200);
  EXPECT_EQ(main->height, 820);
  EXPECT_EQ(main->minWidth, 940);
  EXPECT_EQ(main->minHeight, 600);
  EXPECT_TRUE(main->center);
  EXPECT_FALSE(main->decorations);
  EXPECT_FALSE(main->dragDropEnabled);
  EXPECT_FALSE(main->additionalBrowserArgs.has_value());
  // Everything else at the shell's defaults.
  EXPECT_TRUE(main->resizable && main->maximizable && main->minimizable && main->closable);
  EXPECT_TRUE(main->visible && main->focus && main->shadow);
  EXPECT_FALSE(main->transparent || main->fullscreen || main->alwaysOnTop || main->skipTaskbar);
  EXPECT_FALSE(main->userAgent || main->proxyUrl || main->dataDirectory || main->backgroundColor || main->devtools);
}

TEST(ShellConfigRecord, ContentSecurityPolicy) {
  auto config = shell_config();
  ASSERT_TRUE(config.has_value());
  const std::string expected =
      "default-src 'self'; "
      "script-src 'self' 'wasm-unsafe-eval'; "
      "style-src 'self' 'unsafe-inline'; "
      "img-src 'self' data: blob: https://*.steamstatic.com https://gif-media1.quoval.ru "
      "https://gif-media2.quoval.ru https://gif-media3.quoval.ru https://quoval.ru https://cdn.quoval.ru "
      "https://quoval.app https://achievements.quoval.ru; "
      "font-src 'self' data:; "
      "connect-src 'self' https://gif.quoval.ru ipc: http://ipc.localhost https://quoval.ru wss://quoval.ru "
      "https://cdn.quoval.ru wss://cdn.quoval.ru https://quoval.app wss://quoval.app https://media1.quoval.ru "
      "wss://media1.quoval.ru https://media2.quoval.ru wss://media2.quoval.ru https://achievements.quoval.ru; "
      "media-src 'self' blob: https://gif-media1.quoval.ru https://gif-media2.quoval.ru "
      "https://gif-media3.quoval.ru mediastream: https://quoval.ru https://cdn.quoval.ru https://quoval.app "
      "https://achievements.quoval.ru; "
      "worker-src 'self' blob:; "
      "frame-ancestors 'none'; "
      "base-uri 'self'; "
      "form-action 'self' https://steamcommunity.com; "
      "object-src 'none'";
  EXPECT_EQ(config->content_security_policy, expected);

  std::vector<std::string> names;
  std::string_view rest = config->content_security_policy;
  while (!rest.empty()) {
    auto end = rest.find("; ");
    std::string_view directive = rest.substr(0, end);
    names.emplace_back(directive.substr(0, directive.find(' ')));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 2);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"default-src", "script-src", "style-src", "img-src", "font-src",
                                             "connect-src", "media-src", "worker-src", "frame-ancestors", "base-uri",
                                             "form-action", "object-src"}));
  EXPECT_NE(expected.back(), ';');
}

TEST(ShellConfigRecord, UpdaterSettings) {
  auto config = shell_config();
  ASSERT_TRUE(config.has_value());
  const auto& updater = config->plugins.at("updater");
  ASSERT_TRUE(updater.is_object());
  ASSERT_EQ(updater.size(), 2u);
  EXPECT_EQ(updater.begin().key(), "endpoints");
  EXPECT_EQ(updater["endpoints"], nlohmann::ordered_json::array({"https://quoval.ru/download/latest.json",
                                                                 "https://quoval.app/download/latest-quoval.json"}));

  const std::string pubkey = updater["pubkey"].get<std::string>();
  ASSERT_EQ(pubkey.size(), 152u);
  auto text_bytes = base64_decode(pubkey);
  const std::string text(text_bytes.begin(), text_bytes.end());
  ASSERT_EQ(text.size(), 114u);
  EXPECT_EQ(text, updater_public_key_text);

  // A comment line naming the key id, a key line of 56 base64 characters, a final line feed.
  const std::string prefix = "untrusted comment: minisign public key: ";
  ASSERT_TRUE(text.starts_with(prefix));
  auto first_end = text.find('\n');
  const std::string key_id_hex = text.substr(prefix.size(), first_end - prefix.size());
  ASSERT_EQ(key_id_hex.size(), 16u);
  const std::string key_line = text.substr(first_end + 1, text.size() - first_end - 2);
  ASSERT_EQ(key_line.size(), 56u);
  EXPECT_EQ(text.back(), '\n');

  auto key = base64_decode(key_line);
  ASSERT_EQ(key.size(), 42u);
  EXPECT_EQ(key[0], 'E');
  EXPECT_EQ(key[1], 'd');
  // The comment spells the 8-byte key id as a little-endian number.
  std::uint64_t key_id = 0;
  for (int i = 7; i >= 0; --i) key_id = (key_id << 8) | key[2 + static_cast<std::size_t>(i)];
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llX", static_cast<unsigned long long>(key_id));
  EXPECT_EQ(key_id_hex, hex);
  // The last 32 bytes are a usable Ed25519 public key.
  EVP_PKEY* pkey = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data() + 10, 32);
  EXPECT_NE(pkey, nullptr);
  EVP_PKEY_free(pkey);
}

TEST(SemanticVersion, ParsesReleaseVersionsOnly) {
  EXPECT_EQ(parse_semver("0.8.52"), (SemVer{0, 8, 52}));
  EXPECT_EQ(parse_semver("10.0.1"), (SemVer{10, 0, 1}));
  EXPECT_EQ(to_string(SemVer{0, 8, 52}), "0.8.52");
  for (auto bad : {"", "0.8", "0.8.52.1", "00.8.52", "0.08.52", "0.8.x", "+0.8.52", "0.8.52-beta", " 0.8.52", "0..52",
                   "0.8.", "99999999999999999999.0.0"}) {
    EXPECT_FALSE(parse_semver(bad).has_value()) << bad;
  }
}

TEST(StartupContextBuild, AssemblesEveryPart) {
  auto context = build_context();
  ASSERT_TRUE(context.has_value()) << context.error();

  EXPECT_EQ(context->config.product_name, "QUORIN");
  EXPECT_EQ(context->package.version, (SemVer{0, 8, 52}));
  EXPECT_EQ(context->global_scripts, (std::vector<std::string>{"core", "global-shortcut", "log", "notification",
                                                               "opener", "process", "updater"}));
  EXPECT_EQ(context->access.groups.size(), 16u);
  EXPECT_TRUE(context->access.groups.contains("__app-acl__"));
  EXPECT_EQ(context->access.table.allowed.size(), 181u);

  const WindowIcon& icon = context->default_window_icon;
  EXPECT_EQ(icon.width, 16u);
  EXPECT_EQ(icon.height, 16u);
  ASSERT_EQ(icon.rgba.size(), 1024u);
  auto alpha = [&icon](std::size_t x, std::size_t y) { return icon.rgba[(y * 16 + x) * 4 + 3]; };
  EXPECT_EQ(alpha(0, 0), 0);  // rounded corner
  EXPECT_EQ(alpha(15, 15), 0);
  EXPECT_EQ(alpha(8, 8), 255);  // the tile
  std::set<std::array<std::uint8_t, 4>> colours;
  for (std::size_t i = 0; i < icon.rgba.size(); i += 4) {
    colours.insert({icon.rgba[i], icon.rgba[i + 1], icon.rgba[i + 2], icon.rgba[i + 3]});
  }
  EXPECT_EQ(colours.size(), 3u);  // clear, the tile, the mark
}

}  // namespace
}  // namespace quorin::config
