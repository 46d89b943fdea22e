#include "src/music/emitters.h"

#include <algorithm>

#include "records/music.h"

namespace quorin::music {

namespace {

// The flag is read again after the record was built, so a stop meanwhile still holds it back; the
// window is asked on the main thread, where window calls belong.
void send(const EventBinding& b, std::string event, std::string payload) {
  if (!b.active->load()) return;
  b.app->post([b, event = std::move(event), payload = std::move(payload)] {
    if (window_refusal(b.app, b.window, b.is_local_page)) return;
    (void)b.app->emit_to(b.window, event, shell::Json::parse(payload));
  });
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

std::optional<std::string> window_refusal(shell::App* app, const std::string& window, PageCheck is_local_page) {
  auto url = app->page_url(window);
  return window_refusal(window, url ? std::optional<std::string>(*url) : std::nullopt, is_local_page);
}

PreviewSession::SnapshotSink preview_emitter(EventBinding binding) {
  return [b = std::move(binding)](const Snapshot& snapshot) {
    if (!b.active->load()) return;
    send(b, "music-preview", record_of(b, snapshot).serialize());
  };
}

PreviewSession::CommandSink command_emitter(EventBinding binding) {
  return [b = std::move(binding)](const CommandReport& report) {
    if (!b.active->load()) return;
    send(b, "music-command",
         records::MusicCommandResult{b.generation, b.source_key, report.request_id, report.outcome, report.settled}
             .serialize());
  };
}

}  // namespace quorin::music
