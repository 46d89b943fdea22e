#pragma once
#include <string_view>

#include "platform/shell/app.h"
#include "src/native_voice/state.h"

namespace quorin::native_voice_glue {

// Ends native voice for the page that goes away; `reason` names why (it reaches the log). Sessions
// numbered up to the last number handed out end; the waiting runs on the blocking pool.
void on_exit(shell::App& app, std::string_view reason);
void on_exit(const std::shared_ptr<голос_натив::ГолосНатив>& voice, std::string_view reason);

}  // namespace quorin::native_voice_glue
