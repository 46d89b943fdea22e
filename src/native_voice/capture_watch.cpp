#include "src/native_voice/capture_watch.h"

namespace quorin::native_voice {

namespace {

// The session holds a microphone publication only together with the track it sends.
bool own_microphone(const std::optional<room::Publication>& publication, const std::shared_ptr<MicTrack>& track) {
  return publication && publication->source == room::TrackSource::microphone && track;
}

bool sending(const MicTrack& track) { return !track.muted() && track.media_enabled(); }

}  // namespace

std::optional<CaptureWatch> take_capture_watch(const std::optional<room::Publication>& publication,
                                               const std::shared_ptr<MicTrack>& track, std::uint64_t publication_epoch,
                                               const std::string& device, SessionHandle& handle) {
  if (!own_microphone(publication, track) || !sending(*track)) return std::nullopt;
  auto flag = handle.arm_cut_flag();
  if (!flag) return std::nullopt;
  return CaptureWatch{track, publication->sid, device, publication_epoch, std::move(flag)};
}

bool capture_watch_holds(const std::optional<CaptureWatch>& watch, const std::optional<room::Publication>& publication,
                         const std::shared_ptr<MicTrack>& track, std::uint64_t publication_epoch,
                         const std::string& device) {
  if (!watch || watch->publication_epoch != publication_epoch || watch->device != device) return false;
  if (!publication || publication->sid != watch->publication_sid || !own_microphone(publication, watch->track)) {
    return false;
  }
  if (track != watch->track || !sending(*watch->track)) return false;
  return !watch->cut_flag->load();
}

}  // namespace quorin::native_voice
