#pragma once
// The toast's text forms: its tag, its cut and escaped texts, the click it carries and the id it
// is shown under. Lengths are counted in Unicode scalar values.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "records/page_events.h"

namespace quorin::toasts {

// Every toast of the program belongs to this group.
inline constexpr std::string_view group = "quorin";
inline constexpr std::size_t title_limit = 120;
inline constexpr std::size_t body_limit = 400;
inline constexpr std::size_t session_limit = 32;
inline constexpr std::size_t url_limit = 512;

// The id toasts are shown under: the identifier, or a development id for a program run from one
// of this tree's build folders ("build", "build-release"), whose toasts must not pass for the
// installed program's. `executable` empty: the identifier.
std::string app_user_model_id(const std::string& identifier, const std::filesystem::path& executable);
// What `app_user_model_id` gives a development build.
std::string development_id(const std::string& identifier);

// An empty tag becomes "n" and the id; a tag of up to 64 characters stays; a longer one becomes
// "h" and the 16 hexadecimal digits of its 64-bit FNV-1a hash.
std::string toast_tag(std::string_view tag, std::uint32_t id);

// The Unicode scalar values of UTF-8 `text` (a stray byte counts as one).
std::size_t character_count(std::string_view text);
// A text of at most `limit` characters stays; a longer one keeps `limit` - 1 and ends with "…".
std::string truncate_text(std::string_view text, std::size_t limit);
// Control characters (but TAB and LF), CR among them, and U+FFFE and U+FFFF become a space; text
// that is not UTF-8 is mended first.
std::string plain_text(std::string_view text);
// `plain_text` with the five markup characters written as entities.
std::string escape_xml(std::string_view text);
// Byte by byte over the UTF-8: letters, digits and "-./:@_~" stay, every other byte is "%XX".
std::string percent_encode(std::string_view text);

// The click a toast carries: its tag and id, its session and url where they are short enough.
records::ToastClick click_record(const records::Тост& toast);

}  // namespace quorin::toasts
