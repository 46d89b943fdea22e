#pragma once
// Steps every capture command body shares: the answer to the window "main" only, and the blocking
// half run on the pool, answering with the job's description when it does not complete.
#include <exception>
#include <expected>
#include <functional>
#include <string>

#include "platform/shell/invocation.h"
#include "src/lib/commands/reply.h"

namespace quorin::screen_capture {

inline constexpr char kNotThisWindow[] = "не для этого окна";
inline constexpr char kJobFailed[] = "поток захвата отказал: ";

std::expected<void, std::string> main_window(const shell::Invocation& call);

// `job` runs on the pool as a participant of the capture clock; its outcome answers the call.
void on_pool(const shell::Responder& responder, std::move_only_function<commands::Outcome()> job);

}  // namespace quorin::screen_capture
