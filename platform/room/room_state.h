#pragma once
// The room as the signal messages describe it: who is there, what they publish, who speaks. Each
// message gives the events it means; nothing here waits or does I/O.
#include <map>
#include <string>
#include <vector>

#include "livekit.pb.h"
#include "platform/room/room_events.h"

namespace quorin::room {

Participant participant_of(const livekit::ParticipantInfo& info);

class RoomState {
 public:
  void join(const livekit::JoinResponse& join);
  std::vector<RoomEvent> apply(const livekit::ParticipantUpdate& update);
  std::vector<RoomEvent> apply(const livekit::SpeakersChanged& change);

  const std::string& room_name() const { return room_name_; }
  const Participant& local() const { return local_; }
  std::vector<Participant> remotes() const;
  // The participant of a sid, the local one included; null when unknown.
  const Participant* find_by_sid(const std::string& sid) const;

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
};

}  // namespace quorin::room
