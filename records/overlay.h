#pragma once
// The overlay snapshot the main page pushes (`overlay_push`), and the parts of it the overlay host
// writes back into the overlay page's state message.
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "records/encoding.h"

namespace quorin::records {

enum class Anchor : std::uint8_t { tl, tc, tr, lm, cm, rm, bl, bc, br };
enum class Theme : std::uint8_t { amber, ash, onyx, light, system };
enum class Link : std::uint8_t { ok, lost };
enum class SelfState : std::uint8_t { muted, deafened };
enum class CardKind : std::uint8_t { mention, dm, call };

struct Display {
  bool onlySpeaking = false;
  float opacity = 1.0F;
  Anchor voiceCorner = Anchor::tl;
  Anchor toastCorner = Anchor::tl;
  Theme theme = Theme::system;

  static Read<Display> read(const Json& value);
  void write(JsonWriter& w) const;
  bool operator==(const Display&) const = default;
};

struct Settings {
  std::optional<std::string> owner;
  std::set<std::string> watch;
  Display display;
  std::uint8_t maxRows = 0;

  static Read<Settings> read(const Json& value);
  bool operator==(const Settings&) const = default;
};

struct Member {
  std::string userId;
  std::string name;
  bool speaking = false;
  bool muted = false;
  bool deafened = false;
  bool self = false;
  std::optional<std::string> avatar;  // left out of the written form when none

  static Read<Member> read(const Json& value);
  void write(JsonWriter& w) const;
  bool operator==(const Member&) const = default;
};

struct Voice {
  std::string channelId;  // read, never written
  std::string channel;
  Link link = Link::ok;
  std::vector<Member> members;
  std::uint64_t hidden = 0;
  std::optional<SelfState> selfState;

  static Read<Voice> read(const Json& value);
  void write(JsonWriter& w) const;
  bool operator==(const Voice&) const = default;
};

struct Card {
  std::string id;
  CardKind kind = CardKind::mention;
  std::string author;
  std::string authorId;
  std::string place;
  std::string text;
  std::optional<std::string> avatar;  // left out of the written form when none

  void write(JsonWriter& w) const;
  bool operator==(const Card&) const = default;
};

// One element of `deck`: a flat object with the card's keys and `remainingMs`.
struct IncomingCard {
  std::uint64_t remainingMs = 0;
  Card card;

  static Read<IncomingCard> read(const Json& value);
  bool operator==(const IncomingCard&) const = default;
};

// The page's time origin and a random tag; fixed for the life of the page's overlay bridge.
using OverlaySession = std::pair<double, std::uint32_t>;

struct Push {
  OverlaySession session{};
  std::uint64_t seq = 0;
  bool enabled = false;
  Settings settings;
  std::optional<Voice> voice;
  std::vector<IncomingCard> deck;
  std::uint8_t count = 0;

  static Read<Push> read(const Json& value);
  bool operator==(const Push&) const = default;
};

struct Deck {
  std::vector<Card> cards;
  std::uint8_t count = 0;

  void write(JsonWriter& w) const;
};

}  // namespace quorin::records

namespace quorin::overlay_host {

inline constexpr std::size_t kMaxCardIdBytes = 256;
inline constexpr std::size_t kMaxCardAuthorBytes = 384;
inline constexpr std::size_t kMaxCardAuthorIdBytes = 128;
inline constexpr std::size_t kMaxCardPlaceBytes = 384;
inline constexpr std::size_t kMaxCardTextBytes = 1120;

// An avatar address: absent, or 8 to 2048 bytes beginning with "https://" (bytes, case-sensitive).
bool is_valid_avatar(const std::optional<std::string>& avatar);

// True when every card keeps the card limits; also for an empty list.
bool validate_deck_cards(const std::vector<records::IncomingCard>& cards);

using Instant = std::chrono::steady_clock::time_point;

// The earliest of the base and the candidates that are present; on a tie the earlier one stays.
Instant earliest_deadline(const std::array<std::optional<Instant>, 2>& candidates, Instant base);

}  // namespace quorin::overlay_host
