#include "src/screen_encoder/pipeline.h"

#include <algorithm>

#include "base/log.h"

namespace quorin::screen_encoder {

namespace {

bool stopped(const std::atomic<bool>* stop) { return stop != nullptr && stop->load(); }

}  // namespace

std::expected<std::unique_ptr<EncoderPipeline>, std::string> build_pipeline(h264::Adapter& adapter,
                                                                            const EncoderParams& params,
                                                                            const std::atomic<bool>* stop) {
  auto pipeline = std::make_unique<EncoderPipeline>();
  const std::size_t frame_bytes = static_cast<std::size_t>(params.width) * params.height * 3 / 2;
  for (RingFrame& frame : pipeline->ring) {
    if (stopped(stop)) return std::unexpected(kPrepareStopped);
    frame.nv12 = std::make_shared<Bytes>(frame_bytes);
    frame.in_use = std::make_shared<std::atomic<bool>>(false);
  }
  if (stopped(stop)) return std::unexpected(kPrepareStopped);
  auto encoder = create_encoder(adapter, params);
  if (!encoder) return std::unexpected(encoder.error());
  if (stopped(stop)) return std::unexpected(kPrepareStopped);
  pipeline->encoder = std::move(*encoder);
  pipeline->last_submit = clock::now() - std::chrono::seconds(1);
  return pipeline;
}

void stage_source(EncoderPipeline& pipeline, std::span<const std::uint8_t> nv12) {
  if (!pipeline.source_copy) pipeline.source_copy.emplace();
  pipeline.source_copy->assign(nv12.begin(), nv12.end());
}

bool idr_overdue(const EncoderPipeline& pipeline) {
  return pipeline.idr_requested_at && clock::now() - *pipeline.idr_requested_at >= kIdrLimit;
}

std::expected<bool, std::string> submit_frame(EncoderPipeline& pipeline, std::uint64_t timestamp_us) {
  ScreenEncoder& encoder = *pipeline.encoder;
  if (auto done = collect_output(encoder); !done) return std::unexpected(done.error());
  auto free =
      std::find_if(pipeline.ring.begin(), pipeline.ring.end(), [](const RingFrame& f) { return !f.in_use->load(); });
  if (free == pipeline.ring.end() || encoder.input_credits == 0) {
    ++encoder.dropped_frames;
    if (idr_overdue(pipeline)) return std::unexpected(kNoIdr);
    return false;
  }
  if (!pipeline.source_copy) return false;
  const std::size_t frame_bytes = free->nv12->size();
  if (pipeline.source_copy->size() < frame_bytes) return std::unexpected("исходный кадр пуст");
  std::copy_n(pipeline.source_copy->begin(), frame_bytes, free->nv12->begin());
  bool command = false;
  if (pipeline.idr_requested_at) {
    if (idr_overdue(pipeline)) return std::unexpected(kNoIdr);
    if (!pipeline.idr_commanded_at) {
      pipeline.idr_commanded_at = clock::now();
      command = true;
    }
  }
  if (auto done = collect_output(encoder); !done) return std::unexpected(done.error());
  if (encoder.input_credits == 0) {
    ++encoder.dropped_frames;
    return false;
  }
  h264::Sample sample;
  sample.nv12 = free->nv12;
  sample.width = encoder.params.width;
  sample.height = encoder.params.height;
  sample.time_100ns = static_cast<std::int64_t>(timestamp_us) * 10;
  sample.duration_100ns = 10'000'000 / std::max(1u, encoder.params.fps);
  free->in_use->store(true);
  sample.release = [flag = free->in_use] { flag->store(false); };
  auto logger = log::to("app_lib::screen_encoder");
  if (command) {
    if (auto done = encoder.transform->set_property(h264::property::kForceKeyFrame, 1u); done) {
      logger->info("[показ·кодер] команда IDR: {}×{}, цель {}", encoder.params.width, encoder.params.height,
                   encoder.params.bitrate);
    } else {
      logger->warn("[показ·кодер] просьба об опорном кадре не принята: {}", done.error());
    }
  }
  if (auto done = encoder.transform->process_input(encoder.streams.input, std::move(sample)); !done) {
    free->in_use->store(false);
    return std::unexpected("кадр не принят: " + done.error());
  }
  --encoder.input_credits;
  pipeline.last_submit = clock::now();
  return true;
}

}  // namespace quorin::screen_encoder
