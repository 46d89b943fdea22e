/*
 * Mixes the tones of the players a target selects into packets paced by the capture clock. An
 * activation request records its target and fixes the behaviour, the activation then reports a
 * failure or hands out a client, and the client runs the packet cycle. In that cycle `wait`
 * chooses the tones and marks a packet pending, `get_buffer` renders it and `release_buffer`
 * clears the mark. The shared players can be changed meanwhile under their lock.
 */
#include "platform/audio_devices/simulated_process_loopback.h"

#include <cmath>
#include <numbers>

#include "platform/capture/clock.h"
#include "platform/desktop/process_tree.h"

namespace quorin::audio_devices::loopback {

namespace {

namespace clock = capture::clock;
using Players = SimulatedPlayers;
// These two belong together: 480 frames every 10 ms make 48000 frames a second.
constexpr std::uint32_t kPacketFrames = 480;
constexpr auto kPacketPeriod = std::chrono::milliseconds(10);

// The frequencies the target's tree (include) or everyone else (exclude) plays now.
std::vector<double> chosen_tones(Players& players, LoopbackTarget target) {
  // Copied so that the lock is not held while processes are probed.
  std::map<std::uint32_t, double> tones;
  {
    std::lock_guard guard(players.lock);
    tones = players.tones;
  }
  std::vector<double> out;
  auto owner = desktop::probe_process(target.process_id);
  auto parents = desktop::read_parent_map();
  // If the target or the parent map cannot be read there are no tones, in exclude mode too, and
  // the client idles instead of failing.
  if (!owner || !parents) return out;
  for (const auto& [pid, hz] : tones) {
    auto player = desktop::probe_process(pid);
    if (!player) continue;
    const bool in_tree = desktop::is_same_or_descendant(**player, **owner, *parents);
    // With target 100, its child 101 and an unrelated 200, include mode keeps the tone of 101 and
    // exclude mode that of 200.
    if (in_tree == (target.mode == kIncludeTree)) out.push_back(hz);
  }
  return out;
}

class SimulatedClient final : public LoopbackClient {
 public:
  SimulatedClient(std::shared_ptr<Players> players, LoopbackTarget target)
      : players_(std::move(players)), target_(target) {}

  std::expected<void, std::string> initialize() override { return {}; }
  std::expected<void, std::string> start() override {
    next_due_ = clock::now() + kPacketPeriod;
    return {};
  }

  // True means a packet is pending, false that the limit passed. With a packet due in 10 ms and a
  // limit of 4 ms it sleeps 4 ms and returns false; the due time stays, so the next wait has 6 ms
  // to go.
  std::expected<bool, std::string> wait(std::chrono::milliseconds limit) override {
    const auto until = clock::now() + limit;
    tones_ = chosen_tones(*players_, target_);
    if (tones_.empty()) {
      clock::sleep_until(until);
      // The schedule moves along while nothing plays, so a tone that starts later brings no burst
      // of overdue packets.
      next_due_ = clock::now() + kPacketPeriod;
      return false;
    }
    if (next_due_ > until) {
      clock::sleep_until(until);
      return false;
    }
    clock::sleep_until(next_due_);
    // Advances from the due time, not from now, so a late reader gets the overdue packets at once
    // until it has caught up.
    next_due_ += kPacketPeriod;
    pending_ = true;
    return true;
  }

  std::expected<std::uint32_t, std::string> next_packet_frames() override { return pending_ ? kPacketFrames : 0; }

  std::expected<PacketView, std::string> get_buffer() override {
    bool silent = false;
    {
      std::lock_guard guard(players_->lock);
      silent = players_->silent_packets;
    }
    samples_.assign(kPacketFrames * 2, 0.0f);
    for (std::uint32_t i = 0; i < kPacketFrames; ++i, ++t_) {
      double s = 0;
      // Tones add up without clipping: four can peak at 1.0, and more can exceed it.
      for (double hz : tones_) s += 0.25 * std::sin(2 * std::numbers::pi * hz * double(t_) / kSampleRate);
      samples_[2 * i] = samples_[2 * i + 1] = static_cast<float>(s);
    }
    // `t_` has advanced all the same, so after silent packets the tone continues where it would
    // have been.
    if (silent) return PacketView{kPacketFrames, true, {}};
    return PacketView{kPacketFrames, false, samples_};
  }

  std::expected<void, std::string> release_buffer(std::uint32_t) override {
    pending_ = false;
    return {};
  }
  void stop() override {}

 private:
  std::shared_ptr<Players> players_;
  LoopbackTarget target_;
  std::vector<double> tones_;
  std::vector<float> samples_;
  clock::Instant next_due_{};
  std::uint64_t t_ = 0;
  bool pending_ = false;
};

class SimulatedActivation final : public Activation {
 public:
  SimulatedActivation(std::shared_ptr<Players> players, LoopbackTarget target, Players::Activation behaviour)
      : players_(std::move(players)), target_(target), behaviour_(behaviour) {}

  bool wait(std::chrono::milliseconds limit) override {
    // Every other behaviour is ready at once, failures included; `result` tells them apart.
    if (behaviour_ != Players::Activation::never) return true;
    clock::sleep_for(limit);
    return false;
  }

  std::expected<std::unique_ptr<LoopbackClient>, ActivationFailure> result() override {
    using Kind = ActivationFailure::Kind;
    switch (behaviour_) {
      case Players::Activation::fails:
        return std::unexpected(ActivationFailure{Kind::refused, "устройство занято (0x88890004)"});
      case Players::Activation::empty:
        return std::unexpected(ActivationFailure{Kind::empty, ""});
      case Players::Activation::wrong_interface:
        return std::unexpected(ActivationFailure{Kind::wrong_interface, "интерфейс не поддерживается (0x80004002)"});
      case Players::Activation::never:
        return std::unexpected(ActivationFailure{Kind::unreadable, "операция не завершена (0x8000000e)"});
      // Reached by `completes` alone, since `refused` is already turned away in `activate`.
      default:
        return std::make_unique<SimulatedClient>(players_, target_);
    }
  }

 private:
  std::shared_ptr<Players> players_;
  LoopbackTarget target_;
  Players::Activation behaviour_;
};

class SimulatedLoopback final : public ProcessLoopback {
 public:
  explicit SimulatedLoopback(std::shared_ptr<Players> players) : players_(std::move(players)) {}

  bool available() override {
    std::lock_guard guard(players_->lock);
    return players_->reachable;
  }

  std::expected<std::unique_ptr<Activation>, std::string> activate(LoopbackTarget target) override {
    Players::Activation behaviour;
    {
      std::lock_guard guard(players_->lock);
      // Recorded before the refusal below, so refused requests appear in the list too.
      players_->activated.push_back(target);
      behaviour = players_->activation;
    }
    if (behaviour == Players::Activation::refused) return std::unexpected("доступ запрещён (0x80070005)");
    return std::make_unique<SimulatedActivation>(players_, target, behaviour);
  }

 private:
  std::shared_ptr<Players> players_;
};

}  // namespace

std::shared_ptr<ProcessLoopback> simulated_process_loopback(std::shared_ptr<SimulatedPlayers> players) {
  return std::make_shared<SimulatedLoopback>(std::move(players));
}

}  // namespace quorin::audio_devices::loopback
