#pragma once
// Decoding of a command's named arguments. The arguments arrive as one JSON object; each parameter
// is looked up by its exact key and converted by its type, and members that no parameter names are
// never looked at. A failure is the refusal text the page receives, naming the command and the key.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/shell/types.h"
#include "records/encoding.h"
#include "records/expected.h"

namespace quorin::commands {

using records::Read;
using Json = shell::Json;

// The form in which the page hands over a channel: the prefix, then the decimal channel number.
inline constexpr std::string_view kChannelPrefix = "__CHANNEL__:";

// A channel from the page: the number under which messages reach the calling window's page.
struct Channel {
  std::uint32_t id = 0;
  std::string window;
  bool operator==(const Channel&) const = default;
};

// The number of a channel text: the prefix, an optional "+", then decimal digits that fit in 32 bits.
std::optional<std::uint32_t> channel_number(std::string_view text);

// The refusal of a channel text that is not of the prefix-and-number form.
std::string invalid_channel_value(std::string_view value);

// The shell's refusal of one argument: "invalid args `{key}` for command `{command}`: {reason}".
std::string argument_refusal(std::string_view command, std::string_view key, std::string_view reason);

// The named arguments of one call. Every getter answers the decoded value or the refusal text.
class Args {
 public:
  Args(std::string_view command, const shell::Body& body) : command_(command), body_(body) {}

  Read<std::string> text(std::string_view key) const { return take(key, records::read_string); }
  Read<std::optional<std::string>> optional_text(std::string_view key) const {
    return take_optional(key, records::read_string);
  }
  Read<bool> flag(std::string_view key) const { return take(key, records::read_bool); }
  Read<std::optional<bool>> optional_flag(std::string_view key) const { return take_optional(key, records::read_bool); }
  Read<std::uint32_t> u32(std::string_view key) const { return take(key, records::read_u32); }
  Read<std::optional<std::uint32_t>> optional_u32(std::string_view key) const {
    return take_optional(key, records::read_u32);
  }
  Read<std::uint64_t> u64(std::string_view key) const { return take(key, records::read_u64); }
  Read<std::optional<std::uint64_t>> optional_u64(std::string_view key) const {
    return take_optional(key, records::read_u64);
  }
  Read<float> f32(std::string_view key) const { return take(key, records::read_f32); }
  Read<std::vector<std::string>> texts(std::string_view key) const;

  // A required channel toward `window`; a malformed text is refused without the argument wrapper.
  Read<Channel> channel(std::string_view key, std::string window) const;
  // Only the number of an optional channel; a malformed text is refused inside the wrapper.
  Read<std::optional<std::uint32_t>> optional_channel_number(std::string_view key) const;

  // A record passed as one argument, read by its own rules (`T::read`).
  template <class T>
  Read<T> record(std::string_view key) const {
    return take(key, [](const Json& value) { return T::read(value); });
  }
  // An enumeration (or any value) read by the given reader.
  template <class F>
  auto value(std::string_view key, F read) const {
    return take(key, read);
  }

 private:
  template <class F>
  using Value = typename std::invoke_result_t<F, const Json&>::value_type;

  template <class F>
  Read<Value<F>> take(std::string_view key, F read) const {
    auto found = member(key);
    if (!found) return records::fail(found.error());
    if (*found == nullptr) return records::fail(refusal(key, missing_key(key)));
    Read<Value<F>> value = read(**found);
    if (!value) return records::fail(refusal(key, value.error()));
    return value;
  }
  // Absent and null are none.
  template <class F>
  Read<std::optional<Value<F>>> take_optional(std::string_view key, F read) const {
    auto found = member(key);
    if (!found) return records::fail(found.error());
    if (*found == nullptr || (*found)->is_null()) return std::optional<Value<F>>{};
    auto value = read(**found);
    if (!value) return records::fail(refusal(key, value.error()));
    return std::optional<Value<F>>{std::move(*value)};
  }

  // The member named exactly `key`, or null when absent (a body that is not an object has no
  // members); a raw-byte body refuses every key.
  Read<const Json*> member(std::string_view key) const;
  std::string missing_key(std::string_view key) const;
  std::string refusal(std::string_view key, std::string_view reason) const {
    return argument_refusal(command_, key, reason);
  }

  std::string_view command_;
  const shell::Body& body_;
};

}  // namespace quorin::commands
