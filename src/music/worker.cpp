#include "src/music/worker.h"

#include <limits>

#include "base/log.h"
#include "src/music/bounded_wait.h"
#include "src/music/clean_text.h"

namespace quorin::music {

namespace {

using namespace std::chrono_literals;
using media_sessions::Change;
using media_sessions::Control;
using media_sessions::Handle;
using media_sessions::PlaybackStatus;
using records::MusicOutcome;
using records::MusicState;

constexpr auto kWaitLimit = 2s;
constexpr auto kRefreshGap = 250ms;
constexpr std::size_t kMaxSessions = 32;
constexpr std::size_t kTitleChars = 160;
constexpr std::size_t kArtistChars = 128;

void publish_state(PreviewSession& s, MusicState state) {
  if (is_current(s) && s.snapshot_sink) s.snapshot_sink(Snapshot{state, std::nullopt, 0, {}, s.clock->now()});
}

// The preview's last word: the generation ends with it.
void publish_final_state(PreviewSession& s, MusicState state) {
  publish_state(s, state);
  s.token->store(false);
  s.wake->signal();
}

void publish_track(PreviewSession& s, Snapshot snapshot) {
  {
    std::lock_guard lock(s.track_mutex);
    if (!revision_current(s, snapshot.revision)) return;
    s.published = snapshot;
  }
  if (is_current(s) && s.snapshot_sink) s.snapshot_sink(snapshot);
}

// A settled report frees the slot for the next control.
void report_command(PreviewSession& s, std::uint64_t request_id, MusicOutcome outcome, bool settled) {
  if (settled) {
    std::lock_guard lock(s.command_mutex);
    if (s.command && s.command->request_id == request_id) s.command.reset();
  }
  if (is_current(s) && s.command_sink) s.command_sink(CommandReport{request_id, outcome, settled});
}

MusicState state_of(PlaybackStatus status) {
  switch (status) {
    case PlaybackStatus::playing:
      return MusicState::playing;
    case PlaybackStatus::paused:
      return MusicState::paused;
    case PlaybackStatus::changing:
      return MusicState::waiting;
    default:
      return MusicState::stopped;
  }
}

std::optional<ControlFlags> read_controls(media_sessions::Session& player) {
  auto info = player.playback_info();
  if (!info || !info->controls) return std::nullopt;
  return *info->controls;
}

std::optional<std::string> cleaned(const std::optional<std::u16string>& text, std::size_t max_chars) {
  if (!text) return std::nullopt;
  return clean_text(*text, max_chars);
}

class Bridge {
 public:
  explicit Bridge(std::shared_ptr<PreviewSession> session) : shared_(std::move(session)), s_(*shared_) {}

  BridgeEnd run() {
    if (!is_current(s_)) return BridgeEnd::quiet;
    auto request = s_.backend->request_manager();
    auto got = wait_operation(request, s_.wake, *s_.clock, s_.clock->now() + kWaitLimit, current());
    if (got.end == WaitEnd::cancelled) return BridgeEnd::quiet;
    if (got.end != WaitEnd::completed || !*got.value) return BridgeEnd::failure;
    manager_ = *got.value;
    auto listening = manager_->subscribe_sessions(notice(kRescan));
    if (!listening) return BridgeEnd::failure;
    handles_.push_back(std::move(*listening));
    next_refresh_ = s_.clock->now();
    while (s_.alive.load() && s_.token->load()) {
      if (!is_current(s_)) return BridgeEnd::quiet;
      pending_ |= s_.changes.exchange(0);
      if (pending_ & kRescan) {
        pending_ &= ~kRescan;
        if (auto end = rescan()) return *end;
      }
      if (pending_ & kCommand) {
        pending_ &= ~kCommand;
        run_command();
      }
      if (player_ && (pending_ & kRefresh) && s_.clock->now() >= next_refresh_) {
        const std::uint8_t bits = pending_ & kRefresh;
        pending_ &= ~kRefresh;
        if (auto end = refresh(bits)) return *end;
        next_refresh_ = s_.clock->now() + kRefreshGap;
      }
      if (!is_current(s_)) return BridgeEnd::quiet;
      pending_ |= s_.changes.exchange(0);
      if (pending_ & (kRescan | kCommand)) continue;
      if (player_ && (pending_ & kRefresh)) {
        s_.clock->wait(*s_.wake, next_refresh_);
      } else {
        s_.clock->wait(*s_.wake, s_.clock->now() + 1h);
      }
    }
    return BridgeEnd::quiet;
  }

  ~Bridge() {
    // The handlers go before anything they could reach.
    player_handles_.clear();
    handles_.clear();
  }

 private:
  std::function<bool()> current() {
    return [this] { return is_current(s_); };
  }

  media_sessions::Notify notice(std::uint8_t bit) {
    return [weak = std::weak_ptr<PreviewSession>(shared_), bit] {
      auto s = weak.lock();
      if (!s || !s->alive.load()) return;
      s->revision.fetch_add(1);
      s->changes.fetch_or(bit);
      s->wake->signal();
    };
  }

  std::optional<BridgeEnd> rescan() {
    auto sessions = manager_->sessions();
    if (!sessions) return BridgeEnd::failure;
    std::shared_ptr<media_sessions::Session> match;
    const std::size_t count = std::min(sessions->size(), kMaxSessions);
    for (std::size_t i = 0; i < count && !match; ++i) {
      auto id = (*sessions)[i]->source_id();
      if (!id) return BridgeEnd::failure;
      if (*id == s_.source_id) match = (*sessions)[i];
    }
    if (!match || (player_ && match->identity() != player_->identity())) {
      publish_final_state(s_, MusicState::missing);
      return BridgeEnd::quiet;
    }
    if (player_) {
      std::lock_guard lock(s_.track_mutex);
      if (!s_.published) pending_ |= kMedia;
      return std::nullopt;
    }
    for (auto [change, bit] : {std::pair{Change::media, kMedia}, std::pair{Change::playback, kPlayback},
                               std::pair{Change::timeline, kTimeline}}) {
      auto handle = match->subscribe(change, notice(bit));
      if (!handle) {
        player_handles_.clear();
        return BridgeEnd::failure;
      }
      player_handles_.push_back(std::move(*handle));
    }
    player_ = match;
    pending_ |= kMedia;
    return std::nullopt;
  }

  std::optional<Snapshot> last_published() {
    std::lock_guard lock(s_.track_mutex);
    return s_.published;
  }

  std::optional<BridgeEnd> refresh(std::uint8_t bits) {
    const std::uint64_t r = s_.revision.load();
    const Instant deadline = s_.clock->now() + kWaitLimit;
    auto info = player_->playback_info();
    if (!info) return final_state(MusicState::error);
    if (info->status == PlaybackStatus::closed) return final_state(MusicState::missing);
    const auto before = last_published();
    Track track;
    std::optional<std::string> art_address;
    if ((bits & kMedia) || !before) {
      auto media = wait_operation(player_->media_properties(), s_.wake, *s_.clock, deadline, current());
      if (media.end == WaitEnd::timed_out) return final_state(MusicState::error);
      if (media.end == WaitEnd::cancelled) return std::nullopt;
      if (media.end == WaitEnd::completed) {
        track.title = cleaned(media.value->title, kTitleChars);
        track.artist = cleaned(media.value->artist, kArtistChars);
        art_address = media.value->art_address;
      }
    } else if (before->track) {
      track.title = before->track->title;
      track.artist = before->track->artist;
    }
    info = player_->playback_info();
    if (!info) return final_state(MusicState::error);
    if (info->status == PlaybackStatus::closed) return final_state(MusicState::missing);
    const MusicState state = state_of(info->status);
    track.playing = info->status == PlaybackStatus::playing;
    const ControlFlags controls = read_controls(*player_).value_or(ControlFlags{});
    const double rate = track.playing ? info->rate.value_or(1.0) : 0.0;
    if (auto line = player_->timeline()) {
      track.timeline =
          estimate_position(line->start, line->end, line->position, line->last_updated, s_.clock->system_ticks(), rate);
    }
    const Instant read_at = s_.clock->now();

    const bool same_texts =
        before && before->track && before->track->title == track.title && before->track->artist == track.artist;
    const bool unchanged =
        same_texts && before->state == state && before->controls == controls &&
        before->track->playing == track.playing &&
        timeline_consistent(before->track->timeline, track.timeline, elapsed_ms(before->read_at, read_at));
    if (unchanged) {
      if (before->revision != r && revision_current(s_, r)) {
        Snapshot again = *before;
        again.revision = r;
        publish_track(s_, std::move(again));
      }
      return std::nullopt;
    }
    if (same_texts) {
      track.art = before->track->art;
    } else if (track.title && art_address) {
      track.art = read_artwork(*art_address, [&] { return revision_current(s_, r) && s_.clock->now() < deadline; });
    }
    if (revision_current(s_, r)) publish_track(s_, Snapshot{state, std::move(track), r, controls, read_at});
    return std::nullopt;
  }

  static std::uint64_t elapsed_ms(Instant from, Instant to) {
    return to <= from
               ? 0
               : static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count());
  }

  std::optional<BridgeEnd> final_state(MusicState state) {
    publish_final_state(s_, state);
    return BridgeEnd::quiet;
  }

  void run_command() {
    PendingCommand c;
    {
      std::lock_guard lock(s_.command_mutex);
      if (!s_.command || s_.command->taken) return;
      s_.command->taken = true;
      c = *s_.command;
    }
    const MusicOutcome outcome = carry_out(c);
    if (s_.alive.load() && is_current(s_)) {
      s_.revision.fetch_add(1);
      s_.changes.fetch_or(kRefresh);
      s_.wake->signal();
    }
    report_command(s_, c.request_id, outcome, true);
  }

  MusicOutcome carry_out(const PendingCommand& c) {
    if (!revision_current(s_, c.expected_revision)) return MusicOutcome::changed;
    if (!player_) return MusicOutcome::missing;
    const auto flags = read_controls(*player_);
    if (!flags) return MusicOutcome::unavailable;
    std::int64_t target = 0;
    switch (c.action) {
      case Action::play:
        if (!flags->play) return MusicOutcome::unsupported;
        break;
      case Action::pause:
        if (!flags->pause) return MusicOutcome::unsupported;
        break;
      case Action::previous:
        if (!flags->previous) return MusicOutcome::unsupported;
        break;
      case Action::next:
        if (!flags->next) return MusicOutcome::unsupported;
        break;
      case Action::seek: {
        if (!flags->seek) return MusicOutcome::unsupported;
        auto line = player_->timeline();
        if (!line) return MusicOutcome::unsupported;
        std::int64_t offset = 0;
        if (c.position_ms > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) ||
            __builtin_mul_overflow(static_cast<std::int64_t>(c.position_ms), std::int64_t{10'000}, &offset) ||
            __builtin_add_overflow(line->start, offset, &target))
          return MusicOutcome::invalid_command;
        if (!(line->start < line->end && line->start <= target && target <= line->end)) return MusicOutcome::changed;
        break;
      }
    }
    if (!revision_current(s_, c.expected_revision)) return MusicOutcome::changed;
    auto call = player_->control(static_cast<Control>(c.action), target);
    if (!call) return MusicOutcome::unknown;
    auto got = wait_operation(*call, s_.wake, *s_.clock, s_.clock->now() + kWaitLimit, current());
    if (got.end == WaitEnd::completed) return *got.value ? MusicOutcome::accepted : MusicOutcome::refused;
    if (got.end == WaitEnd::failed) return MusicOutcome::unknown;
    report_command(s_, c.request_id, MusicOutcome::unknown, false);
    // The cancelled call is waited for while the preview lasts, so its end is known before the next.
    while (!call->result() && is_current(s_)) s_.clock->wait(*s_.wake, s_.clock->now() + 1h);
    return MusicOutcome::unknown;
  }

  std::shared_ptr<PreviewSession> shared_;
  PreviewSession& s_;
  std::shared_ptr<media_sessions::Manager> manager_;
  std::shared_ptr<media_sessions::Session> player_;
  std::vector<Handle> handles_;
  std::vector<Handle> player_handles_;
  std::uint8_t pending_ = kRescan;
  Instant next_refresh_{};
};

}  // namespace

BridgeEnd run_session_bridge(const std::shared_ptr<PreviewSession>& session) { return Bridge(session).run(); }

void worker_thread_main(std::shared_ptr<PreviewSession> session, std::shared_ptr<std::atomic<bool>> busy) {
  BridgeEnd end = BridgeEnd::failure;
  try {
    end = run_session_bridge(session);
  } catch (const std::exception& e) {
    log::to("app_lib::music")->error("превью музыки упало: {}", e.what());
  } catch (...) {
    log::to("app_lib::music")->error("превью музыки упало");
  }
  if (end == BridgeEnd::failure) publish_final_state(*session, MusicState::error);
  {
    std::lock_guard lock(session->command_mutex);
    session->command.reset();
  }
  session->alive.store(false);
  session->finished.store(true);
  busy->store(false);
}

}  // namespace quorin::music
