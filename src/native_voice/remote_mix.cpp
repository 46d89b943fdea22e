#include "src/native_voice/remote_mix.h"

#include <algorithm>
#include <cmath>

#include "rtc_binding/audio_path.h"
#include "base/log.h"
#include "base/owner_tickets.h"
#include "src/native_voice/session_clock.h"

namespace quorin::native_voice {

namespace {

OwnerTickets& gain_owner() {
  static OwnerTickets tickets;
  return tickets;
}

void set_gain(float gain) { rtc_binding::audio_track::set_playout_gain(gain); }

}  // namespace

std::uint64_t claim_playout_gain() {
  // Ticket 0, which never owns, once the tickets are used up.
  return gain_owner().claim([] { set_gain(1.0F); }).value_or(0);
}

void set_playout_gain_if_owner(std::uint64_t token, float gain) {
  gain_owner().if_owner(token, [gain] { set_gain(gain); });
}

bool release_playout_gain(std::uint64_t token) {
  return gain_owner().release(token, [] { set_gain(1.0F); });
}

float effective_volume(const std::string& identity, room::TrackSource source, const Volumes& peer_volumes,
                       const Volumes& screen_volumes, bool deafened) {
  if (deafened) return 0.0F;
  const bool screen = source == room::TrackSource::screenshare_audio;
  const auto& volumes = screen ? screen_volumes : peer_volumes;
  const auto found = volumes.find(identity);
  const float value = found != volumes.end() ? found->second : (screen ? 0.5F : 1.0F);
  if (!(value > 0.0F)) return 0.0F;
  return std::min(value, 2.0F);
}

void measure_mix(SessionRoom& room, Subscriptions& subscriptions, const Volumes& peer_volumes,
                 const Volumes& screen_volumes, bool deafened, MixState& mix) {
  const auto started = SessionClock::now();
  std::erase_if(mix.applied, [&](const auto& entry) {
    for (const auto& [identity, list] : subscriptions) {
      for (const auto& s : list) {
        if (s.sid == entry.first) return false;
      }
    }
    return true;
  });
  float gain = 1.0F;
  for (const auto& [identity, list] : subscriptions) {
    for (const auto& s : list) {
      if (s.has_track)
        gain = std::max(gain, effective_volume(identity, s.source, peer_volumes, screen_volumes, deafened));
    }
  }
  const float before = mix.master_gain;
  if (gain < before) {
    set_playout_gain_if_owner(mix.gain_token, gain);
    mix.master_gain = gain;
  }
  std::size_t reset = 0;
  for (auto& [identity, list] : subscriptions) {
    for (auto& s : list) {
      if (!s.has_track) continue;
      const float v = deafened ? 0.0F : effective_volume(identity, s.source, peer_volumes, screen_volumes, deafened);
      if (!(v > 0.0F)) {
        if (s.enabled) {
          room.set_enabled(identity, s.sid, false);
          s.enabled = false;
        }
        continue;
      }
      if (s.audio) {
        const double t = std::round(static_cast<double>(v / gain) * 1000.0) / 1000.0;
        const auto applied = mix.applied.find(s.sid);
        if (applied == mix.applied.end() || applied->second != t) {
          room.set_track_volume(s.sid, t);
          mix.applied[s.sid] = t;
          ++reset;
        }
      }
      if (!s.enabled) {
        room.set_enabled(identity, s.sid, true);
        s.enabled = true;
      }
    }
  }
  if (gain > before) {
    set_playout_gain_if_owner(mix.gain_token, gain);
    mix.master_gain = gain;
  }
  const auto took = SessionClock::now() - started;
  if (took > std::chrono::milliseconds(5)) {
    log::to("app_lib::native_voice")
        ->warn("[натив-голос] сведение заняло {} мс, дорожек переставлено {}",
               std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), reset);
  }
}

}  // namespace quorin::native_voice
