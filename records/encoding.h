#pragma once
// How every record that crosses to the page is written and read. Writing is compact JSON with keys
// in declaration order; reading takes an object (keys visited in ascending byte order) or an array
// of the values in declaration order, and refuses with the texts the page and the logs rely on.
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json.h"

#include "records/expected.h"

namespace quorin::records {

using Json = nlohmann::ordered_json;

// Numbers the page echoes back must stay exact in its double-precision numbers.
inline constexpr std::uint64_t kMaxPageInteger = 9'007'199'254'740'991;  // 2^53 − 1
constexpr bool is_page_integer(std::uint64_t n) { return n >= 1 && n <= kMaxPageInteger; }

// The shortest decimal text that reads back to the same value: 0.5, 1.0, 1e16, 1.5e-7, 0.78f.
// The caller handles NaN and the infinities (the writer turns them into null).
std::string float_text(double value);
std::string float_text(float value);

// Appends compact JSON to a text buffer; separators follow from what was written last, so a record
// can also be appended after a key that its container already wrote.
class JsonWriter {
 public:
  explicit JsonWriter(std::string& out) : out_(out) {}

  JsonWriter& begin_object();
  JsonWriter& end_object();
  JsonWriter& begin_array();
  JsonWriter& end_array();
  JsonWriter& key(std::string_view name);
  JsonWriter& null();

  JsonWriter& put(std::string_view text);
  template <class T>
  requires std::same_as<T, bool> JsonWriter& put(T flag) { return raw(flag ? "true" : "false"); }
  template <std::unsigned_integral T>
  requires(!std::same_as<T, bool>) JsonWriter& put(T n) { return put_unsigned(n); }
  template <std::signed_integral T>
  JsonWriter& put(T n) {
    return put_signed(n);
  }
  JsonWriter& put(double x);
  JsonWriter& put(float x);
  template <class T>
  JsonWriter& put(const std::optional<T>& value) {
    return value ? put(*value) : null();
  }
  template <class T>
  JsonWriter& put(const std::vector<T>& list) {
    begin_array();
    for (const auto& item : list) put(item);
    return end_array();
  }

 private:
  JsonWriter& raw(std::string_view text);
  JsonWriter& put_unsigned(std::uint64_t n);
  JsonWriter& put_signed(std::int64_t n);
  void separate();

  std::string& out_;
};

// A fresh reply buffer: replies start with room for 128 bytes.
std::string reply_buffer();

// Whether the value written as compact JSON (the writer's rules) takes at most `budget` bytes.
// Counts without building the text and stops at the first chunk that no longer fits, so an
// oversized or deeply nested value costs at most `budget` bytes of counting.
bool fits_compact_budget(const Json& value, std::size_t budget);

// --- Reading ---------------------------------------------------------------------------------

// Duplicate keys seen while parsing page text: (the object's storage, the repeated key).
using DuplicateKeys = std::set<std::pair<const void*, std::string>>;

// A value read from a command argument carries no duplicates and visits keys sorted; a value read
// from page text visits them in the text's order and refuses a repeated field.
struct ReadContext {
  const DuplicateKeys* duplicates = nullptr;
  bool from_text() const { return duplicates != nullptr; }
};

// Texts of the reader's messages.
std::string found_text(const Json& value);
std::string name_list(std::span<const std::string_view> names);
std::string invalid_type(const Json& value, std::string_view expected);
std::string invalid_value(std::string_view found, std::string_view expected);
std::string invalid_length(std::size_t length, std::string_view expected);

Read<bool> read_bool(const Json& value);
Read<std::string> read_string(const Json& value);
Read<std::uint8_t> read_u8(const Json& value);
Read<std::uint32_t> read_u32(const Json& value);
Read<std::uint64_t> read_u64(const Json& value);
Read<std::uint64_t> read_usize(const Json& value);
Read<double> read_f64(const Json& value);
Read<float> read_f32(const Json& value);

// null is none; anything else must read as the value.
template <class F>
auto read_optional(const Json& value, F&& read) -> Read<std::optional<typename decltype(read(value))::value_type>> {
  using T = typename decltype(read(value))::value_type;
  if (value.is_null()) return std::optional<T>{};
  auto inner = read(value);
  if (!inner) return fail(inner.error());
  return std::optional<T>{std::move(*inner)};
}

template <class F>
auto read_list(const Json& value, F&& read) -> Read<std::vector<typename decltype(read(value))::value_type>> {
  using T = typename decltype(read(value))::value_type;
  if (!value.is_array()) return fail(invalid_type(value, "a sequence"));
  std::vector<T> list;
  list.reserve(value.size());
  for (const auto& element : value) {
    auto item = read(element);
    if (!item) return fail(item.error());
    list.push_back(std::move(*item));
  }
  return list;
}

// An enumeration without content: its name as a string, or an object whose one key is the name and
// whose content is null. Gives the index of the name.
Read<std::size_t> read_variant(const Json& value, std::span<const std::string_view> names);

template <class E, std::size_t N>
Read<E> read_enum(const Json& value, const std::array<std::string_view, N>& names) {
  auto index = read_variant(value, names);
  if (!index) return fail(index.error());
  return static_cast<E>(*index);
}

// The name of an enumeration value, from the same table its reader takes.
template <std::size_t N, class E>
std::string_view spelled(const std::array<std::string_view, N>& names, E value) {
  return names[static_cast<std::size_t>(value)];
}

// Reads one field with `read` and stores what it gives.
template <class T, class F>
Status assign(T& field, const Json& value, F&& read) {
  auto got = read(value);
  if (!got) return fail(got.error());
  field = std::move(*got);
  return {};
}

// How a structure's field behaves when it is absent: required fields fail, optional ones are none
// in the object form (the array form still needs their element), defaulted ones keep the default.
enum class Presence : std::uint8_t { required, optional, defaulted };

struct Field {
  std::string_view key;
  Presence presence = Presence::required;
};

struct Shape {
  std::string_view name;  // the record's name as messages give it: "struct {name}"
  std::span<const Field> fields;
  bool refuse_unknown = false;
  bool array_form = true;
};

// Reads a structure: calls read_field(index, value) for every field that is present, in the order
// the rules give, then refuses what is missing. The record's defaults stand before the call.
Status read_struct(const Json& value, const Shape& shape, const ReadContext& context,
                   const std::function<Status(std::size_t, const Json&)>& read_field);

// Reads a pair given as a JSON array of exactly two elements.
template <class A, class B>
Read<std::pair<A, B>> read_pair(const Json& value, Read<A> (*read_first)(const Json&),
                                Read<B> (*read_second)(const Json&)) {
  constexpr std::string_view expected = "a tuple of size 2";
  if (!value.is_array()) return fail(invalid_type(value, expected));
  if (value.empty()) return fail(invalid_length(0, expected));
  auto first = read_first(value[0]);
  if (!first) return fail(first.error());
  if (value.size() < 2) return fail(invalid_length(1, expected));
  auto second = read_second(value[1]);
  if (!second) return fail(second.error());
  if (value.size() > 2) return fail(invalid_length(value.size(), "fewer elements in array"));
  return std::pair<A, B>{std::move(*first), std::move(*second)};
}

// --- Reading from page text ------------------------------------------------------------------

struct ParsedText {
  Json value;
  DuplicateKeys duplicates;
  std::vector<Json> replaced;  // values that a repeated key replaced, kept so their storage stays
  std::string end_position;    // " at line {} column {}" of the value's end
};

// Parses exactly one JSON value (white space around it allowed), at most 127 levels deep.
Read<ParsedText> parse_text(std::string_view text);

// Parses page text and reads a record from it; every message ends with its position.
template <class T, class F>
Read<T> read_from_text(std::string_view text, F&& read) {
  auto parsed = parse_text(text);
  if (!parsed) return fail(parsed.error());
  ReadContext context{&parsed->duplicates};
  Read<T> record = read(parsed->value, context);
  if (!record) return fail(record.error() + parsed->end_position);
  return record;
}

}  // namespace quorin::records
