#include "records/screen_share.h"

#include <array>

namespace quorin::records {

namespace {

constexpr auto R = Presence::required;

constexpr std::array<Field, 8> kRequestFields{{{"requestId", R},
                                               {"url", R},
                                               {"token", R},
                                               {"sourceId", R},
                                               {"windowPid", Presence::optional},
                                               {"maxSide", R},
                                               {"fps", R},
                                               {"maxBitrate", R}}};

constexpr std::array<std::string_view, 5> kViewerActions{"state", "ready", "minimize", "toggle_maximize",
                                                         "start_dragging"};
constexpr std::array<std::string_view, 3> kFailureCodes{"frame-conversion", "source-closed", "capture-failed"};
constexpr std::array<std::string_view, 2> kSourceKinds{"screen", "window"};
constexpr std::array<std::string_view, 3> kGpuPriorities{"реального времени", "высокая", "обычная"};
constexpr std::array<std::string_view, 3> kScalePaths{"точный", "мипы", "не нужно"};
constexpr std::array<std::string_view, 3> kStopReasons{"мост молчал", "отправка отказывала", "не вставал"};

void write_stage(JsonWriter& w, std::string_view name, const StageTiming& stage) {
  w.key(name).begin_object();
  w.key("count").put(stage.count).key("maxNs").put(stage.maxNs).key("sumNs").put(stage.sumNs);
  w.end_object();
}

void write_audit(JsonWriter& w, const AuditTiming& a) {
  w.begin_object();
  write_stage(w, "acquireToCallback", a.acquireToCallback);
  write_stage(w, "bridgeCopy", a.bridgeCopy);
  write_stage(w, "bridgeSend", a.bridgeSend);
  write_stage(w, "deliveryCallback", a.deliveryCallback);
  w.key("enabled").put(true);
  write_stage(w, "encoderSubmit", a.encoderSubmit);
  write_stage(w, "mapRead", a.mapRead);
  write_stage(w, "packUnmap", a.packUnmap);
  write_stage(w, "retrySleep", a.retrySleep);
  write_stage(w, "scaleBlt", a.scaleBlt);
  write_stage(w, "surfaceScaleCopy", a.surfaceScaleCopy);
  write_stage(w, "tryGetNextFrame", a.tryGetNextFrame);
  w.end_object();
}

void write_failure(JsonWriter& w, const std::optional<ShareFailure>& failure) {
  if (failure)
    failure->write(w);
  else
    w.null();
}

}  // namespace

Read<ПросьбаПоказа> ПросьбаПоказа::read(const Json& value) {
  static constexpr Shape shape{"ПросьбаПоказа", kRequestFields, false, true};
  ПросьбаПоказа request;
  auto status = read_struct(value, shape, {}, [&](std::size_t index, const Json& field) -> Status {
    switch (index) {
      case 0:
        return assign(request.requestId, field, read_string);
      case 1:
        return assign(request.url, field, read_string);
      case 2:
        return assign(request.token, field, read_string);
      case 3:
        return assign(request.sourceId, field, read_string);
      case 4: {
        auto pid = read_optional(field, read_u32);
        if (!pid) return fail(pid.error());
        request.windowPid = *pid;
        return {};
      }
      case 5:
        return assign(request.maxSide, field, read_u32);
      case 6:
        return assign(request.fps, field, read_u32);
      default:
        return assign(request.maxBitrate, field, read_u32);
    }
  });
  if (!status) return fail(status.error());
  return request;
}

std::string ShareSize::serialize() const {
  auto out = reply_buffer();
  JsonWriter(out).begin_object().key("width").put(width).key("height").put(height).end_object();
  return out;
}

ShareFailure ShareFailure::from_message(std::string message) {
  auto code = ShareFailureCode::capture_failed;
  if (message.starts_with("повторный отказ преобразования кадра"))
    code = ShareFailureCode::frame_conversion;
  else if (message.starts_with("источник закрыт"))
    code = ShareFailureCode::source_closed;
  return {code, std::move(message)};
}

void ShareFailure::write(JsonWriter& w) const {
  w.begin_object().key("code").put(spelled(kFailureCodes, code)).key("message").put(message).end_object();
}

std::string NativeShareStats::serialize() const {
  auto out = reply_buffer();
  JsonWriter w(out);
  w.begin_object();
  w.key("alive").put(alive).key("rtpAvailable").put(rtpAvailable).key("failure");
  write_failure(w, failure);
  w.key("width").put(width).key("height").put(height).key("frames").put(frames);
  w.key("keyframes").put(keyframes).key("keyframeRequests").put(keyframeRequests);
  w.key("bytes").put(bytes).key("rejected").put(rejected).key("targetBitrate").put(targetBitrate);
  w.key("seconds").put(seconds);
  w.end_object();
  return out;
}

void ScreenSource::write(JsonWriter& w) const {
  w.begin_object();
  w.key("id").put(id).key("имя").put(имя).key("вид").put(spelled(kSourceKinds, вид));
  w.key("ширина").put(ширина).key("высота").put(высота).key("pid").put(pid);
  w.key("процесс").put(процесс).key("основной").put(основной).key("значок").put(значок);
  w.end_object();
}

std::string serialize_sources(const std::vector<ScreenSource>& sources) {
  auto out = reply_buffer();
  JsonWriter w(out);
  w.begin_array();
  for (const auto& source : sources) source.write(w);
  w.end_array();
  return out;
}

std::string ScreenViewerState::serialize() const {
  auto out = reply_buffer();
  JsonWriter w(out);
  w.begin_object();
  w.key("generation").put(std::to_string(generation)).key("supported").put(supported);
  w.key("customChrome").put(customChrome).key("maximized").put(maximized).key("fullscreen").put(fullscreen);
  w.end_object();
  return out;
}

Read<ScreenViewerAction> read_screen_viewer_action(const Json& value) {
  return read_enum<ScreenViewerAction>(value, kViewerActions);
}

std::string serialize(const CaptureStats& stats) {
  auto out = reply_buffer();
  JsonWriter w(out);
  w.begin_object();
  if (const auto* s = std::get_if<CaptureStatsRunning>(&stats)) {
    w.key("auditTiming");
    if (s->auditTiming)
      write_audit(w, *s->auditTiming);
    else
      w.null();
    w.key("failure");
    write_failure(w, s->failure);
    w.key("вПолёте").put(s->вПолёте).key("высота").put(s->высота).key("идёт").put(s->идёт);
    w.key("мимоЧастоты").put(s->мимоЧастоты).key("отдано").put(s->отдано);
    w.key("очередьВидеокарты").put(spelled(kGpuPriorities, s->очередьВидеокарты));
    w.key("пересборок").put(s->пересборок).key("пересозданий").put(s->пересозданий);
    w.key("потолокСтороны").put(s->потолокСтороны).key("придержано").put(s->придержано);
    w.key("путьУменьшения").put(spelled(kScalePaths, s->путьУменьшения));
    w.key("сбоевВидеокарты").put(s->сбоевВидеокарты).key("уменьшено").put(s->уменьшено);
    w.key("ширина").put(s->ширина);
  } else {
    const auto& stopped = std::get<CaptureStatsStopped>(stats);
    w.key("идёт").put(false).key("молчалМс").put(stopped.молчалМс).key("придержано").put(stopped.придержано);
    w.key("причинаСтопа").put(spelled(kStopReasons, stopped.причинаСтопа));
  }
  w.end_object();
  return out;
}

std::string serialize(const ScreenSoundStats& stats) {
  auto out = reply_buffer();
  JsonWriter w(out);
  w.begin_object();
  if (const auto* s = std::get_if<ScreenSoundRunning>(&stats)) {
    w.key("жив").put(s->жив).key("идёт").put(true).key("отУстройства").put(s->отУстройства);
    w.key("подмешаноТишины").put(s->подмешаноТишины).key("пустыхОтУстройства").put(s->пустыхОтУстройства);
  } else {
    w.key("идёт").put(false);
  }
  w.end_object();
  return out;
}

}  // namespace quorin::records
