// Apart from the commands: X11's headers define names (Status) that the shell's headers use.
#include "platform/audio_devices/pulse_process_loopback.h"
#include "src/screen_sound/commands.h"
#include "platform/desktop/x11_windows.h"

namespace quorin::screen_sound {

SoundEnvironment program_sound_environment(std::function<std::uint64_t()> device_epoch) {
  return {audio_devices::loopback::pulse_process_loopback(""), std::make_shared<desktop::X11Windows>(),
          std::move(device_epoch)};
}

}  // namespace quorin::screen_sound
