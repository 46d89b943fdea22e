#include "src/native_voice/command_queue.h"

#include <algorithm>

namespace quorin::native_voice {

namespace {

// The kind a newer command replaces, as an index into SessionCommand; none when it never does.
std::optional<std::size_t> replaces_kind(const SessionCommand& c) {
  if (std::holds_alternative<command::QueryStats>(c) || std::holds_alternative<command::QueryDevices>(c) ||
      std::holds_alternative<command::SetDevices>(c)) {
    return std::nullopt;
  }
  return c.index();
}

bool same_slot(const SessionCommand& queued, const SessionCommand& fresh) {
  if (queued.index() != fresh.index()) return false;
  if (auto* a = std::get_if<command::SetPeerVolume>(&queued)) {
    return a->identity == std::get<command::SetPeerVolume>(fresh).identity;
  }
  if (auto* a = std::get_if<command::SetScreenVolume>(&queued)) {
    return a->identity == std::get<command::SetScreenVolume>(fresh).identity;
  }
  return true;
}

bool counts_against_limit(const SessionCommand& c) {
  return std::holds_alternative<command::QueryStats>(c) || std::holds_alternative<command::QueryDevices>(c) ||
         std::holds_alternative<command::SetDevices>(c) || std::holds_alternative<command::SetPeerVolume>(c) ||
         std::holds_alternative<command::SetScreenVolume>(c);
}

bool is_cut(const SessionCommand& c) {
  if (auto* mic = std::get_if<command::SetMic>(&c)) return !mic->enabled;
  if (auto* gate = std::get_if<command::SetGate>(&c)) return !gate->open;
  return std::holds_alternative<command::Stop>(c);
}

bool taken_ahead(const SessionCommand& c) {
  return std::holds_alternative<command::SetMic>(c) || std::holds_alternative<command::SetGate>(c) ||
         std::holds_alternative<command::SetDeafen>(c);
}

}  // namespace

std::string_view without_leg_suffix(std::string_view identity) {
  if (identity.size() >= 2 && identity.ends_with("~a")) identity.remove_suffix(2);
  return identity;
}

bool has_control_character(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) return true;
    if (c == 0xC2 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return true;
    }
  }
  return false;
}

bool is_valid_identity(std::string_view identity) { return records::is_valid_peer_volume(identity, 1.0F); }

std::shared_ptr<SessionHandle> SessionHandle::create() { return std::make_shared<SessionHandle>(); }

std::expected<void, std::string> SessionHandle::send(SessionCommand c) {
  {
    std::lock_guard lock(lock_);
    if (closed_ || closing_) return std::unexpected(session_closing);
    if (is_cut(c)) raise_cut_flag_locked();
    if (auto* heartbeat = std::get_if<command::Heartbeat>(&c)) {
      heartbeat_ = heartbeat->slow ? 1 : 0;
    } else if (auto* stop = std::get_if<command::Stop>(&c)) {
      accept_stop_locked(std::move(stop->reply));
    } else {
      const std::string* identity = nullptr;
      if (auto* v = std::get_if<command::SetPeerVolume>(&c)) identity = &v->identity;
      if (auto* v = std::get_if<command::SetScreenVolume>(&c)) identity = &v->identity;
      if (identity && !peers_.contains(*identity)) return std::unexpected(peer_not_present);
      bool placed = false;
      if (replaces_kind(c)) {
        auto slot = std::find_if(queue_.begin(), queue_.end(), [&](const auto& q) { return same_slot(q, c); });
        if (slot != queue_.end()) {
          *slot = std::move(c);
          placed = true;
        }
      }
      if (!placed) {
        if (counts_against_limit(c) && queue_.size() >= command_limit) {
          return std::unexpected(command_capacity_exhausted);
        }
        queue_.push_back(std::move(c));
      }
    }
  }
  wake_.notify();
  return {};
}

void SessionHandle::request_stop() {
  {
    std::lock_guard lock(lock_);
    if (closing_ || closed_) return;
    raise_cut_flag_locked();
    auto [reply, unheard] = make_reply<std::monostate>();
    accept_stop_locked(std::move(reply));
  }
  wake_.notify();
}

void SessionHandle::accept_stop_locked(ReplySender<std::monostate> reply) {
  closing_ = true;
  queue_.clear();
  heartbeat_ = 2;
  stop_reply_ = std::move(reply);
}

void SessionHandle::raise_cut_flag_locked() {
  auto flag = std::exchange(cut_flag_, {}).lock();
  if (flag) flag->store(true);
}

std::shared_ptr<SessionHandle> SessionHandle::share() {
  std::lock_guard lock(lock_);
  ++senders_;
  return shared_from_this();
}

void SessionHandle::release_share() {
  {
    std::lock_guard lock(lock_);
    if (senders_ > 0) --senders_;
  }
  wake_.notify();
}

bool SessionHandle::peer_present(const std::string& identity) {
  std::lock_guard lock(lock_);
  return peers_.contains(identity);
}

SessionHandle::Taken SessionHandle::try_take() {
  std::lock_guard lock(lock_);
  if (stop_reply_) {
    command::Stop stop{std::move(*stop_reply_)};
    stop_reply_.reset();
    return SessionCommand(std::move(stop));
  }
  auto ahead = std::find_if(queue_.begin(), queue_.end(), taken_ahead);
  if (ahead != queue_.end()) {
    SessionCommand c = std::move(*ahead);
    queue_.erase(ahead);
    return c;
  }
  if (heartbeat_ != 2) {
    const bool slow = heartbeat_ == 1;
    heartbeat_ = 2;
    return SessionCommand(command::Heartbeat{slow});
  }
  if (!queue_.empty()) {
    SessionCommand c = std::move(queue_.front());
    queue_.pop_front();
    return c;
  }
  if (senders_ == 0) return Closed{};
  return Empty{};
}

bool SessionHandle::mic_cut_pending() {
  std::lock_guard lock(lock_);
  if (closed_ || closing_ || senders_ == 0) return true;
  return std::any_of(queue_.begin(), queue_.end(),
                     [](const auto& c) { return !std::holds_alternative<command::Stop>(c) && is_cut(c); });
}

std::shared_ptr<CutFlag> SessionHandle::arm_cut_flag() {
  std::lock_guard lock(lock_);
  if (closed_ || closing_ || senders_ == 0) return nullptr;
  const bool mic_or_gate = std::any_of(queue_.begin(), queue_.end(), [](const auto& c) {
    return std::holds_alternative<command::SetMic>(c) || std::holds_alternative<command::SetGate>(c);
  });
  if (mic_or_gate) return nullptr;
  auto flag = std::make_shared<CutFlag>(false);
  cut_flag_ = flag;
  return flag;
}

std::expected<std::set<std::string>, std::string> SessionHandle::refresh_peers(
    const std::vector<std::string>& remote_identities, std::string_view own_identity) {
  std::set<std::string> fresh;
  const auto own = without_leg_suffix(own_identity);
  for (const auto& identity : remote_identities) {
    if (without_leg_suffix(identity) == own) continue;
    if (!is_valid_identity(identity)) return std::unexpected(invalid_peer_identity);
    fresh.emplace(without_leg_suffix(identity));
    if (fresh.size() > peer_limit) return std::unexpected(peer_capacity_exhausted);
  }
  std::lock_guard lock(lock_);
  std::erase_if(queue_, [&](const SessionCommand& c) {
    if (auto* v = std::get_if<command::SetPeerVolume>(&c)) return !fresh.contains(v->identity);
    if (auto* v = std::get_if<command::SetScreenVolume>(&c)) return !fresh.contains(v->identity);
    return false;
  });
  peers_ = fresh;
  return fresh;
}

void SessionHandle::mark_closed() {
  std::lock_guard lock(lock_);
  closed_ = true;
  queue_.clear();
  stop_reply_.reset();
  peers_.clear();
}

bool SessionHandle::closing() {
  std::lock_guard lock(lock_);
  return closing_;
}

bool SessionHandle::closed() {
  std::lock_guard lock(lock_);
  return closed_;
}

std::size_t SessionHandle::queued() {
  std::lock_guard lock(lock_);
  return queue_.size();
}

std::uint64_t SessionHandle::senders() {
  std::lock_guard lock(lock_);
  return senders_;
}

}  // namespace quorin::native_voice
