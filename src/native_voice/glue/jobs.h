#pragma once
// The blocking halves of the five voice commands that wait: raising a session, stopping it, its
// statistics, the device lists and a device change. Each runs on the blocking pool and answers the
// command's value or its refusal text.
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/shell/app.h"
#include "records/native_voice_args.h"
#include "records/native_voice_events.h"
#include "src/native_voice/session_platform.h"
#include "src/native_voice/state.h"

namespace quorin::native_voice_glue {

inline constexpr char raise_cancelled[] = "подъём отменён остановкой";
inline constexpr char raise_overtaken[] = "подъём обогнан более поздним";
inline constexpr char entry_cancelled[] = "вход отменён";

struct StartRequest {
  shell::App* app = nullptr;
  std::string window;
  std::uint64_t session = 0;
  std::uint64_t generation = 0;  // `start_generation` when the start was asked for
  records::StartArgs args;
  std::shared_ptr<голос_натив::ГолосНатив> voice;
  std::shared_ptr<native_voice::SessionPlatform> platform;
};

std::expected<records::NativeVoiceStartResult, std::string> start_session(StartRequest request);

struct StopRequest {
  std::optional<std::uint64_t> session;  // none: whatever session there is
  std::uint64_t limit = 0;               // `session_counter` when the stop was asked for
  std::shared_ptr<голос_натив::ГолосНатив> voice;
};

native_voice::DetachOutcome stop_session(const StopRequest& request);

// Takes the entry whose number `wanted` accepts out of the slot and ends it: a raise under way is
// cancelled at once ("AlreadyGone", it answers for itself), a running session is stopped once no
// raise holds `slot_lock`. Stops end one at a time, under `stop_lock`.
native_voice::DetachOutcome end_entry(голос_натив::ГолосНатив& voice, const std::function<bool(std::uint64_t)>& wanted);

// Each gives the command-side reference back when it ends.
std::expected<records::VoiceStats, std::string> query_stats(std::shared_ptr<native_voice::SessionHandle> session);
// Without a session the lists come from the system, with the capture proven stopped afterwards.
std::expected<records::NativeVoiceDevices, std::string> query_devices(
    std::shared_ptr<native_voice::SessionHandle> session, native_voice::SessionPlatform& platform);
std::expected<native_voice::DeviceNames, std::string> set_devices(std::shared_ptr<native_voice::SessionHandle> session,
                                                                  std::optional<std::string> recording,
                                                                  std::optional<std::string> playout);

}  // namespace quorin::native_voice_glue
