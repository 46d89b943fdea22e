#pragma once
// The one road from the command side to a running session: a queue of commands in which a newer
// command of a kind takes the place of a queued one, the closing and closed state, the heartbeat
// not yet seen, the peers present in the room, the cut flag, the Stop reply, two permit pools and
// the session's wake-up. Every operation holds the lock only for in-memory work.
#include <atomic>
#include <cstdint>
#include <deque>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "records/native_voice_args.h"
#include "records/native_voice_events.h"
#include "src/native_voice/notifier.h"
#include "src/native_voice/permits.h"
#include "src/native_voice/reply_slot.h"

namespace quorin::native_voice {

inline constexpr char session_closing[] = "сеанс уже завершается";
inline constexpr char peer_not_present[] = "native peer is no longer present";
inline constexpr char command_capacity_exhausted[] = "native voice command capacity exhausted";
inline constexpr char invalid_peer_identity[] = "invalid native peer identity";
inline constexpr char peer_capacity_exhausted[] = "native peer capacity exhausted";
inline constexpr std::size_t command_limit = 32;
inline constexpr std::size_t peer_limit = 256;

// Raised by the queue when it accepts a microphone-off, gate-close or Stop; the session owns it.
using CutFlag = std::atomic<bool>;

// The names of the devices a SetDevices ended on, or the first failure text.
struct DeviceNames {
  std::string recording;
  std::string playout;
  bool operator==(const DeviceNames&) const = default;
};
using DevicesAnswer = std::expected<DeviceNames, std::string>;

namespace command {
struct QueryStats {
  Permit permit;
  ReplySender<records::VoiceStats> reply;
};
struct QueryDevices {
  Permit permit;
  ReplySender<records::NativeVoiceDevices> reply;
};
struct SetMic {
  bool enabled = false;
};
struct SetGate {
  bool open = false;
};
struct SetDevices {
  std::optional<std::string> recording;
  std::optional<std::string> playout;
  Permit permit;
  ReplySender<DevicesAnswer> reply;
};
struct SetDeafen {
  bool deafened = false;
};
struct SetPeerVolume {
  std::string identity;
  float volume = 1.0F;
};
struct SetScreenVolume {
  std::string identity;
  float volume = 1.0F;
};
struct Heartbeat {
  bool slow = false;
};
struct SetProcessing {
  records::MicSettings settings;
};
struct SetMeters {
  std::uint32_t every = 0;
};
// Answered, without a payload, once the session has left with its clean-up confirmed.
struct Stop {
  ReplySender<std::monostate> reply;
};
}  // namespace command

using SessionCommand =
    std::variant<command::QueryStats, command::QueryDevices, command::SetMic, command::SetGate, command::SetDevices,
                 command::SetDeafen, command::SetPeerVolume, command::SetScreenVolume, command::Heartbeat,
                 command::SetProcessing, command::SetMeters, command::Stop>;

// Removes one trailing "~a" (the suffix of a person's additional audio leg).
std::string_view without_leg_suffix(std::string_view identity);
// A C0, DEL or C1 control character (C1 as UTF-8: C2 80 to C2 9F).
bool has_control_character(std::string_view text);
// 1 to 128 bytes, no control character (U+0000-U+001F, U+007F-U+009F), not just "~a".
bool is_valid_identity(std::string_view identity);

class SessionHandle : public std::enable_shared_from_this<SessionHandle> {
 public:
  // The one command-side reference that `senders` counts.
  static std::shared_ptr<SessionHandle> create();

  // Command side.
  std::expected<void, std::string> send(SessionCommand command);
  // What an accepted Stop does, with a reply nobody waits for; nothing once closing or closed.
  void request_stop();
  // One more command-side reference.
  std::shared_ptr<SessionHandle> share();
  // Gives one command-side reference back and wakes the session.
  void release_share();
  bool peer_present(const std::string& identity);
  std::optional<Permit> try_stats_permit() { return stats_permits_->try_take(); }
  std::optional<Permit> try_device_permit() { return device_permits_->try_take(); }

  // Session side.
  struct Closed {};
  struct Empty {};
  using Taken = std::variant<SessionCommand, Closed, Empty>;
  // The next command in the fixed order; Empty when nothing waits (the wake-up tells when).
  Taken try_take();
  bool mic_cut_pending();
  std::shared_ptr<CutFlag> arm_cut_flag();
  std::expected<std::set<std::string>, std::string> refresh_peers(const std::vector<std::string>& remote_identities,
                                                                  std::string_view own_identity);
  void mark_closed();
  Notifier& wake() { return wake_; }

  // For the command side's checks and the tests.
  bool closing();
  bool closed();
  std::size_t queued();
  std::uint64_t senders();

 private:
  void accept_stop_locked(ReplySender<std::monostate> reply);
  void raise_cut_flag_locked();

  std::shared_ptr<PermitPool> stats_permits_ = std::make_shared<PermitPool>(2);
  std::shared_ptr<PermitPool> device_permits_ = std::make_shared<PermitPool>(1);
  std::mutex lock_;
  std::optional<ReplySender<std::monostate>> stop_reply_;
  std::deque<SessionCommand> queue_;
  std::set<std::string> peers_;
  std::uint64_t senders_ = 1;
  std::weak_ptr<CutFlag> cut_flag_;
  bool closing_ = false;
  bool closed_ = false;
  std::uint8_t heartbeat_ = 2;
  Notifier wake_;
};

}  // namespace quorin::native_voice
