#include "rtc_glue/src/bridge.h"

#include <cstdio>
#include <stdexcept>

#include "rtc_glue/src/records.h"

namespace rtc_glue {
namespace {

// Length of the valid UTF-8 sequence starting at bytes[i], or 0 when it is not one.
size_t utf8_sequence(std::string_view bytes, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(bytes[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return 1;
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (i + length > bytes.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (size_t k = 2; k < length; ++k) {
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  }
  return length;
}

}  // namespace

size_t utf8_valid_prefix(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    const size_t length = utf8_sequence(bytes, i);
    if (length == 0) break;
    i += length;
  }
  return i;
}

bool is_utf8(std::string_view bytes) { return utf8_valid_prefix(bytes) == bytes.size(); }

std::string utf8_lossy(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    const size_t length = utf8_sequence(bytes, i);
    if (length == 0) {
      text += "\xEF\xBF\xBD";
      ++i;
    } else {
      text.append(bytes.substr(i, length));
      i += length;
    }
  }
  return text;
}

std::string utf8_checked(std::string_view bytes) {
  if (!is_utf8(bytes)) throw std::invalid_argument("data for a bridge string is not UTF-8");
  return std::string(bytes);
}

std::string rtc_error_text(const RtcError& error) {
  char prefix[32];
  std::snprintf(prefix, sizeof prefix, "%08x%08x%02x%04x", static_cast<uint32_t>(error.error_type),
                static_cast<uint32_t>(error.error_detail), error.has_sctp_cause_code ? 1u : 0u,
                static_cast<unsigned>(error.sctp_cause_code));
  return std::string(prefix) + error.message;
}

}  // namespace rtc_glue
