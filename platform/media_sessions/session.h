#pragma once
// The media sessions of other applications as the music preview sees them: a manager obtained by a
// request that can be cancelled, its sessions each with a source id and an object identity, change
// subscriptions, media properties, playback information and timeline, and five controls. Every
// value comes from another application and is untrusted: a field that cannot be read is absent.
#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/media_sessions/operation.h"

namespace quorin::media_sessions {

// Which session object this is; a new object under the same source id has another identity.
using Identity = std::array<std::uint64_t, 3>;

struct MediaProperties {
  std::optional<std::u16string> title;
  std::optional<std::u16string> artist;
  std::optional<std::string> art_address;  // where the player says its picture is
};

// The numbering of the system's playback states.
enum class PlaybackStatus : std::uint8_t { closed = 0, opened = 1, changing = 2, stopped = 3, playing = 4, paused = 5 };

struct ControlFlags {
  bool play = false;
  bool pause = false;
  bool previous = false;
  bool next = false;
  bool seek = false;
  bool operator==(const ControlFlags&) const = default;
};

struct PlaybackInfo {
  PlaybackStatus status = PlaybackStatus::stopped;
  std::optional<double> rate;
  std::optional<ControlFlags> controls;
};

// In 100-ns ticks; `last_updated` counts from 1601-01-01 UTC.
struct Timeline {
  std::int64_t start = 0;
  std::int64_t end = 0;
  std::int64_t position = 0;
  std::int64_t last_updated = 0;
};

enum class Control : std::uint8_t { play, pause, previous, next, seek };

// What changed; a subscription holds until its handle is dropped.
enum class Change : std::uint8_t { media, playback, timeline };
class Subscription {
 public:
  virtual ~Subscription() = default;
};
using Handle = std::unique_ptr<Subscription>;
using Notify = std::function<void()>;

class Session {
 public:
  virtual ~Session() = default;
  virtual std::expected<std::u16string, std::string> source_id() = 0;
  virtual Identity identity() = 0;
  virtual std::expected<Handle, std::string> subscribe(Change change, Notify notify) = 0;
  virtual Operation<MediaProperties> media_properties() = 0;
  virtual std::expected<PlaybackInfo, std::string> playback_info() = 0;
  virtual std::expected<Timeline, std::string> timeline() = 0;
  // `target` (ticks on the timeline) is read by seek only; true when the player took the control.
  virtual std::expected<Operation<bool>, std::string> control(Control control, std::int64_t target) = 0;
};

class Manager {
 public:
  virtual ~Manager() = default;
  virtual std::expected<std::vector<std::shared_ptr<Session>>, std::string> sessions() = 0;
  // Sessions came, went or the current one changed.
  virtual std::expected<Handle, std::string> subscribe_sessions(Notify notify) = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual Operation<std::shared_ptr<Manager>> request_manager() = 0;
};

// 100-ns ticks from 1601-01-01 to 1970-01-01.
inline constexpr std::int64_t kUnixEpochTicks = 116'444'736'000'000'000;

}  // namespace quorin::media_sessions
