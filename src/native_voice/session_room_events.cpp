// What the loop does with the room's events, republish results, statistics samples and endpoint
// changes.
#include "base/log.h"
#include "src/native_voice/participants.h"
#include "src/native_voice/session_task.h"
#include "src/native_voice/subscriptions.h"
#include "src/native_voice/session_log.h"

namespace quorin::native_voice {

namespace ev = records::voice_event;
using std::chrono::seconds;

namespace {
bool valid_speakers(const std::vector<std::string>& identities) {
  if (identities.size() > 514) return false;
  return std::ranges::all_of(identities, [](const auto& id) { return is_valid_identity(id); });
}

}  // namespace

bool SessionTask::handle_room_event(SessionRoomEvent event) {
  const auto now = SessionClock::now();
  if (auto* joined = std::get_if<room::ParticipantConnected>(&event)) {
    if (!refresh_known()) return leave_with(ev::Disconnected{*std::exchange(pending_failure_, std::nullopt)});
    add_configured_volumes(remote_, config_.peer_volumes);
    ++remote_.participant_count;
    logger()->info("[натив-голос] пришёл участник");
    context_.emit(ev::ParticipantJoined{joined->participant.identity});
  } else if (auto* left = std::get_if<room::ParticipantDisconnected>(&event)) {
    if (!refresh_known()) return leave_with(ev::Disconnected{*std::exchange(pending_failure_, std::nullopt)});
    keep_known_only(remote_);
    mix();
    if (remote_.participant_count > 0) --remote_.participant_count;
    logger()->info("[натив-голос] ушёл участник");
    context_.emit(ev::ParticipantLeft{left->participant.identity});
  } else if (auto* speakers = std::get_if<room::ActiveSpeakersChanged>(&event)) {
    if (!valid_speakers(speakers->identities)) {
      return leave_with(ev::Disconnected{"Некорректный состав участников голосовой комнаты"});
    }
    remote_.speakers = speakers->identities;
    context_.emit(ev::Speakers{remote_.speakers});
  } else if (auto* subscribed = std::get_if<room::TrackSubscribed>(&event)) {
    const auto& publication = subscribed->publication;
    logger()->info("[натив-голос] подписан на {} — играет ADM", room::source_name(publication.source));
    const std::string identity(without_leg_suffix(subscribed->identity));
    if (!remote_.known.contains(identity) || same_person(subscribed->identity, identity_)) {
      room_->set_enabled(subscribed->identity, publication.sid, false);
      room_->set_subscribed(subscribed->identity, publication.sid, false);
      return true;
    }
    auto& list = remote_.subscriptions[identity];
    const bool held = std::ranges::any_of(list, [&](const auto& s) { return s.sid == publication.sid; });
    if (!held) {
      if (list.size() >= 8 || (remote_.subscriptions.size() > 256)) {
        room_->set_enabled(subscribed->identity, publication.sid, false);
        room_->set_subscribed(subscribed->identity, publication.sid, false);
        return leave_with(ev::Disconnected{too_many_tracks});
      }
      list.push_back({publication.sid, publication.source, true, true, true});
    }
    apply_default_floor(remote_.receive_floors, *room_, publication.sid);
    remote_.mix.applied.erase(publication.sid);
    mix();
  } else if (auto* unsubscribed = std::get_if<room_event::TrackUnsubscribed>(&event)) {
    const std::string identity(without_leg_suffix(unsubscribed->identity));
    if (auto found = remote_.subscriptions.find(identity); found != remote_.subscriptions.end()) {
      std::erase_if(found->second, [&](const auto& s) { return s.sid == unsubscribed->sid; });
      if (found->second.empty()) remote_.subscriptions.erase(found);
    }
    remote_.mix.applied.erase(unsubscribed->sid);
    mix();
  } else if (auto* published = std::get_if<room::TrackPublished>(&event)) {
    if (!config_.auto_subscribe && !same_person(published->identity, identity_)) {
      auto entries = guard_track_count(room_->remote_participants(), identity_);
      if (!entries) return leave_with(ev::Disconnected{entries.error()});
      for (const auto& entry : *entries) {
        if (entry.identity == published->identity && entry.publication.sid == published->publication.sid) {
          update_subscription(*room_, entry, remote_.peer_volumes, remote_.screen_volumes, remote_.deafened);
        }
      }
    }
  } else if (auto* permission = std::get_if<room::PermissionChanged>(&event)) {
    if (permission->local && !room_->local_permission()) {
      if (!may_publish_microphone_by(permission->permission)) publishing_.grant = 0;
    } else if (permission->local && room_->local_permission() && room_->local_permission()->can_subscribe) {
      return subscription_pass();
    }
  } else if (auto* removed = std::get_if<room_event::OwnPublicationRemoved>(&event)) {
    if (publishing_.current && publishing_.current->sid == removed->sid) {
      publishing_.check.reset();
      if (publishing_.mic_track) publishing_.mic_track->set_media_enabled(false);
      if (reconnecting()) {
        publishing_.removed_during_reconnect = true;
        logger()->warn("[натив-голос] публикация снята SDK на переподключении — жду перепубликации");
      } else if (granted()) {
        logger()->warn("[натив-голос] публикация снята при живом праве — жду 10 с, потом публикую сам");
        publishing_.restore_deadline = now + seconds(10);
      } else {
        mic_.no_grant = true;
        logger()->warn("[натив-голос] сервер снял публикацию микрофона");
        context_.emit(ev::MicMuted{true, ev::MuteSource::server});
      }
      publishing_.current.reset();
      publishing_.mic_track.reset();
    }
  } else if (auto* republished = std::get_if<room_event::OwnTrackRepublished>(&event)) {
    return handle_republication(std::move(*republished));
  } else if (auto* early = std::get_if<room::TrackMuted>(&event);
             early && early->local && early->muted && publishing_.republish &&
             !(publishing_.current && early->sid == publishing_.current->sid) &&
             carries(*room_, early->sid, publishing_.republish->track)) {
    // The room muted the track of the republish in flight before its result came.
    if (publishing_.republish->track->muted() && mic_.live()) {
      publishing_.mute_noticed = true;
      mic_.no_grant = true;
      publishing_.republish->track->set_muted(true);
      publishing_.republish->track->set_media_enabled(false);
      publishing_.republish->snapshot = mic_;
      publishing_.check.reset();
      context_.emit(ev::MicMuted{true, ev::MuteSource::server});
    }
  } else if (auto* muted = std::get_if<room::TrackMuted>(&event)) {
    if (muted->local && publishing_.current && muted->sid == publishing_.current->sid && publishing_.mic_track) {
      if (muted->muted && publishing_.mic_track->muted() && mic_.live()) {
        take_room_mute();
      } else if (!muted->muted && !publishing_.mic_track->muted() && mic_.no_grant && granted()) {
        publishing_.mute_noticed = false;
        mic_.no_grant = false;
        apply_mic_state(publishing_.mic_track.get(), mic_);
        watch_publication(publishing_, *room_);
        context_.emit(ev::MicMuted{false, ev::MuteSource::server});
      }
    }
  } else if (std::holds_alternative<room_event::Reconnecting>(event)) {
    logger()->warn("[натив-голос] переподключение…");
    reconnect_since_ = now;
    publishing_.check.reset();
    if (publishing_.republish) {
      publishing_.republish->cancelled = true;
      publishing_.republish->track->set_muted(true);
      publishing_.republish->track->set_media_enabled(false);
    }
    publishing_.restore_deadline.reset();
    context_.emit(ev::Reconnecting{});
  } else if (std::holds_alternative<room_event::Reconnected>(event)) {
    if (!refresh_known()) return leave_with(ev::Disconnected{*std::exchange(pending_failure_, std::nullopt)});
    add_configured_volumes(remote_, config_.peer_volumes);
    keep_known_only(remote_);
    mix();
    logger()->info("[натив-голос] переподключился");
    reconnect_since_.reset();
    stats_.rebaseline = true;
    const bool lost = std::exchange(publishing_.removed_during_reconnect, false);
    if (!publishing_.current && (lost || (publishing_.republish && !publishing_.republish->cancelled))) {
      publishing_.restore_deadline = now;
      if (lost && !publishing_.republish && granted()) {
        logger()->warn("[натив-голос] SDK не вернул публикацию на переподключении — публикую сам");
        if (!start_republish("переподключение")) {
          return leave_with(ev::Disconnected{*std::exchange(pending_failure_, std::nullopt)});
        }
      }
    }
    if (publishing_.current) {
      for (const auto& [other, other_track] : room_->local_publications()) {
        if (other.source != room::TrackSource::microphone || other.sid == publishing_.last_sid) continue;
        if (publishing_.republish && other_track == publishing_.republish->track) {
          other_track->set_muted(true);
          other_track->set_media_enabled(false);
        } else {
          drop_late_candidate(other_track, other.sid, "лишняя после переподключения");
        }
      }
      watch_publication(publishing_, *room_);
    }
    context_.emit(ev::Reconnected{});
  } else if (auto* gone = std::get_if<room::Disconnected>(&event)) {
    logger()->warn("[натив-голос] комната отключила: {}", gone->reason);
    return leave_with(ev::Disconnected{gone->reason});
  }
  return true;
}

}  // namespace quorin::native_voice
