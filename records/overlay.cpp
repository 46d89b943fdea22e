#include "records/overlay.h"

namespace quorin::records {

namespace {

constexpr auto R = Presence::required;
constexpr auto O = Presence::optional;

constexpr std::array<std::string_view, 9> kAnchors{"tl", "tc", "tr", "lm", "cm", "rm", "bl", "bc", "br"};
constexpr std::array<std::string_view, 5> kThemes{"amber", "ash", "onyx", "light", "system"};
constexpr std::array<std::string_view, 2> kLinks{"ok", "lost"};
constexpr std::array<std::string_view, 2> kSelfStates{"muted", "deafened"};
constexpr std::array<std::string_view, 3> kCardKinds{"mention", "dm", "call"};

constexpr std::array<Field, 7> kPushFields{
    {{"session", R}, {"seq", R}, {"enabled", R}, {"settings", R}, {"voice", O}, {"deck", R}, {"count", R}}};
constexpr std::array<Field, 4> kSettingsFields{{{"owner", O}, {"watch", R}, {"display", R}, {"maxRows", R}}};
constexpr std::array<Field, 5> kDisplayFields{
    {{"onlySpeaking", R}, {"opacity", R}, {"voiceCorner", R}, {"toastCorner", R}, {"theme", R}}};
constexpr std::array<Field, 6> kVoiceFields{
    {{"channelId", R}, {"channel", R}, {"link", R}, {"members", R}, {"hidden", R}, {"selfState", O}}};
constexpr std::array<Field, 7> kMemberFields{
    {{"userId", R}, {"name", R}, {"speaking", R}, {"muted", R}, {"deafened", R}, {"self", R}, {"avatar", O}}};
constexpr std::array<Field, 1> kIncomingFields{{{"remainingMs", R}}};
constexpr std::array<Field, 7> kCardFields{
    {{"id", R}, {"kind", R}, {"author", R}, {"authorId", R}, {"place", R}, {"text", R}, {"avatar", O}}};

template <class E, std::size_t N>
auto enum_reader(const std::array<std::string_view, N>& names) {
  return [&names](const Json& value) { return read_enum<E>(value, names); };
}

}  // namespace

Read<Display> Display::read(const Json& value) {
  static constexpr Shape shape{"Display", kDisplayFields};
  Display d;
  auto status = read_struct(value, shape, {}, [&](std::size_t index, const Json& field) -> Status {
    switch (index) {
      case 0:
        return assign(d.onlySpeaking, field, read_bool);
      case 1:
        return assign(d.opacity, field, read_f32);
      case 2:
        return assign(d.voiceCorner, field, enum_reader<Anchor>(kAnchors));
      case 3:
        return assign(d.toastCorner, field, enum_reader<Anchor>(kAnchors));
      default:
        return assign(d.theme, field, enum_reader<Theme>(kThemes));
    }
  });
  if (!status) return fail(status.error());
  return d;
}

Read<Settings> Settings::read(const Json& value) {
  static constexpr Shape shape{"Settings", kSettingsFields};
  Settings s;
  auto status = read_struct(value, shape, {}, [&](std::size_t index, const Json& field) -> Status {
    switch (index) {
      case 0:
        return assign(s.owner, field, [](const Json& v) { return read_optional(v, read_string); });
      case 1: {
        auto list = read_list(field, read_string);
        if (!list) return fail(list.error());
        s.watch = std::set<std::string>(std::make_move_iterator(list->begin()), std::make_move_iterator(list->end()));
        return {};
      }
      case 2:
        return assign(s.display, field, Display::read);
      default:
        return assign(s.maxRows, field, read_u8);
    }
  });
  if (!status) return fail(status.error());
  return s;
}

Read<Member> Member::read(const Json& value) {
  static constexpr Shape shape{"Member", kMemberFields};
  Member m;
  auto status = read_struct(value, shape, {}, [&](std::size_t index, const Json& field) -> Status {
    switch (index) {
      case 0:
        return assign(m.userId, field, read_string);
      case 1:
        return assign(m.name, field, read_string);
      case 2:
        return assign(m.speaking, field, read_bool);
      case 3:
        return assign(m.muted, field, read_bool);
      case 4:
        return assign(m.deafened, field, read_bool);
      case 5:
        return assign(m.self, field, read_bool);
      default:
        return assign(m.avatar, field, [](const Json& v) { return read_optional(v, read_string); });
    }
  });
  if (!status) return fail(status.error());
  return m;
}

Read<Voice> Voice::read(const Json& value) {
  static constexpr Shape shape{"Voice", kVoiceFields};
  Voice v;
  auto status = read_struct(value, shape, {}, [&](std::size_t index, const Json& field) -> Status {
    switch (index) {
      case 0:
        return assign(v.channelId, field, read_string);
      case 1:
        return assign(v.channel, field, read_string);
      case 2:
        return assign(v.link, field, enum_reader<Link>(kLinks));
      case 3:
        return assign(v.members, field, [](const Json& list) { return read_list(list, Member::read); });
      case 4:
        return assign(v.hidden, field, read_usize);
      default:
        return assign(v.selfState, field,
                      [](const Json& state) { return read_optional(state, enum_reader<SelfState>(kSelfStates)); });
    }
  });
  if (!status) return fail(status.error());
  return v;
}

Read<IncomingCard> IncomingCard::read(const Json& value) {
  // The card's keys sit beside `remainingMs` in one object: `remainingMs` first, then the card
  // from the same entries.
  static constexpr Shape outer{"IncomingCard", kIncomingFields, false, false};
  static constexpr Shape inner{"Card", kCardFields, false, false};
  IncomingCard incoming;
  auto status = read_struct(value, outer, {}, [&](std::size_t, const Json& field) -> Status {
    return assign(incoming.remainingMs, field, read_u64);
  });
  if (!status) return fail(status.error());
  Card& c = incoming.card;
  status = read_struct(value, inner, {}, [&](std::size_t index, const Json& field) -> Status {
    switch (index) {
      case 0:
        return assign(c.id, field, read_string);
      case 1:
        return assign(c.kind, field, enum_reader<CardKind>(kCardKinds));
      case 2:
        return assign(c.author, field, read_string);
      case 3:
        return assign(c.authorId, field, read_string);
      case 4:
        return assign(c.place, field, read_string);
      case 5:
        return assign(c.text, field, read_string);
      default:
        return assign(c.avatar, field, [](const Json& v) { return read_optional(v, read_string); });
    }
  });
  if (!status) return fail(status.error());
  return incoming;
}

Read<Push> Push::read(const Json& value) {
  static constexpr Shape shape{"Push", kPushFields};
  Push p;
  auto status = read_struct(value, shape, {}, [&](std::size_t index, const Json& field) -> Status {
    switch (index) {
      case 0:
        return assign(p.session, field, [](const Json& v) { return read_pair(v, read_f64, read_u32); });
      case 1:
        return assign(p.seq, field, read_u64);
      case 2:
        return assign(p.enabled, field, read_bool);
      case 3:
        return assign(p.settings, field, Settings::read);
      case 4:
        return assign(p.voice, field, [](const Json& v) { return read_optional(v, Voice::read); });
      case 5:
        return assign(p.deck, field, [](const Json& v) { return read_list(v, IncomingCard::read); });
      default:
        return assign(p.count, field, read_u8);
    }
  });
  if (!status) return fail(status.error());
  return p;
}

void Display::write(JsonWriter& w) const {
  w.begin_object();
  w.key("onlySpeaking").put(onlySpeaking).key("opacity").put(opacity);
  w.key("voiceCorner").put(spelled(kAnchors, voiceCorner)).key("toastCorner").put(spelled(kAnchors, toastCorner));
  w.key("theme").put(spelled(kThemes, theme));
  w.end_object();
}

void Member::write(JsonWriter& w) const {
  w.begin_object();
  w.key("userId").put(userId).key("name").put(name).key("speaking").put(speaking);
  w.key("muted").put(muted).key("deafened").put(deafened).key("self").put(self);
  if (avatar) w.key("avatar").put(*avatar);
  w.end_object();
}

void Voice::write(JsonWriter& w) const {
  w.begin_object();
  w.key("channel").put(channel).key("link").put(spelled(kLinks, link)).key("members").begin_array();
  for (const auto& member : members) member.write(w);
  w.end_array().key("hidden").put(hidden).key("selfState");
  if (selfState)
    w.put(spelled(kSelfStates, *selfState));
  else
    w.null();
  w.end_object();
}

void Card::write(JsonWriter& w) const {
  w.begin_object();
  w.key("id").put(id).key("kind").put(spelled(kCardKinds, kind)).key("author").put(author);
  w.key("authorId").put(authorId).key("place").put(place).key("text").put(text);
  if (avatar) w.key("avatar").put(*avatar);
  w.end_object();
}

void Deck::write(JsonWriter& w) const {
  w.begin_object().key("cards").begin_array();
  for (const auto& card : cards) card.write(w);
  w.end_array().key("count").put(count).end_object();
}

}  // namespace quorin::records

namespace quorin::overlay_host {

bool is_valid_avatar(const std::optional<std::string>& avatar) {
  if (!avatar) return true;
  return avatar->size() >= 8 && avatar->size() <= 2048 && avatar->starts_with("https://");
}

bool validate_deck_cards(const std::vector<records::IncomingCard>& cards) {
  for (const auto& incoming : cards) {
    const auto& c = incoming.card;
    if (c.id.size() > kMaxCardIdBytes || c.authorId.size() > kMaxCardAuthorIdBytes ||
        c.author.size() > kMaxCardAuthorBytes || c.place.size() > kMaxCardPlaceBytes ||
        c.text.size() > kMaxCardTextBytes || !is_valid_avatar(c.avatar))
      return false;
  }
  return true;
}

Instant earliest_deadline(const std::array<std::optional<Instant>, 2>& candidates, Instant base) {
  Instant result = base;
  for (const auto& candidate : candidates)
    if (candidate && *candidate < result) result = *candidate;
  return result;
}

}  // namespace quorin::overlay_host
