#include "rtc_glue/src/bridge.h"

#include <cstdio>
#include <stdexcept>

#include "rtc_glue/src/records.h"
#include "base/utf8.h"

namespace quorin::rtc_glue {

size_t utf8_valid_prefix(std::string_view bytes) { return quorin::utf8::valid_prefix(bytes); }

bool is_utf8(std::string_view bytes) { return quorin::utf8::is_valid(bytes); }

std::string utf8_lossy(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    const size_t length = quorin::utf8::sequence_length(bytes.substr(i));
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

}  // namespace quorin::rtc_glue
