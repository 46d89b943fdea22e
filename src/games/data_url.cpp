#include "src/games/data_url.h"

namespace quorin::games {

std::string png_data_url(std::span<const std::uint8_t> png) {
  static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out = "data:image/png;base64,";
  out.reserve(out.size() + (png.size() + 2) / 3 * 4);
  for (std::size_t at = 0; at < png.size(); at += 3) {
    const std::size_t left = png.size() - at;
    const std::uint32_t group = png[at] << 16 | (left > 1 ? png[at + 1] << 8 : 0) | (left > 2 ? png[at + 2] : 0);
    out += alphabet[group >> 18 & 63];
    out += alphabet[group >> 12 & 63];
    out += left > 1 ? alphabet[group >> 6 & 63] : '=';
    out += left > 2 ? alphabet[group & 63] : '=';
  }
  return out;
}

}  // namespace quorin::games
