/*
 * Turns glue failures into the layer's errors, formats them as text, and supplies the shared
 * logger and the context boxes for asynchronous requests. A failure text is first decoded into a
 * glue record by rtc_error_from_glue and then narrowed to an RtcError by from_glue;
 * from_failure_text does both. Broken invariants take another route and are thrown by fatal.
 */
#include "rtc_binding/native/core.h"

#include <optional>

#include <spdlog/sinks/null_sink.h>

namespace quorin::rtc_binding::native {

void fatal(std::string message) { throw FatalError(std::move(message)); }

std::string_view debug_text(RtcErrorType type) {
  switch (type) {
    case RtcErrorType::Internal:
      return "Internal";
    case RtcErrorType::InvalidSdp:
      return "InvalidSdp";
    case RtcErrorType::InvalidState:
      return "InvalidState";
  }
  // Reached only by a value outside the enumerators.
  return "Internal";
}

std::string display(const RtcError& error) {
  return "an RtcError occurred: " + std::string(debug_text(error.error_type)) + " - " + error.message;
}

std::string debug(const RtcError& error) {
  return "RtcError { error_type: " + std::string(debug_text(error.error_type)) + ", message: \"" + error.message +
         "\" }";
}

std::string display(const SdpParseError& error) {
  return "Failed to parse sdp: " + error.line + " - " + error.description;
}

std::string debug(const SdpParseError& error) {
  return "SdpParseError { line: \"" + error.line + "\", description: \"" + error.description + "\" }";
}

namespace rtc_error {

RtcError from_glue(rtc_glue::RtcError error) {
  // Only glue type 6 becomes InvalidState; the rest collapse to Internal, and InvalidSdp is never
  // produced here.
  return RtcError{error.error_type == 6 ? RtcErrorType::InvalidState : RtcErrorType::Internal,
                  std::move(error.message)};
}

namespace {

// UTF-8 continuation bytes have the bit pattern 10xxxxxx. A position at the end of the text counts
// as a boundary, so a text of exactly 22 bytes, with an empty message, is accepted.
bool is_continuation(std::string_view text, size_t position) {
  return position < text.size() && (static_cast<unsigned char>(text[position]) & 0xC0) == 0x80;
}

// A field of hexadecimal digits; a plus sign may open it.
std::optional<uint32_t> hex_field(std::string_view field) {
  // Callers pass at most eight digits, which just fits 32 bits. "001f" gives 31, and so does
  // "+01f", where the sign uses up one position.
  uint32_t value = 0;
  for (size_t i = 0; i < field.size(); ++i) {
    const char c = field[i];
    if (i == 0 && c == '+') continue;
    uint32_t digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<uint32_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<uint32_t>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    value = value * 16 + digit;
  }
  return value;
}

}  // namespace

rtc_glue::RtcError rtc_error_from_glue(std::string_view text) {
  rtc_glue::RtcError record;
  // The header is four fields of 8, 8, 2 and 4 hexadecimal digits, followed by the message. For
  // example, "00000006", "00000000", "00", "0000" and then "bad state" decode to type 6, no cause
  // code and the message "bad state", which from_glue maps to InvalidState.
  const bool boundaries_ok = text.size() >= 22 && !is_continuation(text, 8) && !is_continuation(text, 16) &&
                             !is_continuation(text, 18) && !is_continuation(text, 22);
  if (boundaries_ok) {
    const auto type = hex_field(text.substr(0, 8));
    const auto detail = hex_field(text.substr(8, 8));
    const auto flag = hex_field(text.substr(16, 2));
    const auto cause = hex_field(text.substr(18, 4));
    if (type && detail && flag && cause) {
      // A well-formed number outside the table becomes 0 rather than rejecting the whole record,
      // so the message is still separated from its header.
      record.error_type = *type >= 1 && *type <= 11 ? static_cast<int32_t>(*type) : 0;
      record.error_detail = *detail >= 1 && *detail <= 7 ? static_cast<int32_t>(*detail) : 0;
      // Only a flag of exactly 1 marks the cause code as present. The code is stored either way,
      // so readers must test the flag first.
      record.has_sctp_cause_code = *flag == 1;
      record.sctp_cause_code = static_cast<uint16_t>(*cause);
      record.message = std::string(text.substr(22));
      return record;
    }
  }
  // Text without a valid header is kept whole as the message, so nothing of the failure is lost.
  record.message = std::string(text);
  return record;
}

RtcError from_failure_text(std::string_view text) { return from_glue(rtc_error_from_glue(text)); }

}  // namespace rtc_error

// The static is initialised once, even with concurrent first calls, and its shared_ptr keeps the
// returned reference valid if the logger is later dropped from spdlog's registry.
spdlog::logger& log_target() {
  static const std::shared_ptr<spdlog::logger> logger = [] {
    // An already registered logger is reused, because registering a second one under the same name
    // throws. Otherwise the default logger is cloned with its sinks, or a null sink discards the
    // lines if there is no default.
    if (auto existing = spdlog::get("libwebrtc")) return existing;
    auto made = spdlog::default_logger()
                    ? spdlog::default_logger()->clone("libwebrtc")
                    : std::make_shared<spdlog::logger>("libwebrtc", std::make_shared<spdlog::sinks::null_sink_mt>());
    spdlog::register_logger(made);
    return made;
  }();
  return *logger;
}

namespace {
// Frees a context that the glue drops without handing it back. After take_context has taken the
// pointer, that function's unique_ptr frees it instead.
const rtc_glue::ContextVtable peer_context_vtable{
    [](void* object) noexcept { delete static_cast<PeerContextValue*>(object); }};
}  // namespace

rtc_glue::PeerContext make_peer_context(std::any value) {
  return rtc_glue::PeerContext(new PeerContextValue{std::move(value)}, &peer_context_vtable);
}

}  // namespace quorin::rtc_binding::native
