#include "src/lib/commands/args.h"

#include <limits>
#include <variant>

namespace quorin::commands {

std::optional<std::uint32_t> channel_number(std::string_view text) {
  if (!text.starts_with(kChannelPrefix)) return std::nullopt;
  auto digits = text.substr(kChannelPrefix.size());
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  std::uint64_t number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + static_cast<std::uint64_t>(c - '0');
    if (number > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  }
  return static_cast<std::uint32_t>(number);
}

std::string invalid_channel_value(std::string_view value) {
  return "invalid channel value `" + std::string(value) + "`, expected a string in the `" +
         std::string(kChannelPrefix) + "ID` format";
}

std::string argument_refusal(std::string_view command, std::string_view key, std::string_view reason) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + std::string(reason);
}

Read<const Json*> Args::member(std::string_view key) const {
  const auto* json = std::get_if<Json>(&body_);
  if (json == nullptr) {
    return records::fail(refusal(key, "command " + std::string(command_) + " expected a value for key " +
                                          std::string(key) + " but the IPC call used a bytes payload"));
  }
  const auto* object = json->get_ptr<const Json::object_t*>();
  if (object == nullptr) return static_cast<const Json*>(nullptr);
  for (const auto& [name, value] : *object)
    if (name == key) return &value;
  return static_cast<const Json*>(nullptr);
}

std::string Args::missing_key(std::string_view key) const {
  return "command " + std::string(command_) + " missing required key " + std::string(key);
}

Read<std::vector<std::string>> Args::texts(std::string_view key) const {
  return take(key, [](const Json& value) { return records::read_list(value, records::read_string); });
}

Read<Channel> Args::channel(std::string_view key, std::string window) const {
  auto text = take(key, records::read_string);
  if (!text) return records::fail(text.error());
  auto number = channel_number(*text);
  if (!number) return records::fail(invalid_channel_value(*text));
  return Channel{*number, std::move(window)};
}

Read<std::optional<std::uint32_t>> Args::optional_channel_number(std::string_view key) const {
  auto text = take_optional(key, records::read_string);
  if (!text) return records::fail(text.error());
  if (!*text) return std::optional<std::uint32_t>{};
  auto number = channel_number(**text);
  if (!number) return records::fail(refusal(key, invalid_channel_value(**text)));
  return number;
}

}  // namespace quorin::commands
