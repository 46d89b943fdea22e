#pragma once
#include <string_view>

#include "platform/shell/app.h"

namespace quorin::native_voice_glue {

// Ends native voice for the page that goes away; `reason` names why (it reaches the log).
void on_exit(shell::App& app, std::string_view reason);

}  // namespace quorin::native_voice_glue
