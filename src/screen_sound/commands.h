#pragma once
// The `screen_audio_*` command bodies: supported, start (its first half registers the request at
// the sound gate, the blocking half waits for the page engine's process and claims the slot), stop,
// ack, alive and stats.
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/audio_devices/process_loopback.h"
#include "platform/desktop/windows.h"
#include "src/lib/commands/registry.h"

namespace quorin::screen_sound {

struct SoundEnvironment {
  std::shared_ptr<audio_devices::loopback::ProcessLoopback> loopback;
  std::shared_ptr<desktop::Windows> windows;
  std::function<std::uint64_t()> device_epoch;  // the native voice device epoch
};

// The sound server's per-stream monitors and X11's windows; the epoch is the caller's.
SoundEnvironment program_sound_environment(std::function<std::uint64_t()> device_epoch);

void register_commands(commands::Registry& registry, SoundEnvironment environment);

}  // namespace quorin::screen_sound
