#include "src/native_voice/session_senders.h"

namespace quorin::native_voice {

namespace {

constexpr auto reply_poll = std::chrono::milliseconds(5);

Outcome plain(SessionHandle& session, SessionCommand c) {
  if (!session.send(std::move(c))) return std::unexpected(session_over);
  return {};
}

template <class Answer, class Build>
std::expected<Answer, std::string> request(SessionHandle& session, std::optional<Permit> permit, Build build,
                                           Duration limit, const char* unanswered) {
  if (!permit) return std::unexpected(command_capacity_exhausted);
  auto [sender, receiver] = make_reply<Answer>();
  if (auto sent = session.send(build(std::move(*permit), std::move(sender))); !sent) {
    return std::unexpected(sent.error());
  }
  const auto deadline = SessionClock::now() + limit;
  auto answer = receiver.wait_until(deadline, reply_poll);
  if (!answer) return std::unexpected(unanswered);
  return std::move(*answer);
}

}  // namespace

Outcome set_mic(SessionHandle& session, bool enabled) { return plain(session, command::SetMic{enabled}); }
Outcome set_gate(SessionHandle& session, bool open) { return plain(session, command::SetGate{open}); }
Outcome set_deafen(SessionHandle& session, bool deafened) { return plain(session, command::SetDeafen{deafened}); }
Outcome set_processing(SessionHandle& session, const records::MicSettings& settings) {
  return plain(session, command::SetProcessing{settings});
}
Outcome set_meters(SessionHandle& session, std::uint32_t every) { return plain(session, command::SetMeters{every}); }
Outcome heartbeat(SessionHandle& session, bool slow) { return plain(session, command::Heartbeat{slow}); }

bool is_valid_peer_identity(std::string_view identity, float volume) {
  return records::is_valid_peer_volume(identity, volume);
}

Outcome set_peer_volume(SessionHandle& session, const std::string& identity, float volume, bool screen) {
  if (!is_valid_peer_identity(identity, volume)) return std::unexpected(invalid_peer_volume);
  std::string normalised(without_leg_suffix(identity));
  if (!session.peer_present(normalised)) return std::unexpected(peer_not_present);
  if (screen) return session.send(command::SetScreenVolume{std::move(normalised), volume});
  return session.send(command::SetPeerVolume{std::move(normalised), volume});
}

std::expected<void, std::string> validate_device_argument(const std::optional<std::string>& device) {
  if (device && (device->size() > 1024 || has_control_character(*device))) {
    return std::unexpected(invalid_audio_device);
  }
  return {};
}

std::expected<DeviceNames, std::string> set_devices(SessionHandle& session, std::optional<std::string> recording,
                                                    std::optional<std::string> playout, Duration limit) {
  if (auto valid = validate_device_argument(recording); !valid) return std::unexpected(valid.error());
  if (auto valid = validate_device_argument(playout); !valid) return std::unexpected(valid.error());
  auto answer = request<DevicesAnswer>(
      session, session.try_device_permit(),
      [&](Permit permit, ReplySender<DevicesAnswer> reply) {
        return command::SetDevices{std::move(recording), std::move(playout), std::move(permit), std::move(reply)};
      },
      limit, devices_unanswered);
  if (!answer) return std::unexpected(answer.error());
  return *answer;
}

std::expected<records::VoiceStats, std::string> query_stats(SessionHandle& session, Duration limit) {
  return request<records::VoiceStats>(
      session, session.try_stats_permit(),
      [](Permit permit, ReplySender<records::VoiceStats> reply) {
        return command::QueryStats{std::move(permit), std::move(reply)};
      },
      limit, stats_unanswered);
}

std::expected<records::NativeVoiceDevices, std::string> query_devices(SessionHandle& session, Duration limit) {
  return request<records::NativeVoiceDevices>(
      session, session.try_device_permit(),
      [](Permit permit, ReplySender<records::NativeVoiceDevices> reply) {
        return command::QueryDevices{std::move(permit), std::move(reply)};
      },
      limit, device_query_unanswered);
}

}  // namespace quorin::native_voice
