#pragma once
// The `native_voice_*` command bodies: their window and page checks, the session rule, the start,
// stop and device-change halves that hand their blocking jobs to the pool under the four permits,
// the acknowledgements of the event stream and the gate setters of push-to-talk following.
#include <functional>
#include <memory>

#include "src/lib/commands/registry.h"
#include "src/native_voice/glue/media_room.h"
#include "src/native_voice/session_platform.h"

namespace quorin::native_voice_glue {

inline constexpr char capacity_exhausted[] = "native voice blocking capacity exhausted";
inline constexpr char task_failed_prefix[] = "задача не завершилась: ";
inline constexpr char session_starting[] = "native session is starting";

struct Environment {
  MediaRoomSetting media;
  std::function<std::shared_ptr<native_voice::SessionPlatform>()> platform;
  // A test host's grant of the capability that lets a page hand its call's sound to the
  // session; the program never grants it.
  bool grant_safe_receive_levels = false;
};

// The program's own: the setting from the environment and the program's session platform,
// without the test host's grant.
Environment program_environment();

void register_commands(commands::Registry& registry, Environment environment = program_environment());

}  // namespace quorin::native_voice_glue
