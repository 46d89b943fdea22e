#include "room/room_state.h"

#include <algorithm>

namespace quorin::room {

namespace {

TrackSource source_of(int source) {
  switch (source) {
    case livekit::CAMERA:
      return TrackSource::camera;
    case livekit::MICROPHONE:
      return TrackSource::microphone;
    case livekit::SCREEN_SHARE:
      return TrackSource::screenshare;
    case livekit::SCREEN_SHARE_AUDIO:
      return TrackSource::screenshare_audio;
    default:
      return TrackSource::unknown;
  }
}

Permission permission_of(const livekit::ParticipantPermission& p) {
  Permission permission{p.can_subscribe(), p.can_publish(), p.can_publish_data(), {}};
  for (int source : p.can_publish_sources()) permission.can_publish_sources.push_back(source_of(source));
  return permission;
}

const Publication* find(const std::vector<Publication>& list, const std::string& sid) {
  auto it = std::ranges::find(list, sid, &Publication::sid);
  return it == list.end() ? nullptr : &*it;
}

}  // namespace

Participant participant_of(const livekit::ParticipantInfo& info) {
  Participant p{info.sid(), info.identity(), info.name(), std::nullopt, {}};
  if (info.has_permission()) p.permission = permission_of(info.permission());
  for (const auto& track : info.tracks()) {
    p.publications.push_back(
        {track.sid(), track.name(), source_of(track.source()), track.muted(), !track.disable_dtx()});
  }
  return p;
}

void RoomState::join(const livekit::JoinResponse& join) {
  room_name_ = join.room().name();
  local_ = participant_of(join.participant());
  local_version_ = join.participant().version();
  remotes_.clear();
  speaking_.clear();
  subscriptions_.clear();
  disabled_.clear();
  for (const auto& other : join.other_participants()) {
    if (other.sid().empty() || other.sid() == local_.sid) continue;
    remotes_[other.sid()] = {participant_of(other), other.version()};
  }
}

std::vector<RoomEvent> RoomState::apply(const livekit::ParticipantUpdate& update) {
  std::vector<RoomEvent> events;
  for (const auto& info : update.participants()) {
    if (info.sid().empty()) continue;
    if (info.sid() == local_.sid) {
      update_local(info, events);
    } else {
      update_remote(info, events);
    }
  }
  return events;
}

void RoomState::update_local(const livekit::ParticipantInfo& info, std::vector<RoomEvent>& events) {
  // An update older than what is held arrived late: it is not applied.
  if (info.version() != 0 && info.version() < local_version_) return;
  local_version_ = info.version();
  auto fresh = participant_of(info);
  if (fresh.permission && fresh.permission != local_.permission) {
    local_.permission = fresh.permission;
    events.push_back(PermissionChanged{local_.identity, true, *fresh.permission});
  }
}

void RoomState::update_remote(const livekit::ParticipantInfo& info, std::vector<RoomEvent>& events) {
  auto it = remotes_.find(info.sid());
  if (info.state() == livekit::ParticipantInfo::DISCONNECTED) {
    if (it != remotes_.end()) remove_remote(it, events);
    return;
  }
  auto fresh = participant_of(info);
  if (it == remotes_.end()) {
    remotes_[info.sid()] = {fresh, info.version()};
    events.push_back(ParticipantConnected{fresh});
    for (const auto& publication : fresh.publications) events.push_back(TrackPublished{fresh.identity, publication});
    return;
  }
  auto& held = it->second;
  if (info.version() != 0 && info.version() < held.version) return;
  held.version = info.version();
  if (fresh.permission && fresh.permission != held.participant.permission) {
    events.push_back(PermissionChanged{fresh.identity, false, *fresh.permission});
  }
  for (const auto& old : held.participant.publications) {
    if (find(fresh.publications, old.sid)) continue;
    forget_remote_publication(old.sid);
    events.push_back(TrackUnpublished{fresh.identity, old});
  }
  for (const auto& now : fresh.publications) {
    const auto* old = find(held.participant.publications, now.sid);
    if (!old) {
      events.push_back(TrackPublished{fresh.identity, now});
    } else if (old->muted != now.muted) {
      events.push_back(TrackMuted{fresh.identity, now.sid, now.muted, false});
    }
  }
  held.participant = std::move(fresh);
}

void RoomState::remove_remote(std::map<std::string, Remote>::iterator it, std::vector<RoomEvent>& events) {
  auto gone = std::move(it->second.participant);
  speaking_.erase(it->first);
  remotes_.erase(it);
  for (const auto& publication : gone.publications) {
    forget_remote_publication(publication.sid);
    events.push_back(TrackUnpublished{gone.identity, publication});
  }
  events.push_back(ParticipantDisconnected{std::move(gone)});
}

std::vector<RoomEvent> RoomState::rejoin(const livekit::JoinResponse& join) {
  std::vector<RoomEvent> events;
  const auto permission = local_.permission;
  auto held = std::move(remotes_);
  this->join(join);
  remotes_ = std::move(held);
  if (local_.permission && local_.permission != permission) {
    events.push_back(PermissionChanged{local_.identity, true, *local_.permission});
  }
  for (auto it = remotes_.begin(); it != remotes_.end();) {
    const auto& others = join.other_participants();
    const bool stayed = std::ranges::any_of(others, [&](const auto& other) { return other.sid() == it->first; });
    if (stayed) {
      ++it;
    } else {
      remove_remote(it++, events);
    }
  }
  for (const auto& other : join.other_participants()) {
    if (!other.sid().empty() && other.sid() != local_.sid) update_remote(other, events);
  }
  return events;
}

std::vector<RoomEvent> RoomState::apply(const livekit::SpeakersChanged& change) {
  const auto before = speaking_;
  for (const auto& speaker : change.speakers()) {
    if (!find_by_sid(speaker.sid())) continue;
    if (speaker.active()) {
      speaking_[speaker.sid()] = speaker.level();
    } else {
      speaking_.erase(speaker.sid());
    }
  }
  if (speaking_ == before) return {};
  std::vector<std::pair<float, std::string>> ranked;
  for (const auto& [sid, level] : speaking_) ranked.emplace_back(level, find_by_sid(sid)->identity);
  std::ranges::stable_sort(ranked, std::ranges::greater{}, &std::pair<float, std::string>::first);
  ActiveSpeakersChanged event;
  for (auto& [level, identity] : ranked) event.identities.push_back(std::move(identity));
  return {std::move(event)};
}

std::vector<Participant> RoomState::remotes() const {
  std::vector<Participant> list;
  for (const auto& [sid, remote] : remotes_) {
    list.push_back(remote.participant);
    for (auto& publication : list.back().publications) {
      if (auto it = subscriptions_.find(publication.sid); it != subscriptions_.end()) {
        publication.remote_track = it->second.track;
      }
      publication.enabled = !disabled_.contains(publication.sid);
    }
  }
  return list;
}

void RoomState::add_local(Publication publication) {
  std::erase_if(local_.publications, [&](const Publication& held) { return held.sid == publication.sid; });
  local_.publications.push_back(std::move(publication));
}

std::optional<Publication> RoomState::remove_local(const std::string& sid) {
  auto it = std::ranges::find(local_.publications, sid, &Publication::sid);
  if (it == local_.publications.end()) return std::nullopt;
  Publication gone = std::move(*it);
  local_.publications.erase(it);
  return gone;
}

bool RoomState::set_local_muted(const std::string& sid, bool muted) {
  auto it = std::ranges::find(local_.publications, sid, &Publication::sid);
  if (it == local_.publications.end() || it->muted == muted) return false;
  it->muted = muted;
  return true;
}

bool RoomState::set_local_dtx(const std::string& sid, bool dtx) {
  auto it = std::ranges::find(local_.publications, sid, &Publication::sid);
  if (it == local_.publications.end()) return false;
  it->dtx = dtx;
  return true;
}

std::optional<std::string> RoomState::remote_owner(const std::string& track_sid) const {
  for (const auto& [sid, remote] : remotes_) {
    if (find(remote.participant.publications, track_sid)) return remote.participant.identity;
  }
  return std::nullopt;
}

TrackSubscribed RoomState::subscribed(const std::string& stream_id, rtc_binding::RtcAudioTrack track,
                                      rtc_binding::RtpReceiver receiver) {
  const auto bar = stream_id.find('|');
  const std::string participant_sid = bar == std::string::npos ? "" : stream_id.substr(0, bar);
  const std::string track_sid = bar == std::string::npos ? stream_id : stream_id.substr(bar + 1);
  TrackSubscribed event{.track = track, .receiver = receiver};
  if (const auto* owner = find_by_sid(participant_sid)) {
    event.identity = owner->identity;
    if (const auto* publication = find(owner->publications, track_sid)) event.publication = *publication;
  }
  if (event.publication.sid.empty()) event.publication.sid = track_sid;
  event.publication.remote_track = track;
  event.publication.enabled = !disabled_.contains(track_sid);
  subscriptions_[track_sid] = {std::move(track), std::move(receiver)};
  return event;
}

void RoomState::unsubscribed(const std::string& track_sid) { subscriptions_.erase(track_sid); }

void RoomState::set_enabled(const std::string& track_sid, bool enabled) {
  if (enabled) {
    disabled_.erase(track_sid);
  } else {
    disabled_.insert(track_sid);
  }
}

std::optional<rtc_binding::RtpReceiver> RoomState::receiver_of(const rtc_binding::RtcAudioTrack& track) const {
  for (const auto& [sid, subscription] : subscriptions_) {
    if (rtc_binding::media_stream_track::same_track(subscription.track, track)) return subscription.receiver;
  }
  return std::nullopt;
}

void RoomState::forget_remote_publication(const std::string& track_sid) {
  subscriptions_.erase(track_sid);
  disabled_.erase(track_sid);
}

const Participant* RoomState::find_by_sid(const std::string& sid) const {
  if (sid == local_.sid) return &local_;
  auto it = remotes_.find(sid);
  return it == remotes_.end() ? nullptr : &it->second.participant;
}

}  // namespace quorin::room
