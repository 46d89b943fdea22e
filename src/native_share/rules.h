#pragma once
// What a share request may ask for: its sizes, the room addresses the share leg may use, the
// settings derived from it, and the parent identity of a share leg.
#include <cstdint>
#include <string>
#include <string_view>

#include "records/screen_share.h"

namespace quorin::native_share {

inline constexpr std::size_t kMaxUrl = 2048;
inline constexpr std::size_t kMaxToken = 8192;
inline constexpr std::size_t kMaxSourceId = 64;
inline constexpr std::size_t kMaxRequestId = 64;

inline constexpr char kWrongSize[] = "просьба показа не по размеру";
inline constexpr char kTlsOnly[] = "показ идёт только по TLS";

// "wss://" and more, or "ws://" to a loopback host.
bool leg_helper(std::string_view url);

struct ShareSettings {
  std::uint32_t bitrate_cap = 0;
  std::uint32_t initial_bitrate = 0;
  std::uint32_t fps = 0;
  std::uint32_t max_side = 0;
};
ShareSettings settings_of(const records::ПросьбаПоказа& request);

// The refusal text for a request the share leg cannot take, or empty. A control byte in the
// address or the token (which travel in a request line and a header) counts as a wrong size of
// the token and as a refused address.
std::string check_request(const records::ПросьбаПоказа& request);

// The share leg's identity without its "~v" ending.
std::string parent_identity(std::string_view identity);

// The room client's error text with the token and the address's query taken out.
std::string scrub(std::string text, std::string_view url, std::string_view token);

}  // namespace quorin::native_share
