#pragma once
// Screen capture, native screen sharing and the pop-out viewer as the page sees them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "records/encoding.h"

namespace quorin::records {

// The request to start a native share (argument `request` of screen_native_share_start). Nothing is
// bounded while reading; the command and the share engine check sizes afterwards.
struct ПросьбаПоказа {
  std::string requestId;
  std::string url;
  std::string token;
  std::string sourceId;
  std::optional<std::uint32_t> windowPid;
  std::uint32_t maxSide = 0;
  std::uint32_t fps = 0;
  std::uint32_t maxBitrate = 0;

  static Read<ПросьбаПоказа> read(const Json& value);
  bool operator==(const ПросьбаПоказа&) const = default;
};

struct ShareSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  std::string serialize() const;
};

enum class ShareFailureCode : std::uint8_t { frame_conversion, source_closed, capture_failed };

struct ShareFailure {
  ShareFailureCode code = ShareFailureCode::capture_failed;
  std::string message;

  // The code follows from how the worker's failure text begins.
  static ShareFailure from_message(std::string message);
  void write(JsonWriter& w) const;
};

struct NativeShareStats {
  bool alive = false;
  bool rtpAvailable = false;
  std::optional<ShareFailure> failure;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint64_t frames = 0;
  std::uint64_t keyframes = 0;
  std::uint64_t keyframeRequests = 0;
  std::uint64_t bytes = 0;
  std::uint64_t rejected = 0;
  std::uint64_t targetBitrate = 0;
  double seconds = 0;

  std::string serialize() const;
};

enum class SourceKind : std::uint8_t { screen, window };

struct ScreenSource {
  std::string id;
  std::string имя;
  SourceKind вид = SourceKind::screen;
  std::int32_t ширина = 0;
  std::int32_t высота = 0;
  std::optional<std::uint32_t> pid;
  std::optional<std::string> процесс;
  bool основной = false;
  std::optional<std::string> значок;

  void write(JsonWriter& w) const;
};

// The reply of screen_sources_list: a JSON array of sources.
std::string serialize_sources(const std::vector<ScreenSource>& sources);

struct ScreenViewerState {
  std::uint64_t generation = 0;  // travels as decimal text; the page hands it back unchanged
  bool supported = true;
  bool customChrome = false;
  bool maximized = false;
  bool fullscreen = false;

  std::string serialize() const;
};

enum class ScreenViewerAction : std::uint8_t { state, ready, minimize, toggle_maximize, start_dragging };
Read<ScreenViewerAction> read_screen_viewer_action(const Json& value);

// One measured capture stage: how often, longest and summed duration in nanoseconds.
struct StageTiming {
  std::uint64_t count = 0;
  std::uint64_t maxNs = 0;
  std::uint64_t sumNs = 0;
};

struct AuditTiming {
  StageTiming acquireToCallback;
  StageTiming bridgeCopy;
  StageTiming bridgeSend;
  StageTiming deliveryCallback;
  StageTiming encoderSubmit;
  StageTiming mapRead;
  StageTiming packUnmap;
  StageTiming retrySleep;
  StageTiming scaleBlt;
  StageTiming surfaceScaleCopy;
  StageTiming tryGetNextFrame;
};

enum class GpuPriority : std::uint8_t { realtime, high, normal };
enum class ScalePath : std::uint8_t { exact, mips, none };

// screen_capture_stats while a capture worker exists. Built key by key, so written with its keys in
// ascending byte order.
struct CaptureStatsRunning {
  std::optional<AuditTiming> auditTiming;
  std::optional<ShareFailure> failure;
  std::uint32_t вПолёте = 0;
  std::uint32_t высота = 0;
  bool идёт = false;
  std::uint64_t мимоЧастоты = 0;
  std::uint64_t отдано = 0;
  GpuPriority очередьВидеокарты = GpuPriority::normal;
  std::uint64_t пересборок = 0;
  std::uint64_t пересозданий = 0;
  std::uint64_t потолокСтороны = 0;
  std::uint32_t придержано = 0;
  ScalePath путьУменьшения = ScalePath::none;
  std::uint64_t сбоевВидеокарты = 0;
  std::uint64_t уменьшено = 0;
  std::uint32_t ширина = 0;
};

enum class BridgeStopReason : std::uint8_t { page_silent, send_failing, never_started };

// screen_capture_stats when no capture worker exists: what the last bridge left behind.
struct CaptureStatsStopped {
  std::uint32_t молчалМс = 0;
  std::uint32_t придержано = 0;
  BridgeStopReason причинаСтопа = BridgeStopReason::never_started;
};

using CaptureStats = std::variant<CaptureStatsRunning, CaptureStatsStopped>;
std::string serialize(const CaptureStats& stats);

struct ScreenSoundRunning {
  bool жив = false;
  std::uint64_t отУстройства = 0;
  std::uint64_t подмешаноТишины = 0;
  std::uint64_t пустыхОтУстройства = 0;
};

// No sound worker: written as the one key `идёт` = false.
struct ScreenSoundStopped {};

using ScreenSoundStats = std::variant<ScreenSoundRunning, ScreenSoundStopped>;
std::string serialize(const ScreenSoundStats& stats);

}  // namespace quorin::records
