#include "src/native_voice/capture_guards.h"

#include <atomic>
#include <limits>

#include "rtc_binding/audio_path.h"
#include "base/owner_tickets.h"

namespace quorin::native_voice {

namespace {

OwnerTickets& capture_owner() {
  static OwnerTickets tickets;
  return tickets;
}

std::atomic<std::uint64_t> admission{0};
constexpr auto admission_max = std::numeric_limits<std::uint64_t>::max();

void set_zeroed(bool zeroed) { rtc_binding::audio_track::set_capture_output_zeroed(zeroed); }

}  // namespace

namespace capture_output_owner {

std::expected<std::uint64_t, std::string> claim() {
  auto ticket = capture_owner().claim([] { set_zeroed(false); });
  if (!ticket) return std::unexpected(owner_exhausted);
  return *ticket;
}

void silence_if_owner(std::uint64_t token) {
  capture_owner().if_owner(token, [] { set_zeroed(true); });
}

void release(std::uint64_t token) {
  capture_owner().release(token, [] { set_zeroed(true); });
}

void silence_current() {
  capture_owner().if_owned([] { set_zeroed(true); });
}

void reset_for_test(std::uint64_t last) { capture_owner().reset(last); }

}  // namespace capture_output_owner

namespace physical_admission {

bool claim() {
  auto word = admission.load();
  while (word % 2 == 0) {
    if (admission.compare_exchange_weak(word, word + 1)) return true;
  }
  return false;
}

void release() {
  auto word = admission.load();
  while (word != admission_max) {
    if (admission.compare_exchange_weak(word, word + 1)) return;
  }
}

std::uint64_t word() { return admission.load(); }

void reset_for_test(std::uint64_t value) { admission.store(value); }

}  // namespace physical_admission

}  // namespace quorin::native_voice
