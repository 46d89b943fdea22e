#pragma once
// Whether a screen-sound set-up may stand: the program's own sound and its page's sound never go
// into a share, a shared window must still exist under its owner, and a whole-output capture must
// see the same native voice device epoch it was checked under.
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/audio_devices/process_loopback.h"
#include "platform/desktop/process.h"
#include "platform/desktop/windows.h"

namespace quorin::screen_sound {

inline constexpr char kOwnSound[] = "звук QUORIN нельзя отправить в демонстрацию";
inline constexpr char kWindowUnconfirmed[] = "окно звука не подтверждено";
inline constexpr char kPageMuteUnconfirmed[] = "page-mute-unconfirmed";
inline constexpr char kOwnerGone[] = "output-owner-gone";
inline constexpr char kWindowGone[] = "window-gone";

struct OwnerEnvironment {
  std::shared_ptr<desktop::Windows> windows;
  std::function<std::uint64_t()> device_epoch;  // odd while native voice holds the devices
  std::uint32_t own_pid = 0;
};

struct CaptureOwnerWatch {
  bool window_bound = false;
  std::shared_ptr<desktop::Process> output;  // the page engine: the owner of the page's sound
  std::shared_ptr<desktop::Process> owner;   // the shared window's owner, when window-bound
  std::uint32_t owner_pid = 0;
  std::int64_t window = 0;
  bool epoch_odd = false;
  std::uint64_t epoch = 0;
  audio_devices::loopback::LoopbackTarget target;
};

std::expected<CaptureOwnerWatch, std::string> check_capture_owner(const OwnerEnvironment& env, std::uint32_t output_pid,
                                                                  bool window_bound, std::uint32_t owner_pid,
                                                                  const std::optional<std::string>& source_id,
                                                                  bool mute_confirmed, bool epoch_odd,
                                                                  std::uint64_t epoch);

// None while the set-up holds; else "output-owner-gone", "window-gone" or "output-owner-changed".
std::optional<std::string> recheck_capture_owner(const OwnerEnvironment& env, const CaptureOwnerWatch& watch);

}  // namespace quorin::screen_sound
