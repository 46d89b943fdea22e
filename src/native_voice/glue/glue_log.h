#pragma once
// The shell side of native voice logs under one target.
#include "base/log.h"

namespace quorin::native_voice_glue {

inline auto logger() { return quorin::log::to("app_lib::голос_натив"); }

}  // namespace quorin::native_voice_glue
