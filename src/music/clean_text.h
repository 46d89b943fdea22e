#pragma once
// Texts from another application made fit to show: white space collapsed, control and direction
// marks dropped, cut to a number of characters; none when nothing is left or the text is too long
// to be a name at all.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quorin::music {

// At most `max_chars` characters and 4 × `max_chars` bytes of UTF-8.
std::optional<std::string> clean_text(std::u16string_view text, std::size_t max_chars);
// The same with a tighter byte limit.
std::optional<std::string> clean_text(std::u16string_view text, std::size_t max_chars, std::size_t max_bytes);

// UTF-16 as UTF-8, an unpaired surrogate as U+FFFD.
std::string to_utf8(std::u16string_view text);

}  // namespace quorin::music
