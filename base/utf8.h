#pragma once
// UTF-8 as Unicode defines it well formed: no overlong forms, no surrogates, nothing past U+10FFFF.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quorin::utf8 {

struct CodePoint {
  char32_t value;
  std::size_t length;  // the bytes of its sequence, 1 to 4
};

// The code point whose sequence starts `text`; none when `text` is empty or starts with an
// ill-formed or cut-short sequence.
std::optional<CodePoint> decode(std::string_view text);

// The bytes of the well-formed sequence that starts `text`, or 0.
std::size_t sequence_length(std::string_view text);

// How many leading bytes of `text` are well-formed sequences.
std::size_t valid_prefix(std::string_view text);
bool is_valid(std::string_view text);

// The longest start of `text` of at most `max_bytes` that cuts no sequence in two: the cut steps
// back over continuation bytes.
std::string_view prefix(std::string_view text, std::size_t max_bytes);

// `text` with every maximal ill-formed subpart replaced by one U+FFFD.
std::string lossy(std::string_view text);

// The Unicode White_Space property.
bool is_white_space(char32_t c);

// Well-formed `text` without the white space at either end.
std::string_view trim_white_space(std::string_view text);

}  // namespace quorin::utf8
