#pragma once
// Language tags as the spell checkers name their languages, and how a page's tag finds one.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorin::spellcheck {

inline constexpr std::size_t kMostRequestedLanguages = 6;

// 1 to 35 bytes of "-"-separated subtags, each 1 to 8 ASCII letters or digits.
bool well_formed_tag(std::string_view tag);

// A well-formed tag without a private-use subtag ("x").
bool is_valid_language_tag(std::string_view tag);

// "C" or "POSIX" (any case): a system locale that names no language.
bool names_no_language(std::string_view tag);

// The primary subtag, with the script when the second subtag is one (four letters), lower-cased:
// sr-Latn-RS is "sr-latn", EN-us is "en".
std::string language_key(std::string_view tag);

// The supported tag the request means: the same tag ignoring case, else the first with the same
// language key, else the first with the same primary subtag.
std::optional<std::string> resolve_language(std::string_view requested, std::span<const std::string> supported);

// The page's languages as the commands pass them on: the valid ones (no private use), at most six,
// in order.
std::vector<std::string> requested_languages(std::span<const std::string> langs);

}  // namespace quorin::spellcheck
