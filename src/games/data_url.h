#pragma once
// PNG bytes as a data URL for the page: "data:image/png;base64," and standard Base64 with padding.
#include <cstdint>
#include <span>
#include <string>

namespace quorin::games {

std::string png_data_url(std::span<const std::uint8_t> png);

}  // namespace quorin::games
