#pragma once
// Media sessions a test scripts: players come and go, change what they play and answer controls at
// once or when the test lets them.
#include <mutex>
#include <utility>

#include "platform/media_sessions/session.h"

namespace quorin::media_sessions {

struct SimulatedPlayer {
  std::u16string source_id;
  MediaProperties media;
  std::expected<PlaybackInfo, std::string> playback = PlaybackInfo{};
  std::expected<Timeline, std::string> timeline = std::unexpected(std::string("no timeline"));
  bool hold_media = false;     // media properties stay unanswered until released
  bool hold_controls = false;  // controls stay unanswered until released
  bool control_answer = true;
};

class Simulation;

class SimulatedSession final : public Session {
 public:
  SimulatedSession(Simulation& owner, SimulatedPlayer player, Identity identity)
      : owner_(owner), player_(std::move(player)), identity_(identity) {}

  std::expected<std::u16string, std::string> source_id() override;
  Identity identity() override { return identity_; }
  std::expected<Handle, std::string> subscribe(Change change, Notify notify) override;
  Operation<MediaProperties> media_properties() override;
  std::expected<PlaybackInfo, std::string> playback_info() override;
  std::expected<Timeline, std::string> timeline() override;
  std::expected<Operation<bool>, std::string> control(Control control, std::int64_t target) override;

 private:
  friend class Simulation;
  Simulation& owner_;
  SimulatedPlayer player_;  // under the owner's lock
  Identity identity_;
};

class Simulation final : public Backend {
 public:
  Operation<std::shared_ptr<Manager>> request_manager() override;

  std::shared_ptr<SimulatedSession> add(SimulatedPlayer player);
  void remove(const std::shared_ptr<SimulatedSession>& session);
  // Edits a player and tells its subscribers of `change`.
  void update(const std::shared_ptr<SimulatedSession>& session, const std::function<void(SimulatedPlayer&)>& edit,
              Change change);
  // Answers the held media requests and controls; a held control answers `answer`.
  void release();

  bool hold_manager = false;  // set before the request: the manager request stays unanswered
  // What the players were asked, in order: the control and its target.
  std::vector<std::pair<Control, std::int64_t>> controls_received();
  std::size_t manager_requests();
  std::size_t pending_manager_cancelled();

 private:
  friend class SimulatedSession;
  struct Listener {
    std::uint64_t id;
    const SimulatedSession* session;  // null: the session list
    Change change;
    Notify notify;
  };
  class Subscribed;
  class SimulatedManager;
  Handle listen(const SimulatedSession* session, Change change, Notify notify);
  void fire(const SimulatedSession* session, Change change);

  std::recursive_mutex lock_;
  std::vector<std::shared_ptr<SimulatedSession>> sessions_;
  std::vector<Listener> listeners_;
  std::vector<Operation<MediaProperties>> held_media_;
  std::vector<std::pair<Operation<bool>, bool>> held_controls_;
  std::vector<Operation<std::shared_ptr<Manager>>> held_managers_;
  std::vector<std::pair<Control, std::int64_t>> received_;
  std::uint64_t next_id_ = 1;
  std::size_t manager_requests_ = 0;
};

}  // namespace quorin::media_sessions
