// What the loop does with the room's events, republish results, statistics samples and endpoint
// changes.
#include "src/lib/base/log.h"
#include "src/native_voice/participants.h"
#include "src/native_voice/session_task.h"
#include "src/native_voice/subscriptions.h"

namespace quorin::native_voice {

namespace ev = records::voice_event;
using std::chrono::seconds;

namespace {
auto logger() { return log::to("app_lib::native_voice"); }

bool valid_speakers(const std::vector<std::string>& identities) {
  if (identities.size() > 514) return false;
  return std::ranges::all_of(identities, [](const auto& id) { return is_valid_identity(id); });
}

}  // namespace

bool SessionTask::handle_room_event(SessionRoomEvent event) {
  const auto now = SessionClock::now();
  if (auto* joined = std::get_if<room::ParticipantConnected>(&event)) {
    if (!refresh_known()) return leave_with(ev::Disconnected{*std::exchange(pending_failure_, std::nullopt)});
    add_configured_volumes();
    ++participant_count_;
    logger()->info("[натив-голос] пришёл участник");
    context_.emit(ev::ParticipantJoined{joined->participant.identity});
  } else if (auto* left = std::get_if<room::ParticipantDisconnected>(&event)) {
    if (!refresh_known()) return leave_with(ev::Disconnected{*std::exchange(pending_failure_, std::nullopt)});
    keep_known_only();
    mix();
    if (participant_count_ > 0) --participant_count_;
    logger()->info("[натив-голос] ушёл участник");
    context_.emit(ev::ParticipantLeft{left->participant.identity});
  } else if (auto* speakers = std::get_if<room::ActiveSpeakersChanged>(&event)) {
    if (!valid_speakers(speakers->identities)) {
      return leave_with(ev::Disconnected{"Некорректный состав участников голосовой комнаты"});
    }
    speakers_ = speakers->identities;
    context_.emit(ev::Speakers{speakers_});
  } else if (auto* subscribed = std::get_if<room::TrackSubscribed>(&event)) {
    const auto& publication = subscribed->publication;
    logger()->info("[натив-голос] подписан на {} — играет ADM", room::source_name(publication.source));
    const std::string identity(without_leg_suffix(subscribed->identity));
    if (!known_.contains(identity) || same_person(subscribed->identity, identity_)) {
      room_->set_enabled(subscribed->identity, publication.sid, false);
      room_->set_subscribed(subscribed->identity, publication.sid, false);
      return true;
    }
    auto& list = subscriptions_[identity];
    const bool held = std::ranges::any_of(list, [&](const auto& s) { return s.sid == publication.sid; });
    if (!held) {
      if (list.size() >= 8 || (subscriptions_.size() > 256)) {
        room_->set_enabled(subscribed->identity, publication.sid, false);
        room_->set_subscribed(subscribed->identity, publication.sid, false);
        return leave_with(ev::Disconnected{too_many_tracks});
      }
      list.push_back({publication.sid, publication.source, true, true, true});
    }
    apply_default_floor(receive_floors_, *room_, publication.sid);
    mix_.applied.erase(publication.sid);
    mix();
  } else if (auto* unsubscribed = std::get_if<room_event::TrackUnsubscribed>(&event)) {
    const std::string identity(without_leg_suffix(unsubscribed->identity));
    if (auto found = subscriptions_.find(identity); found != subscriptions_.end()) {
      std::erase_if(found->second, [&](const auto& s) { return s.sid == unsubscribed->sid; });
      if (found->second.empty()) subscriptions_.erase(found);
    }
    mix_.applied.erase(unsubscribed->sid);
    mix();
  } else if (auto* published = std::get_if<room::TrackPublished>(&event)) {
    if (!config_.auto_subscribe && !same_person(published->identity, identity_)) {
      auto entries = guard_track_count(room_->remote_participants(), identity_);
      if (!entries) return leave_with(ev::Disconnected{entries.error()});
      for (const auto& entry : *entries) {
        if (entry.identity == published->identity && entry.publication.sid == published->publication.sid) {
          update_subscription(*room_, entry, peer_volumes_, screen_volumes_, deafened_);
        }
      }
    }
  } else if (auto* permission = std::get_if<room::PermissionChanged>(&event)) {
    if (permission->local && !room_->local_permission()) {
      if (!may_publish_microphone_by(permission->permission)) grant_ = 0;
    } else if (permission->local && room_->local_permission() && room_->local_permission()->can_subscribe) {
      return subscription_pass();
    }
  } else if (auto* removed = std::get_if<room_event::OwnPublicationRemoved>(&event)) {
    if (publication_ && publication_->sid == removed->sid) {
      publication_check_.reset();
      if (mic_track_) mic_track_->set_media_enabled(false);
      if (reconnecting()) {
        removed_during_reconnect_ = true;
        logger()->warn("[натив-голос] публикация снята SDK на переподключении — жду перепубликации");
      } else if (granted()) {
        logger()->warn("[натив-голос] публикация снята при живом праве — жду 10 с, потом публикую сам");
        restore_deadline_ = now + seconds(10);
      } else {
        mic_.no_grant = true;
        logger()->warn("[натив-голос] сервер снял публикацию микрофона");
        context_.emit(ev::MicMuted{true, ev::MuteSource::server});
      }
      publication_.reset();
      mic_track_.reset();
    }
  } else if (auto* republished = std::get_if<room_event::OwnTrackRepublished>(&event)) {
    return handle_republication(std::move(*republished));
  } else if (auto* early = std::get_if<room::TrackMuted>(&event); early && early->local && early->muted && republish_ &&
                                                                  !(publication_ && early->sid == publication_->sid) &&
                                                                  carries(early->sid, republish_->track)) {
    // The room muted the track of the republish in flight before its result came.
    if (republish_->track->muted() && mic_.live()) {
      mute_noticed_ = true;
      mic_.no_grant = true;
      republish_->track->set_muted(true);
      republish_->track->set_media_enabled(false);
      republish_->snapshot = mic_;
      publication_check_.reset();
      context_.emit(ev::MicMuted{true, ev::MuteSource::server});
    }
  } else if (auto* muted = std::get_if<room::TrackMuted>(&event)) {
    if (muted->local && publication_ && muted->sid == publication_->sid && mic_track_) {
      if (muted->muted && mic_track_->muted() && mic_.live()) {
        take_room_mute();
      } else if (!muted->muted && !mic_track_->muted() && mic_.no_grant && granted()) {
        mute_noticed_ = false;
        mic_.no_grant = false;
        apply_mic_state(mic_track_.get(), mic_);
        watch_publication();
        context_.emit(ev::MicMuted{false, ev::MuteSource::server});
      }
    }
  } else if (std::holds_alternative<room_event::Reconnecting>(event)) {
    logger()->warn("[натив-голос] переподключение…");
    reconnect_since_ = now;
    publication_check_.reset();
    if (republish_) {
      republish_->cancelled = true;
      republish_->track->set_muted(true);
      republish_->track->set_media_enabled(false);
    }
    restore_deadline_.reset();
    context_.emit(ev::Reconnecting{});
  } else if (std::holds_alternative<room_event::Reconnected>(event)) {
    if (!refresh_known()) return leave_with(ev::Disconnected{*std::exchange(pending_failure_, std::nullopt)});
    add_configured_volumes();
    keep_known_only();
    mix();
    logger()->info("[натив-голос] переподключился");
    reconnect_since_.reset();
    rebaseline_ = true;
    const bool lost = std::exchange(removed_during_reconnect_, false);
    if (!publication_ && (lost || (republish_ && !republish_->cancelled))) {
      restore_deadline_ = now;
      if (lost && !republish_ && granted()) {
        logger()->warn("[натив-голос] SDK не вернул публикацию на переподключении — публикую сам");
        if (!start_republish("переподключение")) {
          return leave_with(ev::Disconnected{*std::exchange(pending_failure_, std::nullopt)});
        }
      }
    }
    if (publication_) {
      for (const auto& [other, other_track] : room_->local_publications()) {
        if (other.source != room::TrackSource::microphone || other.sid == publication_sid_) continue;
        if (republish_ && other_track == republish_->track) {
          other_track->set_muted(true);
          other_track->set_media_enabled(false);
        } else {
          drop_late_candidate(other_track, other.sid, "лишняя после переподключения");
        }
      }
      watch_publication();
    }
    context_.emit(ev::Reconnected{});
  } else if (auto* gone = std::get_if<room::Disconnected>(&event)) {
    logger()->warn("[натив-голос] комната отключила: {}", gone->reason);
    return leave_with(ev::Disconnected{gone->reason});
  }
  return true;
}

bool SessionTask::handle_republish(RepublishResult result) {
  if (!republish_ || republish_->generation != result.generation) {
    if (result.result) unpublish(result.result->second.sid, "устаревшая или лишняя публикация");
    return true;
  }
  auto pending = std::move(*republish_);
  republish_.reset();
  const bool accepted = !pending.cancelled && result.generation == publish_generation_ && !reconnecting() &&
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
  if (track != pending.track || !sends(publication, track)) {
    return leave_with(ev::CaptureFailed{"publish result не связан с исходной дорожкой"});
  }
  if (!accepted || publication_) {
    track->set_media_enabled(false);
    track->set_muted(true);
    unpublish(publication.sid, "устаревшая или лишняя публикация");
    return true;
  }
  if (publication_epoch_ == std::numeric_limits<std::uint64_t>::max()) {
    return leave_with(ev::CaptureFailed{"native publication epoch exhausted"});
  }
  ++publication_epoch_;
  publication_ = publication;
  publication_sid_ = publication.sid;
  published_with_dtx_ = publication.dtx;
  mic_track_ = track;
  if (mic_.live() && track->muted()) {
    mute_noticed_ = mic_.no_grant = true;
    context_.emit(ev::MicMuted{true, ev::MuteSource::server});
  }
  apply_mic_state(mic_track_.get(), mic_);
  watch_publication();
  capture_strikes_ = 0;
  rebaseline_ = true;
  logger()->info("[натив-голос] микрофон опубликован заново ({})", result.reason);
  return true;
}

void SessionTask::drop_late_candidate(const std::shared_ptr<MicTrack>& track, std::string sid, const char* reason) {
  if ((publication_ && publication_->sid == sid) || (mic_track_ && track == mic_track_)) {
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
  if (republish_ && track && track == republish_->track) {
    track->set_media_enabled(false);
    if (republish_->cancelled) track->set_muted(true);
    const bool carries = publication.source == room::TrackSource::microphone;
    if (!carries || (republish_->republication && republish_->republication->publication.sid != publication.sid)) {
      republish_->cancelled = true;
      track->set_muted(true);
      track->set_media_enabled(false);
      return leave_with(ev::CaptureFailed{"неоднозначная перепубликация незавершённого микрофона"});
    }
    republish_->republication = Republication{replaced_sid, publication};
    return true;
  }
  const bool wanted = granted() && !context_.cancelled();
  if (track && track == mic_track_ && publication_ && publication.sid == publication_->sid) {
    if (!wanted) {
      mic_track_->set_muted(true);
      mic_track_->set_media_enabled(false);
      publication_check_.reset();
    }
    return true;
  }
  if (wanted && track && track == mic_track_ && publication.source == room::TrackSource::microphone &&
      replaced_sid == publication_sid_) {
    if (publication_epoch_ == std::numeric_limits<std::uint64_t>::max()) {
      return leave_with(ev::CaptureFailed{"native publication epoch exhausted"});
    }
    ++publication_epoch_;
    if (republish_) {
      republish_->cancelled = true;
      republish_->track->set_muted(true);
      republish_->track->set_media_enabled(false);
    }
    if (mic_.live() && track->muted()) {
      mute_noticed_ = mic_.no_grant = true;
      context_.emit(ev::MicMuted{true, ev::MuteSource::server});
    }
    publication_sid_ = publication.sid;
    published_with_dtx_ = publication.dtx;
    publication_ = publication;
    removed_during_reconnect_ = false;
    restore_deadline_.reset();
    apply_mic_state(mic_track_.get(), mic_);
    if (!reconnecting()) watch_publication();
    capture_strikes_ = 0;
    rebaseline_ = true;
    logger()->info("[натив-голос] исходная дорожка перепубликована SDK, мьют сохранён");
    return true;
  }
  drop_late_candidate(track, publication.sid, "чужая или устаревшая перепубликация");
  return true;
}

bool SessionTask::handle_sample(std::optional<records::VoiceStats> sample) {
  sample_in_flight_ = false;
  if (!sample) {
    capture_watch_.reset();
    return true;
  }
  const bool watch_held = capture_watch_holds_now();
  capture_watch_.reset();
  const bool rebaselined = std::exchange(rebaseline_, false);
  OutboundCounters outbound;
  for (const auto& [ssrc, sent] : sample->outbound_streams) outbound[ssrc] = sent;
  InboundCounters inbound;
  for (const auto& [ssrc, received, samples] : sample->inbound_streams) inbound[ssrc] = {received, samples};
  const bool transmitting = !rebaselined && mic_.transmits() && !reconnecting() && !context_.cancelled() &&
                            !args_.handle->mic_cut_pending() && granted() && watch_held;
  const bool capture_stalled = outbound_stalled(outbound_, outbound, transmitting);
  outbound_ = std::move(outbound);
  bool any_track = false;
  for (const auto& [identity, list] : subscriptions_) {
    for (const auto& s : list) any_track = any_track || s.has_track;
  }
  const bool playout_stalled =
      inbound_stalled(inbound_, inbound, !rebaselined && !deafened_ && !reconnecting() && any_track);
  inbound_ = std::move(inbound);
  log_jitter_floor(receive_floors_, sample->inbound_loss, subscriptions_, rebaselined, *room_);
  auto strike = [](bool stalled, std::uint8_t& strikes, bool& reported) {
    if (stalled) {
      if (strikes < 255) ++strikes;
    } else {
      strikes = 0;
      reported = false;
    }
  };
  strike(capture_stalled, capture_strikes_, capture_reported_);
  strike(playout_stalled, playout_strikes_, playout_reported_);
  if (playout_strikes_ == 1) {
    auto restarted =
        reselect_device(*facade_, Flow::playout, requested_playout_, {ApplyMode::Kind::restart, playout_.id});
    if (!restarted) return report_device_move_failure(Flow::playout, restarted.error());
    logger()->warn("[натив-голос] воспроизведение встало — перезапущено на «{}»", restarted->choice.name);
    follows_default_playout_ = !honoured(restarted->choice.label);
    playout_ = restarted->choice;
    if (restarted->changed) {
      echo_->restart();
      context_.emit(ev::DeviceMoved{ev::DeviceFlow::playout, playout_.name, ev::DeviceMoveReason::revive});
    }
  }
  if (capture_strikes_ == 1) {
    auto choice = choose_device_or_fallback(*facade_, Flow::recording, requested_recording_);
    const bool still = !reconnecting() && mic_.transmits() && granted() && watch_held && !context_.cancelled() &&
                       !args_.handle->mic_cut_pending();
    if (!still) {
      capture_strikes_ = 0;
      capture_reported_ = false;
    } else {
      bool changed = false;
      auto switched = choice ? switch_recording_device(*choice, {ApplyMode::Kind::restart, recording_.id}, changed)
                             : std::unexpected(choice.error());
      if (!switched) return report_device_move_failure(Flow::recording, switched.error());
      logger()->warn("[натив-голос] захват встал — перезапущен на «{}»", choice->name);
      follows_default_recording_ = !honoured(choice->label);
      recording_ = *choice;
      emit_chain_events(std::move(*switched));
      if (changed) {
        echo_->restart();
        context_.emit(ev::DeviceMoved{ev::DeviceFlow::recording, recording_.name, ev::DeviceMoveReason::revive});
      }
    }
  }
  const auto window = session_clock::whole_seconds(2 * config_.sample_period);
  if (playout_strikes_ > 1 && !playout_reported_) {
    playout_reported_ = true;
    logger()->error("[натив-голос] пакеты собеседников идут, а воспроизведение стоит {} с и после перезапуска — откат",
                    window);
    context_.emit(ev::PlayoutStalled{});
  }
  if (capture_strikes_ > 1 && !capture_reported_) {
    capture_reported_ = true;
    logger()->error("[натив-голос] микрофон включён, а пакеты не идут {} с и после перезапуска — откат", window);
    context_.emit(ev::CaptureStalled{});
  }
  return true;
}

bool SessionTask::report_device_move_failure(Flow flow, const std::string& text) {
  logger()->warn("[натив-голос] переезд за железом Windows не удался ({}): {}", flow_word(flow), text);
  if (flow == Flow::playout) return leave_with(ev::Disconnected{"NativePlayoutDeviceFailed: " + text});
  return leave_with(ev::CaptureFailed{"NativeRecordingDeviceFailed: " + text});
}

bool SessionTask::endpoint_change() {
  const auto changes = device_changes_->take();
  for (const auto flow : {Flow::playout, Flow::recording}) {
    auto& in_use = flow == Flow::playout ? playout_ : recording_;
    auto& follows = flow == Flow::playout ? follows_default_playout_ : follows_default_recording_;
    const auto& wish = flow == Flow::playout ? requested_playout_ : requested_recording_;
    auto choice = choose_device_or_fallback(*facade_, flow, wish);
    auto fail = [&](const std::string& text) { return report_device_move_failure(flow, text); };
    if (!choice) return fail(choice.error());
    const bool touched = changes.overflow || std::ranges::find(changes.ids, in_use.id) != changes.ids.end();
    ApplyMode mode;
    ev::DeviceMoveReason why;
    if (choice->id != in_use.id && std::string_view(choice->label) != label_first) {
      mode = {ApplyMode::Kind::change, in_use.id};
      why = honoured(choice->label) ? ev::DeviceMoveReason::returned
                                    : (follows ? ev::DeviceMoveReason::system_default : ev::DeviceMoveReason::lost);
    } else if (choice->id == in_use.id && touched) {
      mode = {ApplyMode::Kind::restart, in_use.id};
      why = ev::DeviceMoveReason::revive;
    } else {
      continue;
    }
    std::vector<native_dsp::MicEvent> notices;
    if (flow == Flow::playout) {
      if (auto applied = apply_device(*facade_, flow, *choice, mode); !applied) return fail(applied.error());
    } else {
      capture_watch_.reset();
      bool changed = false;
      auto switched = switch_recording_device(*choice, mode, changed);
      if (!switched) return fail(switched.error());
      notices = std::move(*switched);
    }
    static constexpr const char* why_words[] = {"revive", "returned", "default", "lost"};
    logger()->info("[натив-голос] железо Windows сменилось ({}) — {} на «{}»", why_words[static_cast<int>(why)],
                   flow_word(flow), choice->name);
    follows = !honoured(choice->label);
    in_use = *choice;
    emit_chain_events(std::move(notices));
    echo_->restart();
    context_.emit(
        ev::DeviceMoved{flow == Flow::playout ? ev::DeviceFlow::playout : ev::DeviceFlow::recording, in_use.name, why});
  }
  return true;
}

}  // namespace quorin::native_voice
