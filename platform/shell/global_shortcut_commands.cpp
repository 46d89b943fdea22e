#include "platform/shell/global_shortcut_commands.h"

#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/shell/call_args.h"
#include "platform/shell/global_shortcut.h"
#include "platform/shell/page_channel.h"

namespace quorin::shell {

namespace {

constexpr std::string_view channel_prefix = "__CHANNEL__:";

// The shortcuts pages registered, so that "unregister_all" ends only theirs.
struct PageShortcuts {
  std::mutex mutex;
  std::set<std::string> texts;
  std::uint32_t next_id = 1;
};

PageShortcuts& page_shortcuts() {
  static PageShortcuts shortcuts;
  return shortcuts;
}

std::expected<std::vector<std::string>, std::string> shortcut_list(const Invocation& invocation) {
  const Json* value = argument(invocation, "shortcuts");
  if (!value) return std::unexpected(invalid_args(invocation, "shortcuts", "missing required key shortcuts"));
  if (value->is_string()) return std::vector<std::string>{value->get<std::string>()};
  if (!value->is_array()) return std::unexpected(invalid_args(invocation, "shortcuts", "expected an array of strings"));
  std::vector<std::string> texts;
  for (const auto& item : *value) {
    if (!item.is_string())
      return std::unexpected(invalid_args(invocation, "shortcuts", "expected an array of strings"));
    texts.push_back(item.get<std::string>());
  }
  return texts;
}

std::expected<PageChannel, std::string> handler_channel(const Invocation& invocation) {
  const Json* value = argument(invocation, "handler");
  if (!value || !value->is_string() || !value->get<std::string>().starts_with(channel_prefix)) {
    return std::unexpected(invalid_args(invocation, "handler", "expected a channel"));
  }
  auto digits = value->get<std::string>().substr(channel_prefix.size());
  std::uint64_t number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9' || (number = number * 10 + static_cast<std::uint64_t>(c - '0')) > UINT32_MAX) {
      return std::unexpected(invalid_args(invocation, "handler", "expected a channel"));
    }
  }
  if (digits.empty()) return std::unexpected(invalid_args(invocation, "handler", "expected a channel"));
  return PageChannel(static_cast<std::uint32_t>(number), invocation.channels);
}

}  // namespace

ShortcutOutcome shortcut_register(const Invocation& invocation) {
  auto texts = shortcut_list(invocation);
  if (!texts) return std::unexpected(texts.error());
  auto channel = handler_channel(invocation);
  if (!channel) return std::unexpected(channel.error());
  auto plugin = global_shortcuts();
  auto& registry = page_shortcuts();
  std::vector<std::string> done;
  for (const auto& text : *texts) {
    std::uint32_t id = 0;
    {
      std::lock_guard lock(registry.mutex);
      id = registry.next_id++;
    }
    auto registered = plugin->register_shortcut(text, [channel = *channel, text, id](ShortcutState state) {
      (void)channel.push(
          Json{{"id", id}, {"shortcut", text}, {"state", state == ShortcutState::pressed ? "Pressed" : "Released"}});
    });
    if (!registered) {
      for (const auto& earlier : done) (void)plugin->unregister_shortcut(earlier);
      return std::unexpected("failed to register shortcut `" + text + "`: " + registered.error());
    }
    done.push_back(text);
  }
  std::lock_guard lock(registry.mutex);
  registry.texts.insert(done.begin(), done.end());
  return Json(nullptr);
}

ShortcutOutcome shortcut_unregister(const Invocation& invocation) {
  auto texts = shortcut_list(invocation);
  if (!texts) return std::unexpected(texts.error());
  auto plugin = global_shortcuts();
  auto& registry = page_shortcuts();
  for (const auto& text : *texts) {
    if (auto removed = plugin->unregister_shortcut(text); !removed) {
      return std::unexpected("failed to unregister shortcut `" + text + "`: " + removed.error());
    }
    std::lock_guard lock(registry.mutex);
    registry.texts.erase(text);
  }
  return Json(nullptr);
}

ShortcutOutcome shortcut_unregister_all(const Invocation&) {
  auto plugin = global_shortcuts();
  auto& registry = page_shortcuts();
  std::set<std::string> texts;
  {
    std::lock_guard lock(registry.mutex);
    texts.swap(registry.texts);
  }
  for (const auto& text : texts) (void)plugin->unregister_shortcut(text);
  return Json(nullptr);
}

ShortcutOutcome shortcut_is_registered(const Invocation& invocation) {
  const Json* value = argument(invocation, "shortcut");
  if (!value || !value->is_string()) return std::unexpected(invalid_args(invocation, "shortcut", "expected a string"));
  return Json(global_shortcuts()->is_registered(value->get<std::string>()));
}

}  // namespace quorin::shell
