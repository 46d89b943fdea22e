#include "records/music.h"

#include <array>

namespace quorin::records {

namespace {

constexpr std::array<std::string_view, 6> kStates{"playing", "paused", "waiting", "stopped", "missing", "error"};
constexpr std::array<std::string_view, 8> kOutcomes{"changed",         "missing", "unavailable", "unsupported",
                                                    "invalid_command", "unknown", "accepted",    "refused"};
constexpr std::array<std::string_view, 6> kRefusals{"no_source", "invalid_command", "cancelled", "changed",
                                                    "busy",      "stale_command"};

void write_track(JsonWriter& w, const MusicTrack& t) {
  w.begin_object();
  w.key("title").put(t.title).key("artist").put(t.artist).key("artBytes").put(t.artBytes);
  w.key("positionMs").put(t.positionMs).key("durationMs").put(t.durationMs).key("rate").put(t.rate);
  w.end_object();
}

void write_controls(JsonWriter& w, const MusicControls& c) {
  w.begin_object();
  w.key("play").put(c.play).key("pause").put(c.pause).key("previous").put(c.previous);
  w.key("next").put(c.next).key("seek").put(c.seek);
  w.end_object();
}

}  // namespace

std::string_view name_of(MusicOutcome outcome) { return kOutcomes[static_cast<std::size_t>(outcome)]; }
std::string_view name_of(MusicControlRefusal reason) { return kRefusals[static_cast<std::size_t>(reason)]; }

std::string MusicNativeStatus::serialize() const {
  auto out = reply_buffer();
  JsonWriter w(out);
  w.begin_object().key("windows").put(windows).key("rollout_enabled").put(rollout_enabled);
  w.key("capture_active").put(capture_active).key("control_version").put(control_version).end_object();
  return out;
}

std::string MusicPreviewBegin::serialize() const {
  auto out = reply_buffer();
  JsonWriter(out).begin_object().key("generation").put(generation).end_object();
  return out;
}

std::string serialize_sources(const std::vector<MusicSource>& sources) {
  auto out = reply_buffer();
  JsonWriter w(out);
  w.begin_array();
  for (const auto& s : sources) w.begin_object().key("key").put(s.key).key("label").put(s.label).end_object();
  w.end_array();
  return out;
}

std::string MusicSnapshot::serialize() const {
  auto out = reply_buffer();
  JsonWriter w(out);
  w.begin_object();
  w.key("generation").put(generation).key("sourceKey").put(sourceKey);
  w.key("state").put(kStates[static_cast<std::size_t>(state)]).key("track");
  if (track)
    write_track(w, *track);
  else
    w.null();
  w.key("revision").put(revision).key("controls");
  if (controls)
    write_controls(w, *controls);
  else
    w.null();
  w.end_object();
  return out;
}

std::string MusicCommandResult::serialize() const {
  auto out = reply_buffer();
  JsonWriter w(out);
  w.begin_object();
  w.key("generation").put(generation).key("sourceKey").put(sourceKey).key("requestId").put(requestId);
  w.key("outcome").put(name_of(outcome)).key("settled").put(settled);
  w.end_object();
  return out;
}

std::string MusicControlReply::serialize() const {
  auto out = reply_buffer();
  JsonWriter w(out);
  w.begin_object().key("accepted").put(accepted).key("reason");
  if (reason)
    w.put(name_of(*reason));
  else
    w.null();
  w.end_object();
  return out;
}

}  // namespace quorin::records
