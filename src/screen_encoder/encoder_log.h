#pragma once
// The screen encoder's log target, shared by its sources.
#include "base/log.h"

namespace quorin::screen_encoder {

inline auto logger() { return quorin::log::to("app_lib::screen_encoder"); }

}  // namespace quorin::screen_encoder
