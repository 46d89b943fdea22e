#pragma once
// The picture of the item a player plays, as a small PNG for the page. Only a local file is read
// (a player may name any address; the program never fetches one); its size and the picture's
// dimensions are checked before anything is decoded. Every failure is simply no picture.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace quorin::music {

using Png = std::vector<std::uint8_t>;

// A PNG or JPEG of at most 2048 a side and 4 Mpx, scaled to at most 128 a side, as a PNG of at
// most 16 KiB.
std::optional<Png> thumbnail_of(std::span<const std::uint8_t> encoded);

// The file a "file://" address names, with percent escapes undone; none for any other address.
std::optional<std::string> local_file_of(std::string_view address);

// The picture at `address`; `current` is asked between the stages, and false ends with none.
std::optional<Png> read_artwork(std::string_view address, const std::function<bool()>& current);

}  // namespace quorin::music
