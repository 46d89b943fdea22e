#include "src/music/emitters.h"

#include <algorithm>

#include "records/music.h"

namespace quorin::music {

namespace {

bool may_send(const EventBinding& b) {
  if (!b.active->load()) return false;
  auto url = b.app->page_url(b.window);
  return !window_refusal(b.window, url ? std::optional<std::string>(*url) : std::nullopt, b.is_local_page);
}

void send(const EventBinding& b, const std::string& event, const std::string& payload) {
  // The flag is read again: a stop while the record was built still holds it back.
  if (!b.active->load()) return;
  (void)b.app->emit_to(b.window, event, shell::Json::parse(payload));
}

records::MusicSnapshot record_of(const EventBinding& b, const Snapshot& s) {
  records::MusicSnapshot out;
  out.generation = b.generation;
  out.sourceKey = b.source_key;
  out.state = s.state;
  if (!s.track) return out;
  records::MusicTrack track;
  track.title = s.track->title.value_or("");
  track.artist = s.track->artist;
  track.artBytes = s.track->art;
  if (const auto& line = s.track->timeline) {
    std::uint64_t position = line->position_ms;
    if (s.state == records::MusicState::playing) {
      const auto elapsed = std::max(b.clock->now() - s.read_at, Instant::duration::zero());
      position = carried_forward(
          *line, static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()));
    }
    track.positionMs = position;
    track.durationMs = line->duration_ms;
    track.rate = line->rate;
  }
  out.track = std::move(track);
  out.revision = s.revision;
  out.controls =
      records::MusicControls{s.controls.play, s.controls.pause, s.controls.previous, s.controls.next, s.controls.seek};
  return out;
}

}  // namespace

std::optional<std::string> window_refusal(std::string_view window, const std::optional<std::string>& page_url,
                                          PageCheck is_local_page) {
  if (!page_url) return "music_window_unavailable";
  if (window != "main" || !is_local_page(*page_url)) return "music_window_forbidden";
  return std::nullopt;
}

std::optional<std::string> window_refusal(const shell::Invocation& call, PageCheck is_local_page) {
  return window_refusal(call.window, call.page_url, is_local_page);
}

PreviewSession::SnapshotSink preview_emitter(EventBinding binding) {
  return [b = std::move(binding)](const Snapshot& snapshot) {
    if (!may_send(b)) return;
    send(b, "music-preview", record_of(b, snapshot).serialize());
  };
}

PreviewSession::CommandSink command_emitter(EventBinding binding) {
  return [b = std::move(binding)](const CommandReport& report) {
    if (!may_send(b)) return;
    send(b, "music-command",
         records::MusicCommandResult{b.generation, b.source_key, report.request_id, report.outcome, report.settled}
             .serialize());
  };
}

}  // namespace quorin::music
