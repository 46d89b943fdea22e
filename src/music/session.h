#pragma once
// One started preview as the commands, its worker thread and its two emitters share it: which
// player it follows, what it last published, the one pending control, and whether it is current.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

#include "platform/media_sessions/session.h"
#include "records/music.h"
#include "src/music/artwork.h"
#include "src/music/clock.h"
#include "src/music/timeline.h"

namespace quorin::music {

using media_sessions::ControlFlags;

struct Track {
  std::optional<std::string> title;
  std::optional<std::string> artist;
  std::optional<Png> art;
  std::optional<TimelineEstimate> timeline;
  bool playing = false;
};

// What the worker tells the page: a state and, while a player is followed, its track.
struct Snapshot {
  records::MusicState state = records::MusicState::missing;
  std::optional<Track> track;
  std::uint64_t revision = 0;
  ControlFlags controls;
  Instant read_at{};  // when the track's timeline was read
};

struct CommandReport {
  std::uint64_t request_id = 0;
  records::MusicOutcome outcome = records::MusicOutcome::unknown;
  bool settled = true;
};

enum class Action : std::uint8_t { play, pause, previous, next, seek };

struct PendingCommand {
  Action action = Action::play;
  std::uint64_t position_ms = 0;
  std::uint64_t request_id = 0;
  std::uint64_t expected_revision = 0;
  bool taken = false;
};

inline constexpr std::uint8_t kRescan = 0x01;
inline constexpr std::uint8_t kMedia = 0x02;
inline constexpr std::uint8_t kPlayback = 0x04;
inline constexpr std::uint8_t kTimeline = 0x08;
inline constexpr std::uint8_t kRefresh = kMedia | kPlayback | kTimeline;
inline constexpr std::uint8_t kCommand = 0x40;

struct PreviewSession {
  using SnapshotSink = std::function<void(const Snapshot&)>;
  using CommandSink = std::function<void(const CommandReport&)>;

  PreviewSession(std::string key, std::u16string id, std::shared_ptr<std::atomic<bool>> active_flag,
                 std::shared_ptr<media_sessions::Backend> sessions, std::shared_ptr<Clock> time)
      : source_key(std::move(key)),
        source_id(std::move(id)),
        token(std::move(active_flag)),
        backend(std::move(sessions)),
        clock(std::move(time)) {}

  const std::string source_key;
  const std::u16string source_id;                  // the player's own name for itself, compared exactly
  const std::shared_ptr<std::atomic<bool>> token;  // the preview's active flag
  const std::shared_ptr<media_sessions::Backend> backend;
  const std::shared_ptr<Clock> clock;
  const std::shared_ptr<Wake> wake = std::make_shared<Wake>();
  SnapshotSink snapshot_sink;  // set before the thread starts
  CommandSink command_sink;

  std::atomic<std::uint8_t> changes{kRescan};
  std::atomic<std::uint64_t> revision{1};
  std::atomic<bool> alive{true};
  std::atomic<bool> finished{false};
  std::atomic<bool> stopped{false};  // the binding was let go

  std::mutex track_mutex;
  std::optional<Snapshot> published;  // the last track published, with its state and controls

  std::mutex command_mutex;
  std::optional<PendingCommand> command;
  std::uint64_t last_accepted = 0;
};

// Alive, its preview active and not stopped.
bool is_current(const PreviewSession& session);
// Current, and `revision` is the latest.
bool revision_current(const PreviewSession& session, std::uint64_t revision);

// Accepted, or the refusal text for the page.
using ControlAnswer = std::optional<std::string>;
ControlAnswer queue_control(PreviewSession& session, std::uint64_t request_id, std::uint64_t expected_revision,
                            Action action, std::uint64_t position_ms);

// Whether the worker still follows its player.
bool capture_active(const PreviewSession& session);

// Tells the worker to end and wakes it; nothing more is published.
void stop_worker(PreviewSession& session);

// Waits until the worker thread has ended or `limit` of the machine's time has passed.
bool wait_finished(const PreviewSession& session, std::chrono::milliseconds limit);

}  // namespace quorin::music
