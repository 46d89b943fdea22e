#pragma once
// The native voice session's log target, shared by its sources.
#include "base/log.h"

namespace quorin::native_voice {

inline auto logger() { return quorin::log::to("app_lib::native_voice"); }

}  // namespace quorin::native_voice
