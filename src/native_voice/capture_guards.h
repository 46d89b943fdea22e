#pragma once
// The two process-wide guards of the physical microphone path. The capture-output owner decides
// whether the capture path carries the processed microphone or silence: only the owning session
// lets audio through, and a late call of an older session never touches a newer one. The physical
// admission lets one user at a time hold the platform audio device; when a user's end cannot be
// proven it stays held for the rest of the process.
#include <cstdint>
#include <expected>
#include <string>

namespace quorin::native_voice {

inline constexpr char owner_exhausted[] = "native capture owner exhausted";

namespace capture_output_owner {
// A new token (1, 2, ...); the capture output passes again.
std::expected<std::uint64_t, std::string> claim();
// Silences the output while `token` owns it; the ownership stays.
void silence_if_owner(std::uint64_t token);
// Silences the output and ends the ownership while `token` owns it.
void release(std::uint64_t token);
// Silences the output of whichever session owns it.
void silence_current();
// Tests only: the counter as if `last` tokens had been handed out, and no owner.
void reset_for_test(std::uint64_t last);
}  // namespace capture_output_owner

namespace physical_admission {
// False while the admission is held (or retained for good).
bool claim();
// Only by the holder whose end was confirmed.
void release();
// The hand-over count: even is free, odd is held.
std::uint64_t word();
// Tests only.
void reset_for_test(std::uint64_t word);
}  // namespace physical_admission

}  // namespace quorin::native_voice
