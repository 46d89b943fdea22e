#pragma once
// Push-to-talk following: while the page has it on for a session, every change of the native key
// goes straight to that session's gate, a release after its hang time; the same record counts how
// late and how stale the page's own gate commands are and warns when the page lags.
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/shell/app.h"
#include "src/native_voice/state.h"

namespace quorin::native_voice_glue {

inline constexpr std::uint32_t release_limit_ms = 1000;
inline constexpr std::uint32_t report_every = 200;

// Runs a task after a delay. A later request may replace an earlier one that has not run: only the
// newest release can still act, since each key change moves the generation on.
using ReleaseScheduler = std::function<void(std::chrono::milliseconds, std::function<void()>)>;

// One timer thread for the process, started on first use.
const ReleaseScheduler& ptt_release_timer();

// Follow (pressed): called on every native push-to-talk change, before the page hears of it.
void follow(const std::shared_ptr<голос_натив::ГолосНатив>& voice, bool pressed,
            const ReleaseScheduler& schedule = ptt_release_timer());
void follow(shell::App& app, bool pressed);

// Ends a statistics window: the lag warning when the page lagged, and the counters start again.
void close_report_window(голос_натив::PttFollowState& fields);

// Session-checked gate setters (slot lock taken here): the named session's gate; the gate of the
// optional session, closed.
std::expected<void, std::string> set_session_gate(голос_натив::Slot& slot, std::uint64_t session, bool open);
std::expected<void, std::string> close_gate(голос_натив::Slot& slot, std::optional<std::uint64_t> session);

}  // namespace quorin::native_voice_glue
