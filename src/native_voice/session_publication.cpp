// The session's own microphone publication: whether it really sends, the room's mute of it, its
// DTX wish, taking it down, and republishing it with the results that come back.
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

#include "base/log.h"
#include "src/native_voice/capture_guards.h"
#include "src/native_voice/deadline_race.h"
#include "src/native_voice/session_task.h"
#include "src/native_voice/session_log.h"

namespace quorin::native_voice {

namespace ev = records::voice_event;
using std::chrono::seconds;

namespace {
boost::asio::awaitable<void> unpublish_task(std::shared_ptr<SessionRoom> room, std::string sid, const char* reason) {
  auto outcome = co_await within(co_await boost::asio::this_coro::executor, room->unpublish(sid),
                                 SessionClock::now() + seconds(2));
  if (!outcome) {
    logger()->warn("[натив-голос] снятие публикации {} ({}) не уложилось в 2 с", sid, reason);
  } else if (!*outcome) {
    logger()->warn("[натив-голос] снять публикацию ({}) не удалось", reason);
  } else {
    logger()->info("[натив-голос] публикация {} снята ({})", sid, reason);
  }
}

boost::asio::awaitable<void> republish_task(std::shared_ptr<SessionRoom> room, std::shared_ptr<MicTrack> track,
                                            room::PublishOptions options, std::optional<std::string> take_down,
                                            Duration limit, std::weak_ptr<LoopInbox> weak_inbox, const char* reason,
                                            std::uint64_t generation) {
  const auto executor = co_await boost::asio::this_coro::executor;
  RepublishResult result{std::unexpected(std::string()), reason, generation};
  std::optional<std::string> failure;
  // The old publication goes first: the new one must not be sent beside it.
  if (take_down) {
    auto gone = co_await within(executor, room->unpublish(*take_down), SessionClock::now() + seconds(2));
    if (!gone) {
      failure = "снятие DTX-отправителя не уложилось в 2 с";
    } else if (!*gone) {
      failure = "снятие DTX-отправителя: " + gone->error();
    }
  }
  if (failure) {
    result.result = std::unexpected(std::move(*failure));
  } else if (auto outcome = co_await within(executor, room->publish(track, options), SessionClock::now() + limit);
             !outcome) {
    result.result = std::unexpected("срок " + std::to_string(session_clock::whole_seconds(limit)) + " с вышел");
  } else if (!*outcome) {
    result.result = std::unexpected(outcome->error());
  } else {
    result.result = std::pair{track, **outcome};
  }
  if (auto inbox = weak_inbox.lock()) inbox->deliver(&LoopInbox::republishes, std::move(result));
}
}  // namespace

void SessionTask::adopt_room_mute() {
  if (!publishing_.current || !publishing_.mic_track || !mic_.live() || !publishing_.mic_track->muted() ||
      !own_microphone_publication(publishing_, *room_))
    return;
  take_room_mute();
}

// The room muted a microphone that should be live: it counts as not granted until the room unmutes it.
void SessionTask::take_room_mute() {
  publishing_.mute_noticed = true;
  mic_.no_grant = true;
  publishing_.mic_track->set_media_enabled(false);
  publishing_.mic_track->set_muted(true);
  publishing_.check.reset();
  context_.emit(ev::MicMuted{true, ev::MuteSource::server});
}

void SessionTask::unpublish(std::string sid, const char* reason) {
  tasks_.spawn(unpublish_task(room_, std::move(sid), reason));
}

bool SessionTask::dtx_wish() const {
  return mic_.live() && mic_.gate_open && config_.dtx && !chain_->settings().echo_cancellation;
}

room::PublishOptions SessionTask::publish_options() const {
  room::PublishOptions options;
  options.max_bitrate = 64000;
  options.dtx = dtx_wish();
  return options;
}

bool SessionTask::start_republish(const char* reason, std::optional<std::string> take_down) {
  if (publishing_.generation == std::numeric_limits<std::uint64_t>::max()) {
    pending_failure_ = "native publish generation exhausted";
    return false;
  }
  const auto generation = ++publishing_.generation;
  auto track = room_->create_microphone_track(mic_source_);
  apply_mic_state(track.get(), mic_);
  publishing_.republish = PublicationState::Republish{generation, mic_, false, track};
  tasks_.spawn(republish_task(room_, track, publish_options(), std::move(take_down), config_.publish_deadline, inbox_,
                              reason, generation));
  return true;
}

void SessionTask::publication_check() {
  auto check = std::exchange(publishing_.check, std::nullopt);
  if (!check || !publishing_.current || publishing_.current->sid != check->sid || publishing_.epoch != check->epoch)
    return;
  if (context_.cancelled() || reconnecting() || !granted() || !mic_.transmits()) return;
  if (facade_->initialized(Flow::recording) || args_.handle->mic_cut_pending() || !publishing_.mic_track ||
      publishing_.mic_track->muted() || !publishing_.mic_track->media_enabled()) {
    return;
  }
  stats_.capture_watch.reset();
  if (auto started = facade_->start_recording(); started) {
    logger()->warn("[натив-голос] ADM не запустил запись сам — запущена рукой");
  } else {
    const auto failure = display(started.error());
    logger()->error("[натив-голос] {}{}", context_start_recording, failure);
    context_.emit(ev::CaptureFailed{failure});
  }
}

bool SessionTask::handle_republish(RepublishResult result) {
  if (!publishing_.republish || publishing_.republish->generation != result.generation) {
    if (result.result) unpublish(result.result->second.sid, "устаревшая или лишняя публикация");
    return true;
  }
  auto pending = std::move(*publishing_.republish);
  publishing_.republish.reset();
  const bool accepted = !pending.cancelled && result.generation == publishing_.generation && !reconnecting() &&
                        !context_.cancelled() && granted();
  if (!result.result) {
    pending.track->set_muted(true);
    pending.track->set_media_enabled(false);
    logger()->error("[натив-голос] публикация ({}): {}", result.reason, result.result.error());
    return leave_with(ev::CaptureFailed{public_failure_text(result.result.error())});
  }
  auto& [track, publication] = *result.result;
  if (pending.republication) {
    if (publication.sid != pending.republication->replaced_sid) {
      return leave_with(ev::CaptureFailed{"перепубликация не связана с исходным publish"});
    }
    publication = pending.republication->publication;
  }
  if (track != pending.track || !sends(*room_, publication, track)) {
    return leave_with(ev::CaptureFailed{"publish result не связан с исходной дорожкой"});
  }
  if (!accepted || publishing_.current) {
    track->set_media_enabled(false);
    track->set_muted(true);
    unpublish(publication.sid, "устаревшая или лишняя публикация");
    return true;
  }
  if (publishing_.epoch == std::numeric_limits<std::uint64_t>::max()) {
    return leave_with(ev::CaptureFailed{"native publication epoch exhausted"});
  }
  ++publishing_.epoch;
  publishing_.current = publication;
  publishing_.last_sid = publication.sid;
  publishing_.with_dtx = publication.dtx;
  publishing_.mic_track = track;
  if (mic_.live() && track->muted()) {
    publishing_.mute_noticed = mic_.no_grant = true;
    context_.emit(ev::MicMuted{true, ev::MuteSource::server});
  }
  apply_mic_state(publishing_.mic_track.get(), mic_);
  watch_publication(publishing_, *room_);
  restart_capture_count(stats_);
  logger()->info("[натив-голос] микрофон опубликован заново ({})", result.reason);
  return true;
}

void SessionTask::drop_late_candidate(const std::shared_ptr<MicTrack>& track, std::string sid, const char* reason) {
  if ((publishing_.current && publishing_.current->sid == sid) ||
      (publishing_.mic_track && track == publishing_.mic_track)) {
    logger()->warn("[натив-голос] поздний кандидат совпал с текущей дорожкой; отдельное снятие пропущено ({})", reason);
    return;
  }
  if (track) {
    track->set_media_enabled(false);
    track->set_muted(true);
  }
  unpublish(std::move(sid), reason);
}

bool SessionTask::handle_republication(room_event::OwnTrackRepublished republished) {
  auto& [track, replaced_sid, publication] = republished;
  // The room client sends only audio tracks, so every republication here is of an audio track.
  if (publishing_.republish && track && track == publishing_.republish->track) {
    track->set_media_enabled(false);
    if (publishing_.republish->cancelled) track->set_muted(true);
    const bool carries = publication.source == room::TrackSource::microphone;
    if (!carries || (publishing_.republish->republication &&
                     publishing_.republish->republication->publication.sid != publication.sid)) {
      publishing_.republish->cancelled = true;
      track->set_muted(true);
      track->set_media_enabled(false);
      return leave_with(ev::CaptureFailed{"неоднозначная перепубликация незавершённого микрофона"});
    }
    publishing_.republish->republication = PublicationState::Republication{replaced_sid, publication};
    return true;
  }
  const bool wanted = granted() && !context_.cancelled();
  if (track && track == publishing_.mic_track && publishing_.current && publication.sid == publishing_.current->sid) {
    if (!wanted) {
      publishing_.mic_track->set_muted(true);
      publishing_.mic_track->set_media_enabled(false);
      publishing_.check.reset();
    }
    return true;
  }
  if (wanted && track && track == publishing_.mic_track && publication.source == room::TrackSource::microphone &&
      replaced_sid == publishing_.last_sid) {
    if (publishing_.epoch == std::numeric_limits<std::uint64_t>::max()) {
      return leave_with(ev::CaptureFailed{"native publication epoch exhausted"});
    }
    ++publishing_.epoch;
    if (publishing_.republish) {
      publishing_.republish->cancelled = true;
      publishing_.republish->track->set_muted(true);
      publishing_.republish->track->set_media_enabled(false);
    }
    if (mic_.live() && track->muted()) {
      publishing_.mute_noticed = mic_.no_grant = true;
      context_.emit(ev::MicMuted{true, ev::MuteSource::server});
    }
    publishing_.last_sid = publication.sid;
    publishing_.with_dtx = publication.dtx;
    publishing_.current = publication;
    publishing_.removed_during_reconnect = false;
    publishing_.restore_deadline.reset();
    apply_mic_state(publishing_.mic_track.get(), mic_);
    if (!reconnecting()) watch_publication(publishing_, *room_);
    restart_capture_count(stats_);
    logger()->info("[натив-голос] исходная дорожка перепубликована SDK, мьют сохранён");
    return true;
  }
  drop_late_candidate(track, publication.sid, "чужая или устаревшая перепубликация");
  return true;
}

}  // namespace quorin::native_voice
