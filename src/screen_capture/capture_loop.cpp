#include "src/screen_capture/capture_loop.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <string_view>

#include "base/log.h"
#include "src/screen_capture/conversion.h"

namespace quorin::screen_capture {

namespace {

namespace clock = capture::clock;
using capture::Size;
using Outcome = std::expected<void, std::string>;

constexpr auto kSourceCheckEvery = std::chrono::milliseconds(500);
constexpr auto kWakeWait = std::chrono::milliseconds(4);
constexpr auto kHealthyMinute = std::chrono::seconds(60);
constexpr char kDeviceReset[] = "видеокарта сбросила устройство захвата";
constexpr char kFramesFailing[] = "повторный отказ преобразования кадра";

std::string size_text(Size size) { return std::to_string(size.width) + "×" + std::to_string(size.height); }

bool ended(const RunArgs& args) { return args.stop->load() || args.dead->load(); }

// STAND_CAPTURE_STALL_MS as a pause of at most 1 s: an optional "+" and digits only.
clock::Duration stall_pause() {
  const char* value = std::getenv("STAND_CAPTURE_STALL_MS");
  if (value == nullptr) return {};
  std::string_view text(value);
  if (text.starts_with('+')) text.remove_prefix(1);
  std::uint64_t ms = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), ms);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return {};
  return std::chrono::milliseconds(std::min<std::uint64_t>(ms, 1000));
}

// What the loop delivers: the fitted size through the processor, or a mip level, or the source.
struct Output {
  Conversion conversion;
  std::uint32_t mip = 1;
  Size size;
};

// The encoder variant always converts to NV12 at `target` (the running encoder's size once one runs).
std::expected<Output, std::string> choose_output(capture::Device& device, Size source, std::uint32_t max_side,
                                                 CaptureStats& stats, bool encoder,
                                                 std::optional<Size> encoder_size = std::nullopt) {
  const Size target = encoder_size.value_or(fit_size(source.width, source.height, max_side));
  Output out;
  out.conversion = choose_conversion(source != target || encoder, (target.width > 1 && target.height > 1) || encoder,
                                     device.processor_support(), source, target);
  if (encoder && (!out.conversion.processor || out.conversion.format != capture::PixelFormat::nv12)) {
    return std::unexpected(kNoNv12);
  }
  std::uint64_t path = 0;
  if (out.conversion.processor) {
    out.size = target;
    path = 1;
  } else {
    out.mip = mip_factor(source, target);
    out.size = out.mip > 1 ? Size{source.width / out.mip, source.height / out.mip} : source;
    path = out.mip > 1 ? 2 : 0;
  }
  stats.downscale_path.store(path);
  stats.output_size.store(packed(out.size));
  return out;
}

std::optional<Size> running_size(const std::optional<EncoderRun>& encoding) {
  if (!encoding || !encoding->control->active) return std::nullopt;
  const auto step = screen_encoder::step_of(*encoding->control->active);
  return Size{step.width, step.height};
}

class GpuLeaseGuard {
 public:
  GpuLeaseGuard(GpuPriority& gpu, GpuLease lease) : gpu_(gpu), lease_(lease) {}
  ~GpuLeaseGuard() { gpu_.restore(lease_); }
  GpuLeaseGuard(const GpuLeaseGuard&) = delete;
  GpuLeaseGuard& operator=(const GpuLeaseGuard&) = delete;

 private:
  GpuPriority& gpu_;
  GpuLease lease_;
};

}  // namespace

Outcome run_capture(RunArgs& args, bool& made_progress) {
  Platform& platform = *args.platform;
  CaptureStats& stats = *args.stats;
  auto logger = log::to("app_lib::screen_capture");

  auto made_device = platform.backend->create_device();
  if (!made_device) return std::unexpected("видеоустройство не создано: " + made_device.error());
  capture::Device& device = **made_device;
  const GpuLease lease = platform.gpu->raise(device);
  stats.gpu_queue.store(lease.class_in_force);
  GpuLeaseGuard restore(*platform.gpu, lease);

  CaptureSource& source = *args.source;
  if (auto checked = check_source(platform, device, source, args.source_id, args.page_pid); !checked) {
    return std::unexpected(checked.error());
  }
  auto item_size = source.item->size();
  if (!item_size) return std::unexpected("размер источника не прочитан: " + item_size.error());
  Size source_size = *item_size;
  auto made_pool = device.create_pool(source.item, source_size);
  if (!made_pool) return std::unexpected("пул кадров не создан: " + made_pool.error());
  capture::FramePool& pool = **made_pool;
  if (auto started = pool.start(); !started) return std::unexpected("захват не запустился: " + started.error());
  auto ref = parse_source_id(args.source_id);
  if (!ref) return std::unexpected(ref.error());

  stats.side_ceiling.store(args.max_side);
  std::optional<EncoderRun> encoding;
  if (args.encoder) encoding.emplace(start_encoder_run(*args.encoder, args.fps, {args.stop, args.dead}));
  auto chosen = choose_output(device, source_size, args.max_side, stats, encoding.has_value());
  if (!chosen) return std::unexpected(chosen.error());
  Output output = std::move(*chosen);
  args.running->store(true);
  if (args.report_started) args.report_started(output.size);

  auto interval = std::chrono::duration_cast<clock::Duration>(std::chrono::seconds(1)) / args.fps;
  // The encoder's answer to the source: the size and rate the capture must produce now.
  auto ask_encoder = [&]() -> std::expected<screen_encoder::LadderStep, std::string> {
    auto answered = screen_encoder::configure_source(*encoding->control, source_size.width, source_size.height,
                                                     args.max_side, args.fps);
    if (answered) interval = std::chrono::duration_cast<clock::Duration>(std::chrono::seconds(1)) / answered->fps;
    return answered;
  };
  const clock::Duration stall = stats.audit ? stall_pause() : clock::Duration{};
  auto next_stall = clock::now() + std::chrono::seconds(2);
  auto last_source_check = clock::now();
  std::optional<clock::Instant> next_due;
  std::optional<clock::Instant> healthy_since;
  std::uint32_t gpu_failures_in_row = 0;

  // A tolerated failure drops its frame; the 30th in a row ends the run.
  auto gpu_failure = [&](const std::string& text) -> std::optional<std::string> {
    stats.gpu_failures.fetch_add(1);
    if (++gpu_failures_in_row < kGpuFailuresToStop) return std::nullopt;
    logger->warn("[показ] видеокарта отказывает {} кадров подряд ({}) — показ стоит", kGpuFailuresToStop, text);
    return std::string(kFramesFailing) + ": " + text;
  };

  while (true) {
    if (ended(args)) return {};
    if (stall.count() > 0 && clock::now() >= next_stall) {
      clock::sleep_for(stall);
      next_stall += std::chrono::seconds(2);
    }
    if (source.item->closed()) return std::unexpected(kSourceClosed);
    if (clock::now() - last_source_check >= kSourceCheckEvery) {
      last_source_check = clock::now();
      if (!check_source(platform, device, source, args.source_id, args.page_pid)) {
        return std::unexpected(kSourceClosed);
      }
      if (!source_exists(platform, device, *ref)) return std::unexpected(kSourceClosed);
      if (auto removed = device.removed_reason()) return std::unexpected(std::string(kDeviceReset) + ": " + *removed);
    }
    const std::uint64_t capture_time = clock::wall_us();
    if (encoding) {
      if (auto answered = ask_encoder(); !answered) return std::unexpected(answered.error());
    }
    std::optional<StageTimer> to_callback;
    to_callback.emplace(stats, Stage::acquireToCallback);
    std::expected<std::optional<capture::Frame>, std::string> next;
    {
      StageTimer timer(stats, Stage::tryGetNextFrame);
      next = pool.try_next_frame();
    }
    if (!next) {
      if (auto end = gpu_failure("чтение пула: " + next.error())) return std::unexpected(*end);
      continue;
    }
    if (!next->has_value()) {
      if (encoding) {
        if (auto idle = screen_encoder::idle_tick(*encoding->control, clock::wall_us()); !idle) {
          return std::unexpected(idle.error());
        }
        auto answered = ask_encoder();
        if (!answered) return std::unexpected(answered.error());
        const Size wanted{answered->width, answered->height};
        if (screen_encoder::transition_ready(*encoding->control, encoding->device, wanted.width, wanted.height,
                                             answered->fps) &&
            output.conversion.processor && encoding->control->active && encoding->last_frame) {
          (void)switch_encoder_size(*encoding, device.processor_support(), *encoding->last_frame, source_size, wanted,
                                    output.conversion, output.size, stats, clock::wall_us(), false);
        }
      }
      StageTimer timer(stats, Stage::retrySleep);
      pool.wait(kWakeWait);
      continue;
    }
    capture::Frame& frame = **next;
    const auto acquired = clock::now();
    if (next_due && acquired + interval / 7 < *next_due) {
      stats.skipped_by_pacing.fetch_add(1);
      continue;
    }
    if (frame.content != source_size) {
      if (frame.content.width < 1 || frame.content.height < 1) continue;  // minimised: idle until restored
      if (auto recreated = pool.recreate(frame.content); !recreated) {
        return std::unexpected("пул кадров не пересоздан при смене размера " + size_text(source_size) + " → " +
                               size_text(frame.content) + ": " + recreated.error());
      }
      source_size = frame.content;
      // A frame of the old size cannot be converted at the new one: the switch waits for a new frame.
      if (encoding) encoding->last_frame.reset();
      auto rechosen =
          choose_output(device, source_size, args.max_side, stats, encoding.has_value(), running_size(encoding));
      if (!rechosen) return std::unexpected(rechosen.error());
      output = std::move(*rechosen);
      stats.pool_recreations.fetch_add(1);
      continue;
    }
    if (output.size.width == 0 || output.size.height == 0) continue;
    if (encoding) {
      StageTimer timer(stats, Stage::encoderSubmit);
      stats.downscaled.fetch_add(1);
      encoding->last_frame = frame;
      auto answered = ask_encoder();
      if (!answered) return std::unexpected(answered.error());
      const Size wanted{answered->width, answered->height};
      Outcome sent;
      if (screen_encoder::transition_ready(*encoding->control, encoding->device, wanted.width, wanted.height,
                                           answered->fps) &&
          wanted != output.size) {
        sent = switch_encoder_size(*encoding, device.processor_support(), frame, source_size, wanted, output.conversion,
                                   output.size, stats, capture_time, true);
      } else {
        sent = drive_converted(*encoding, output.conversion, frame, output.size, capture_time);
      }
      if (!sent) return sent;
      stats.encoder_dropped.store(screen_encoder::dropped_total(*encoding->control));
    }

    // The payload goes straight into the message; an encoded frame's carries none.
    const auto format = output.conversion.processor ? output.conversion.format : capture::PixelFormat::bgra;
    shell::Bytes message = frame_message(encoding ? 0 : capture::payload_size(output.size, format));
    if (!encoding) {
      StageTimer timer(stats, Stage::surfaceScaleCopy);
      const auto payload = payload_of(message);
      if (output.conversion.processor) {
        stats.downscaled.fetch_add(1);
        capture::Done converted;
        {
          StageTimer blt(stats, Stage::scaleBlt);
          converted = output.conversion.processor->convert_into(frame, payload);
        }
        if (!converted) {
          if (auto end = gpu_failure("уменьшение: " + converted.error())) return std::unexpected(*end);
          continue;
        }
      } else {
        StageTimer read(stats, Stage::mapRead);
        if (output.mip > 1) {
          stats.downscaled.fetch_add(1);
          const auto level = capture::mip_level(frame, output.mip);
          const auto copied = std::min(level.size(), payload.size());
          std::copy_n(level.begin(), copied, payload.begin());
          std::fill(payload.begin() + static_cast<std::ptrdiff_t>(copied), payload.end(), std::uint8_t{0});
        } else {
          capture::pack_rows(frame.pixels.data(), frame.pitch, output.size, payload.data());
        }
      }
    }
    record_latency(stats, true, frame.system_time_us);
    stats.delivered.fetch_add(1);
    if (gpu_failures_in_row != 0 || !healthy_since) healthy_since = clock::now();
    if (clock::now() - *healthy_since >= kHealthyMinute) made_progress = true;
    gpu_failures_in_row = 0;
    if (!next_due) {
      next_due = acquired + interval;
    } else if (acquired < *next_due + interval) {
      *next_due += interval;
    } else {
      next_due = acquired + interval;
    }
    to_callback.reset();
    if (args.bridge) {
      StageTimer timer(stats, Stage::deliveryCallback);
      deliver_frame(*args.bridge, stats, {std::move(message), output.size, capture_time, format});
    }
  }
}

Outcome run_with_device_reset(RunArgs& args) {
  auto logger = log::to("app_lib::screen_capture");
  std::uint32_t attempts = 0;
  while (true) {
    bool made_progress = false;
    auto outcome = run_capture(args, made_progress);
    if (outcome) return outcome;
    const std::string& text = outcome.error();
    const std::uint32_t n = made_progress ? 0 : attempts;
    if (text.starts_with(kSourceClosed)) return outcome;
    const bool retried =
        text.starts_with(kDeviceReset) || text.starts_with(kFramesFailing) ? n <= 2 : (n == 1 || n == 2);
    if (!retried || ended(args)) return outcome;
    attempts = n + 1;
    args.stats->rebuilds.fetch_add(1);
    if (const auto class_in_force = args.stats->gpu_queue.load(); class_in_force == 5) {
      args.platform->gpu->device_reset(class_in_force);
    }
    logger->warn("[показ] {} — собираю захват заново, попытка {} из 3", text, attempts);
    for (int step = 0; step < 10; ++step) {
      if (ended(args)) return {};
      clock::sleep_for(std::chrono::milliseconds(100));
    }
  }
}

}  // namespace quorin::screen_capture
