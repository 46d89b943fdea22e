#include "src/native_voice/receive_floor.h"

#include <algorithm>
#include <limits>

#include "base/log.h"
#include "src/native_voice/session_log.h"

namespace quorin::native_voice {

namespace {

// Whether this sample, against the baseline, tells lossy or clean; none when it tells nothing.
std::optional<bool> evaluate(const records::InboundLoss& baseline, const records::InboundLoss& entry) {
  if (entry.received <= baseline.received) return std::nullopt;
  const std::uint64_t received = entry.received - baseline.received;
  const std::int64_t lost = entry.lost - baseline.lost;
  std::optional<double> packet_ratio, concealed_ratio;
  if (lost >= 0 && static_cast<std::uint64_t>(lost) + received >= 30) {
    packet_ratio = static_cast<double>(lost) / static_cast<double>(static_cast<std::uint64_t>(lost) + received);
  }
  if (entry.samples > baseline.samples && entry.loud_concealed >= baseline.loud_concealed) {
    concealed_ratio = static_cast<double>(entry.loud_concealed - baseline.loud_concealed) /
                      static_cast<double>(entry.samples - baseline.samples);
  }
  if (!packet_ratio && !concealed_ratio) return std::nullopt;
  return std::max(packet_ratio.value_or(0.0), concealed_ratio.value_or(0.0)) > 0.01;
}

// The subscribed audio publication whose receive track has this id.
std::optional<std::string> publication_of(const Subscriptions& subscriptions, SessionRoom& room,
                                          const std::string& track) {
  for (const auto& [identity, list] : subscriptions) {
    for (const auto& s : list) {
      if (s.has_track && s.audio && room.remote_track_id(s.sid) == track) return s.sid;
    }
  }
  return std::nullopt;
}

std::uint32_t whole_ms(double seconds) {
  const double ms = seconds * 1000;
  if (!(ms > 0)) return 0;
  return ms >= 4294967295.0 ? std::numeric_limits<std::uint32_t>::max() : static_cast<std::uint32_t>(ms);
}

}  // namespace

void apply_default_floor(ReceiveFloors& floors, SessionRoom& room, const std::string& sid) {
  const auto track = room.remote_track_id(sid);
  if (!track) return;
  auto& state = floors[*track];
  if (!state.floor && room.set_jitter_floor(sid, default_floor_s)) state.floor = default_floor_s;
}

void log_jitter_floor(ReceiveFloors& floors, const std::vector<records::InboundLoss>& inbound_loss,
                      const Subscriptions& subscriptions, bool rebaseline, SessionRoom& room) {
  std::erase_if(floors, [&](const auto& e) {
    return std::ranges::none_of(inbound_loss, [&](const auto& l) { return l.track == e.first; });
  });
  for (const auto& entry : inbound_loss) {
    const auto same = std::ranges::count_if(inbound_loss, [&](const auto& l) { return l.track == entry.track; });
    auto& state = floors[entry.track];
    std::optional<bool> lossy;
    if (rebaseline || same > 1 || !state.baseline) {
      if (!(same > 1 && state.baseline && entry.received <= state.baseline->received)) state.baseline = entry;
    } else {
      lossy = evaluate(*state.baseline, entry);
      state.baseline = entry;
    }
    double wanted = default_floor_s;
    if (!lossy) {
      state.lower_votes = 0;
      if (state.floor) continue;
    } else {
      state.loss_score = *lossy ? static_cast<std::uint8_t>(std::min(state.loss_score + 2, 4))
                                : static_cast<std::uint8_t>(std::max(state.loss_score - 1, 0));
      const double target = state.loss_score >= 3 ? lossy_floor_s : default_floor_s;
      if (state.floor.value_or(default_floor_s) > target) {
        if (++state.lower_votes < 2) continue;
        state.lower_votes = 0;
      } else {
        state.lower_votes = 0;
      }
      wanted = target;
      if (state.floor == wanted) continue;
    }
    const auto sid = publication_of(subscriptions, room, entry.track);
    if (!sid) {
      if (!std::exchange(state.warned, true)) {
        logger()->warn("[натив-голос] пол буфера: дорожка статистики не найдена среди подписок");
      }
      continue;
    }
    if (!room.set_jitter_floor(*sid, wanted)) continue;
    if (state.floor) {
      logger()->info("[натив-голос] пол буфера приёма {} мс ({})", whole_ms(wanted),
                     state.loss_score >= 3 ? "линия теряет пакеты" : "потери ушли");
    }
    state.floor = wanted;
  }
}

}  // namespace quorin::native_voice
