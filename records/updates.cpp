#include "records/updates.h"

#include <array>

#include "records/diagnosis_step_kinds.h"

namespace quorin::records {

namespace {

constexpr std::array<std::string_view, 9> kPhases{"idle",       "downloading", "verifying",
                                                  "ready",      "paused",      "download-failed",
                                                  "installing", "installed",   "install-unknown"};

}  // namespace

std::string_view name_of(UpdatePhase phase) { return kPhases[static_cast<std::size_t>(phase)]; }

bool is_busy(UpdatePhase phase) {
  switch (phase) {
    case UpdatePhase::downloading:
    case UpdatePhase::verifying:
    case UpdatePhase::installing:
    case UpdatePhase::installed:
    case UpdatePhase::install_unknown:
      return true;
    default:
      return false;
  }
}

void UpdateStatus::write(JsonWriter& w) const {
  w.begin_object();
  w.key("controlVersion").put(controlVersion).key("generation").put(generation).key("phase").put(name_of(phase));
  w.key("version").put(version).key("body").put(body).key("downloadedBytes").put(downloadedBytes);
  w.key("totalBytes").put(totalBytes);
  w.end_object();
}

std::string UpdateStatus::serialize() const {
  auto out = reply_buffer();
  JsonWriter w(out);
  write(w);
  return out;
}

std::string UpdateStateEvent::serialize() const {
  auto out = reply_buffer();
  JsonWriter w(out);
  w.begin_object().key("sequence").put(sequence).key("status");
  status.write(w);
  w.end_object();
  return out;
}

std::string serialize(const DownloadEvent& event) {
  auto out = reply_buffer();
  JsonWriter w(out);
  w.begin_object();
  if (const auto* started = std::get_if<download_event::Started>(&event)) {
    w.key("event").put("Started").key("data").begin_object().key("contentLength").put(started->contentLength);
    w.end_object();
  } else if (const auto* progress = std::get_if<download_event::Progress>(&event)) {
    w.key("event").put("Progress").key("data").begin_object().key("chunkLength").put(progress->chunkLength);
    w.end_object();
  } else {
    w.key("event").put("Finished");
  }
  w.end_object();
  return out;
}

std::string Diagnosis::serialize() const {
  auto out = reply_buffer();
  JsonWriter w(out);
  w.begin_object().key("host").put(host).key("version").put(version).key("layers").begin_array();
  for (const auto& step : layers) {
    w.begin_object().key("name").put(step.name).key("ok").put(step.ok).key("ms").put(step.ms);
    w.key("detail")
        .put(step.detail)
        .key("род")
        .put(kDiagnosisStepKinds[static_cast<std::size_t>(step.род)])
        .end_object();
  }
  w.end_array().end_object();
  return out;
}

}  // namespace quorin::records
