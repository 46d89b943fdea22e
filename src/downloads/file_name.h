#pragma once
// The name a saved attachment gets: decoded from the page's header, cut to its last component,
// cleared of characters that a file name must not hold or that could disguise its extension, and
// the numbered names tried when it is taken.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quorin::downloads {

inline constexpr std::string_view default_file_name = "quorin-файл";
inline constexpr std::size_t name_limit = 200;
inline constexpr int candidate_count = 200;

// Percent-escapes of two hexadecimal digits become their byte; the bytes are read as UTF-8 with
// each ill-formed part replaced by U+FFFD.
std::string decode_name_header(std::string_view value);

// A safe file name of at most 200 bytes; an unusable name becomes the default name.
std::string check_file_name(std::string_view name);

// Candidate n (1 to 200): the name itself, then "stem (n).ext".
std::string candidate_name(std::string_view name, int n);

std::filesystem::path candidate_path(const std::filesystem::path& directory, std::string_view name, int n);

}  // namespace quorin::downloads
