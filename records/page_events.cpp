#include "records/page_events.h"

#include <array>

namespace quorin::records {

namespace {

constexpr auto R = Presence::required;
constexpr auto D = Presence::defaulted;
constexpr auto O = Presence::optional;

constexpr std::array<Field, 7> kToastFields{
    {{"id", R}, {"tag", D}, {"title", R}, {"body", D}, {"url", D}, {"session", D}, {"silent", D}}};
constexpr std::array<Field, 3> kRecordFields{{{"n", R}, {"vault", O}, {"token", O}}};
constexpr std::array<Field, 2> kConfigFields{{{"enabled", R}, {"watch", R}}};
constexpr std::array<Field, 2> kWatchFields{{{"exe", R}, {"name", R}}};

Read<Тост> read_toast(const Json& value, const ReadContext& context) {
  static constexpr Shape shape{"Тост", kToastFields};
  Тост t;
  auto status = read_struct(value, shape, context, [&](std::size_t index, const Json& field) -> Status {
    switch (index) {
      case 0:
        return assign(t.id, field, read_u32);
      case 1:
        return assign(t.tag, field, read_string);
      case 2:
        return assign(t.title, field, read_string);
      case 3:
        return assign(t.body, field, read_string);
      case 4:
        return assign(t.url, field, read_string);
      case 5:
        return assign(t.session, field, read_string);
      default:
        return assign(t.silent, field, read_bool);
    }
  });
  if (!status) return fail(status.error());
  return t;
}

Read<Запись> read_record(const Json& value, const ReadContext& context) {
  static constexpr Shape shape{"Запись", kRecordFields};
  Запись r;
  const auto optional_text = [](const Json& v) { return read_optional(v, read_string); };
  auto status = read_struct(value, shape, context, [&](std::size_t index, const Json& field) -> Status {
    switch (index) {
      case 0:
        return assign(r.n, field, read_u64);
      case 1:
        return assign(r.vault, field, optional_text);
      default:
        return assign(r.token, field, optional_text);
    }
  });
  if (!status) return fail(status.error());
  return r;
}

Read<Watch> read_watch(const Json& value, const ReadContext& context) {
  static constexpr Shape shape{"Watch", kWatchFields};
  Watch w;
  auto status = read_struct(value, shape, context, [&](std::size_t index, const Json& field) -> Status {
    return assign(index == 0 ? w.exe : w.name, field, read_string);
  });
  if (!status) return fail(status.error());
  return w;
}

Read<Config> read_config(const Json& value, const ReadContext& context) {
  static constexpr Shape shape{"Config", kConfigFields};
  Config c;
  auto status = read_struct(value, shape, context, [&](std::size_t index, const Json& field) -> Status {
    if (index == 0) return assign(c.enabled, field, read_bool);
    return assign(c.watch, field, [&](const Json& list) {
      return read_list(list, [&](const Json& entry) { return read_watch(entry, context); });
    });
  });
  if (!status) return fail(status.error());
  return c;
}

// A plain value: the reader of its kind, with the position of the text's end on failure.
template <class T, class F>
Read<T> read_plain(std::string_view text, F&& read) {
  return read_from_text<T>(text, [&](const Json& value, const ReadContext&) { return read(value); });
}

}  // namespace

Read<Тост> Тост::read_text(std::string_view text) { return read_from_text<Тост>(text, read_toast); }
Read<Запись> Запись::read_text(std::string_view text) { return read_from_text<Запись>(text, read_record); }
Read<Config> Config::read_text(std::string_view text) { return read_from_text<Config>(text, read_config); }

std::string ToastClick::serialize() const {
  auto out = reply_buffer();
  JsonWriter w(out);
  w.begin_object().key("id").put(id).key("tag").put(tag).key("session").put(session).key("url").put(url);
  w.end_object();
  return out;
}

std::string AuthStored::serialize() const {
  auto out = reply_buffer();
  JsonWriter(out).begin_object().key("n").put(n).key("ok").put(ok).end_object();
  return out;
}

Read<std::string> read_text_payload(std::string_view text) { return read_plain<std::string>(text, read_string); }
Read<bool> read_bool_payload(std::string_view text) { return read_plain<bool>(text, read_bool); }
Read<std::uint64_t> read_u64_payload(std::string_view text) { return read_plain<std::uint64_t>(text, read_u64); }

Read<std::optional<std::string>> read_optional_text_payload(std::string_view text) {
  return read_plain<std::optional<std::string>>(text, [](const Json& v) { return read_optional(v, read_string); });
}

Read<std::optional<std::vector<std::uint8_t>>> read_bytes_payload(std::string_view text) {
  return read_plain<std::optional<std::vector<std::uint8_t>>>(
      text, [](const Json& v) { return read_optional(v, [](const Json& list) { return read_list(list, read_u8); }); });
}

Read<Json> read_any_payload(std::string_view text) {
  auto parsed = parse_text(text);
  if (!parsed) return fail(parsed.error());
  return std::move(parsed->value);
}

}  // namespace quorin::records
