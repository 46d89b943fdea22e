#include "src/native_voice/capture_guards.h"

#include <atomic>
#include <limits>
#include <mutex>

#include "rtc_binding/audio_path.h"

namespace quorin::native_voice {

namespace {

struct Owner {
  std::mutex mutex;
  std::uint64_t next_token = 0;
  std::uint64_t owner = 0;
};

Owner& owner_record() {
  static Owner record;
  return record;
}

std::atomic<std::uint64_t> admission{0};
constexpr auto admission_max = std::numeric_limits<std::uint64_t>::max();

void set_zeroed(bool zeroed) { rtc_binding::audio_track::set_capture_output_zeroed(zeroed); }

}  // namespace

namespace capture_output_owner {

std::expected<std::uint64_t, std::string> claim() {
  auto& r = owner_record();
  std::lock_guard lock(r.mutex);
  if (r.next_token == std::numeric_limits<std::uint64_t>::max()) return std::unexpected(owner_exhausted);
  r.owner = ++r.next_token;
  set_zeroed(false);
  return r.owner;
}

void silence_if_owner(std::uint64_t token) {
  auto& r = owner_record();
  std::lock_guard lock(r.mutex);
  if (r.owner == token && token != 0) set_zeroed(true);
}

void release(std::uint64_t token) {
  auto& r = owner_record();
  std::lock_guard lock(r.mutex);
  if (r.owner != token || token == 0) return;
  set_zeroed(true);
  r.owner = 0;
}

void silence_current() {
  auto& r = owner_record();
  std::lock_guard lock(r.mutex);
  if (r.owner != 0) set_zeroed(true);
}

void reset_for_test(std::uint64_t last) {
  auto& r = owner_record();
  std::lock_guard lock(r.mutex);
  r.next_token = last;
  r.owner = 0;
}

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
