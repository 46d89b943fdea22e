#include "platform/media_sessions/simulation.h"

#include <algorithm>

namespace quorin::media_sessions {

class Simulation::Subscribed final : public Subscription {
 public:
  Subscribed(Simulation& owner, std::uint64_t id) : owner_(owner), id_(id) {}
  ~Subscribed() override {
    std::lock_guard lock(owner_.lock_);
    std::erase_if(owner_.listeners_, [&](const Listener& l) { return l.id == id_; });
  }

 private:
  Simulation& owner_;
  std::uint64_t id_;
};

class Simulation::SimulatedManager final : public Manager {
 public:
  explicit SimulatedManager(Simulation& owner) : owner_(owner) {}
  std::expected<std::vector<std::shared_ptr<Session>>, std::string> sessions() override {
    std::lock_guard lock(owner_.lock_);
    return std::vector<std::shared_ptr<Session>>(owner_.sessions_.begin(), owner_.sessions_.end());
  }
  std::expected<Handle, std::string> subscribe_sessions(Notify notify) override {
    return owner_.listen(nullptr, Change::media, std::move(notify));
  }

 private:
  Simulation& owner_;
};

std::expected<std::u16string, std::string> SimulatedSession::source_id() {
  std::lock_guard lock(owner_.lock_);
  return player_.source_id;
}

std::expected<Handle, std::string> SimulatedSession::subscribe(Change change, Notify notify) {
  return owner_.listen(this, change, std::move(notify));
}

Operation<MediaProperties> SimulatedSession::media_properties() {
  std::lock_guard lock(owner_.lock_);
  if (!player_.hold_media) return Operation<MediaProperties>::done(player_.media);
  Operation<MediaProperties> op;
  owner_.held_media_.push_back(op);
  return op;
}

std::expected<PlaybackInfo, std::string> SimulatedSession::playback_info() {
  std::lock_guard lock(owner_.lock_);
  return player_.playback;
}

std::expected<Timeline, std::string> SimulatedSession::timeline() {
  std::lock_guard lock(owner_.lock_);
  return player_.timeline;
}

std::expected<Operation<bool>, std::string> SimulatedSession::control(Control control, std::int64_t target) {
  std::lock_guard lock(owner_.lock_);
  owner_.received_.emplace_back(control, target);
  if (!player_.hold_controls) return Operation<bool>::done(player_.control_answer);
  Operation<bool> op;
  owner_.held_controls_.emplace_back(op, player_.control_answer);
  return op;
}

Operation<std::shared_ptr<Manager>> Simulation::request_manager() {
  std::lock_guard lock(lock_);
  ++manager_requests_;
  auto manager = std::make_shared<SimulatedManager>(*this);
  if (!hold_manager) return Operation<std::shared_ptr<Manager>>::done(manager);
  Operation<std::shared_ptr<Manager>> op;
  held_managers_.push_back(op);
  return op;
}

std::shared_ptr<SimulatedSession> Simulation::add(SimulatedPlayer player) {
  std::shared_ptr<SimulatedSession> session;
  {
    std::lock_guard lock(lock_);
    const std::uint64_t n = next_id_++;
    session = std::make_shared<SimulatedSession>(*this, std::move(player), Identity{n, n, n});
    sessions_.push_back(session);
  }
  fire(nullptr, Change::media);
  return session;
}

void Simulation::remove(const std::shared_ptr<SimulatedSession>& session) {
  {
    std::lock_guard lock(lock_);
    std::erase(sessions_, session);
  }
  fire(nullptr, Change::media);
}

void Simulation::update(const std::shared_ptr<SimulatedSession>& session,
                        const std::function<void(SimulatedPlayer&)>& edit, Change change) {
  {
    std::lock_guard lock(lock_);
    edit(session->player_);
  }
  fire(session.get(), change);
}

void Simulation::release() {
  std::vector<Operation<MediaProperties>> media;
  std::vector<std::pair<Operation<bool>, bool>> controls;
  std::vector<Operation<std::shared_ptr<Manager>>> managers;
  {
    std::lock_guard lock(lock_);
    media.swap(held_media_);
    controls.swap(held_controls_);
    managers.swap(held_managers_);
  }
  for (auto& op : media) op.finish(MediaProperties{});
  for (auto& [op, answer] : controls) op.finish(answer);
  for (auto& op : managers) op.finish(std::make_shared<SimulatedManager>(*this));
}

std::vector<std::pair<Control, std::int64_t>> Simulation::controls_received() {
  std::lock_guard lock(lock_);
  return received_;
}

std::size_t Simulation::manager_requests() {
  std::lock_guard lock(lock_);
  return manager_requests_;
}

std::size_t Simulation::pending_manager_cancelled() {
  std::lock_guard lock(lock_);
  return static_cast<std::size_t>(std::ranges::count_if(held_managers_, [](const auto& op) { return op.cancelled(); }));
}

Handle Simulation::listen(const SimulatedSession* session, Change change, Notify notify) {
  std::lock_guard lock(lock_);
  const std::uint64_t id = next_id_++;
  listeners_.push_back({id, session, change, std::move(notify)});
  return std::make_unique<Subscribed>(*this, id);
}

void Simulation::fire(const SimulatedSession* session, Change change) {
  std::vector<Notify> due;
  {
    std::lock_guard lock(lock_);
    for (const auto& l : listeners_) {
      if (l.session == session && (session == nullptr || l.change == change)) due.push_back(l.notify);
    }
  }
  for (auto& notify : due) notify();
}

}  // namespace quorin::media_sessions
