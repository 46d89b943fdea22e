// Feeds arbitrary text to the statistics decoder: it must give a list or a refusal, never crash,
// and a report it accepted must be accepted again, whole, when read a second time.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "rtc_binding/native/stats_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto first = quorin::rtc_binding::native::stats_request::parse_report(text);
  const auto second = quorin::rtc_binding::native::stats_request::parse_report(text);
  if (first.has_value() != second.has_value()) std::abort();
  if (first && *first != *second) std::abort();
  return 0;
}
