#pragma once
// How the command side steers a running session. Each operation builds one command, hands it to
// the session's handle and turns the outcome into what the page's command returns. The three
// requests take a permit, send a reply slot along and poll it on the calling thread (every 5 ms)
// until the answer comes or their time limit passes; callers run them where blocking is allowed.
// The plain setters and `set_peer_volume` never wait beyond the handle's lock.
#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "records/native_voice_args.h"
#include "records/native_voice_events.h"
#include "src/native_voice/command_queue.h"

namespace quorin::native_voice {

inline constexpr char session_over[] = "сеанс уже завершён";
inline constexpr char invalid_peer_volume[] = "invalid native peer volume";
inline constexpr char invalid_audio_device[] = "invalid native audio device";
inline constexpr char devices_unanswered[] = "сеанс не ответил на смену устройств";
inline constexpr char stats_unanswered[] = "сеанс не ответил на запрос чисел";
inline constexpr char device_query_unanswered[] = "native session device query unanswered";

using Outcome = std::expected<void, std::string>;

// Any failure reads "сеанс уже завершён".
Outcome set_mic(SessionHandle& session, bool enabled);
Outcome set_gate(SessionHandle& session, bool open);
Outcome set_deafen(SessionHandle& session, bool deafened);
Outcome set_processing(SessionHandle& session, const records::MicSettings& settings);
Outcome set_meters(SessionHandle& session, std::uint32_t every);
Outcome heartbeat(SessionHandle& session, bool slow);

// `screen` picks the screen-share sound of the peer; the identity may carry the "~a" leg suffix.
Outcome set_peer_volume(SessionHandle& session, const std::string& identity, float volume, bool screen);

// None, or at most 1024 bytes without a control character; else "invalid native audio device".
std::expected<void, std::string> validate_device_argument(const std::optional<std::string>& device);

// Limits the callers pass: 8 s, 2 s and 3 s.
std::expected<DeviceNames, std::string> set_devices(SessionHandle& session, std::optional<std::string> recording,
                                                    std::optional<std::string> playout, Duration limit);
std::expected<records::VoiceStats, std::string> query_stats(SessionHandle& session, Duration limit);
std::expected<records::NativeVoiceDevices, std::string> query_devices(SessionHandle& session, Duration limit);

// An initial or later peer volume: a valid identity and a finite volume from 0 to 2.
bool is_valid_peer_identity(std::string_view identity, float volume);

}  // namespace quorin::native_voice
