#pragma once
// The room as the signal messages describe it: who is there, what they publish, who speaks. Each
// message gives the events it means; nothing here waits or does I/O.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "livekit.pb.h"
#include "room/room_events.h"

namespace quorin::room {

Participant participant_of(const livekit::ParticipantInfo& info);

class RoomState {
 public:
  void join(const livekit::JoinResponse& join);
  // A fresh join after the link was lost: what changed meanwhile, as events. Our publications and
  // every subscription are gone with the old connections.
  std::vector<RoomEvent> rejoin(const livekit::JoinResponse& join);
  std::vector<RoomEvent> apply(const livekit::ParticipantUpdate& update);
  std::vector<RoomEvent> apply(const livekit::SpeakersChanged& change);

  const std::string& room_name() const { return room_name_; }
  const Participant& local() const { return local_; }
  // With each publication's subscription as it stands.
  std::vector<Participant> remotes() const;
  std::size_t remote_count() const { return remotes_.size(); }
  // The participant of a sid, the local one included; null when unknown.
  const Participant* find_by_sid(const std::string& sid) const;

  // Our publications: their mute is ours and the room's, never what an update says.
  void add_local(Publication publication);
  std::optional<Publication> remove_local(const std::string& sid);
  // False when we hold no such publication or it already was so.
  bool set_local_muted(const std::string& sid, bool muted);
  // False when no publication of ours has the sid.
  bool set_local_dtx(const std::string& sid, bool dtx);

  // The identity owning a remote publication; none when no remote participant has it.
  std::optional<std::string> remote_owner(const std::string& track_sid) const;
  // A remote track arrived on the subscriber connection for "participant sid|track sid".
  TrackSubscribed subscribed(const std::string& stream_id, rtc_binding::RtcAudioTrack track,
                             rtc_binding::RtpReceiver receiver);
  void unsubscribed(const std::string& track_sid);
  void set_enabled(const std::string& track_sid, bool enabled);
  // The receiver of a subscribed remote track.
  std::optional<rtc_binding::RtpReceiver> receiver_of(const rtc_binding::RtcAudioTrack& track) const;

 private:
  void update_local(const livekit::ParticipantInfo& info, std::vector<RoomEvent>& events);
  void update_remote(const livekit::ParticipantInfo& info, std::vector<RoomEvent>& events);

  std::string room_name_;
  Participant local_;
  std::uint32_t local_version_ = 0;
  struct Remote {
    Participant participant;
    std::uint32_t version = 0;
  };
  std::map<std::string, Remote> remotes_;  // by sid
  std::map<std::string, float> speaking_;  // sid -> level
  struct Subscription {
    rtc_binding::RtcAudioTrack track;
    rtc_binding::RtpReceiver receiver;
  };
  std::map<std::string, Subscription> subscriptions_;  // by track sid
  std::set<std::string> disabled_;                     // track sids we asked not to be forwarded
  void forget_remote_publication(const std::string& track_sid);
  void remove_remote(std::map<std::string, Remote>::iterator it, std::vector<RoomEvent>& events);
};

}  // namespace quorin::room
