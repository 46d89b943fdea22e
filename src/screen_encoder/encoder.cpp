#include "src/screen_encoder/encoder.h"

#include <algorithm>

#include "base/log.h"
#include "src/screen_encoder/properties.h"
#include "src/screen_encoder/encoder_log.h"

namespace quorin::screen_encoder {

namespace {

namespace p = h264::property;

void on_event(const std::shared_ptr<EncoderEvents>& events, h264::EventResult result);

Outcome subscribe(const std::shared_ptr<EncoderEvents>& events, h264::Transform& generator) {
  return generator.begin_get_event([weak = std::weak_ptr<EncoderEvents>(events)](h264::EventResult result) {
    if (auto alive = weak.lock()) on_event(alive, std::move(result));
  });
}

void on_event(const std::shared_ptr<EncoderEvents>& events, h264::EventResult result) {
  std::shared_ptr<h264::Transform> generator;
  {
    std::lock_guard lock(events->generator_mutex);
    generator = events->generator;
  }
  if (!generator) return;
  if (!result) {
    events->push(kBrokenSubscription);
    return;
  }
  events->push(*result);
  if (!subscribe(events, *generator)) events->push(kBrokenSubscription);
}

void read_sequence_header(ScreenEncoder& encoder, const std::expected<h264::MediaType, std::string>& type) {
  if (type && !type->sequence_header.empty()) parse_parameter_sets(encoder.sets, type->sequence_header);
}

std::string gop_text(h264::Transform& codec) {
  auto gop = codec.property(p::kGopSize);
  if (!gop || !std::holds_alternative<std::uint32_t>(*gop)) return "None";
  return "Some(" + std::to_string(std::get<std::uint32_t>(*gop)) + ")";
}

std::expected<std::unique_ptr<ScreenEncoder>, std::string> bring_up(h264::Activate& candidate,
                                                                    const h264::DeviceInfo& device,
                                                                    const EncoderParams& params) {
  auto encoder = std::make_unique<ScreenEncoder>();
  encoder->name = candidate.friendly_name().value_or("без имени");
  auto made = candidate.activate();
  if (!made) return std::unexpected("не создан: " + made.error());
  if (!*made) return std::unexpected("не создан: пустой указатель");
  h264::Transform& t = **made;
  encoder->transform = *made;
  auto async = t.async_attribute();
  if (!async) return std::unexpected("атрибуты: " + async.error());
  if (!async->has_value() || **async == 0) return std::unexpected("не асинхронный — аппаратным такой не бывает");
  if (auto done = t.unlock_async(); !done) return std::unexpected("не разблокирован: " + done.error());
  encoder->streams = t.stream_ids().value_or(h264::StreamIds{});
  const bool intel = device.vendor_id == kIntelVendorId;
  if (auto done = set_codec_properties(t, params.bitrate, intel); !done) return std::unexpected(done.error());

  h264::MediaType output = video_media_type(h264::Subtype::h264, params);
  output.avg_bitrate = params.bitrate;
  output.profile = 256;
  if (!t.set_output_type(encoder->streams.output, output)) {
    output.profile = 66;
    if (auto done = t.set_output_type(encoder->streams.output, output); !done) {
      return std::unexpected("тип выхода не принят: " + done.error());
    }
  }
  const h264::MediaType input = video_media_type(h264::Subtype::nv12, params);
  if (auto done = t.set_input_type(encoder->streams.input, input); !done) {
    return std::unexpected("тип входа не принят: " + done.error());
  }
  if (auto done = t.set_device(device); !done) return std::unexpected("менеджер D3D не принят: " + done.error());
  auto info = t.output_stream_info(encoder->streams.output);
  if (!info) return std::unexpected("сведения выхода: " + info.error());
  encoder->output_buffer_size = std::max(info->size, kMinOutputBuffer);
  encoder->mft_provides_samples = (info->flags & (h264::kProvidesSamples | h264::kCanProvideSamples)) != 0;

  encoder->events = std::make_shared<EncoderEvents>();
  encoder->events->generator = *made;
  if (auto done = subscribe(encoder->events, t); !done) return std::unexpected("подписка на события: " + done.error());
  if (auto done = t.process_message(h264::Message::flush); !done) {
    return std::unexpected("сброс перед стартом потока: " + done.error());
  }
  if (auto done = t.process_message(h264::Message::begin_streaming); !done) {
    return std::unexpected("начало потока: " + done.error());
  }
  if (auto done = t.process_message(h264::Message::start_of_stream); !done) {
    return std::unexpected("старт потока: " + done.error());
  }
  read_sequence_header(*encoder, t.output_current_type(encoder->streams.output));
  logger()->info("[показ·кодер] {}: {}×{} {} к/с, {} кбит/с, GOP {}", encoder->name, params.width, params.height,
                 params.fps, params.bitrate / 1000, gop_text(t));
  encoder->params = params;
  encoder->vbv_bits = params.bitrate / 20;
  return encoder;
}

}  // namespace

void EncoderEvents::push(std::int32_t type) {
  {
    std::lock_guard lock(ring_mutex);
    ring.push_back(type);
  }
  if (type != h264::kHaveOutput && type != kBrokenSubscription) return;
  std::function<void()> sender;
  {
    std::lock_guard lock(wake_mutex);
    sender = wake;
  }
  if (sender) sender();
}

void EncoderEvents::set_wake(std::function<void()> sender) {
  std::lock_guard lock(wake_mutex);
  wake = std::move(sender);
}

ScreenEncoder::~ScreenEncoder() {
  shutdown(*this);
  if (events) {
    {
      std::lock_guard lock(events->generator_mutex);
      events->generator.reset();
    }
    events->set_wake(nullptr);
  }
}

std::expected<std::unique_ptr<ScreenEncoder>, std::string> create_encoder(h264::Adapter& adapter,
                                                                          const EncoderParams& params) {
  if (auto started = h264::ensure_started(); !started) return std::unexpected(started.error());
  if (params.width == 0 || params.height == 0 || params.width % 2 != 0 || params.height % 2 != 0) {
    return std::unexpected("размер " + std::to_string(params.width) + "×" + std::to_string(params.height) +
                           " не годится для NV12");
  }
  auto device = adapter.describe();
  if (!device) return std::unexpected("видеокарта устройства не прочитана: " + device.error());
  auto candidates = adapter.encoders(device->luid);
  if (!candidates) return std::unexpected("поиск кодировщика: " + candidates.error());
  if (candidates->empty()) return std::unexpected("у видеокарты нет аппаратного кодировщика H.264");
  std::string failures;
  for (const auto& candidate : *candidates) {
    auto encoder = bring_up(*candidate, *device, params);
    if (encoder) {
      (*encoder)->activate = candidate;
      return encoder;
    }
    candidate->shutdown_object();
    if (!failures.empty()) failures += "; ";
    failures += candidate->friendly_name().value_or("без имени") + ": " + encoder.error();
  }
  return std::unexpected("ни один кодировщик не поднялся — " + failures);
}

std::optional<AccessUnit> take_unit(ScreenEncoder& encoder, Bytes bytes, std::int64_t timestamp_us) {
  parse_parameter_sets(encoder.sets, bytes);
  AccessUnit unit;
  unit.timestamp_us = timestamp_us;
  if (has_idr(bytes)) {
    auto rebuilt = rebuild_key_unit(encoder.sets, bytes);
    if (!rebuilt) return std::nullopt;
    if (*rebuilt != bytes) ++encoder.repaired_key_units;
    encoder.stream_started = true;
    unit.bytes = std::move(*rebuilt);
  } else {
    if (!encoder.stream_started) return std::nullopt;
    unit.bytes = std::move(bytes);
  }
  unit.key = has_idr(unit.bytes);
  return unit;
}

Outcome collect_output(ScreenEncoder& encoder) {
  while (true) {
    std::int32_t event = 0;
    {
      std::lock_guard lock(encoder.events->ring_mutex);
      auto& ring = encoder.events->ring;
      if (ring.empty()) return {};
      if (ring.front() == kBrokenSubscription) return std::unexpected("события кодировщика: подписка оборвана");
      event = ring.front();
      ring.pop_front();
    }
    if (event == h264::kNeedInput) {
      ++encoder.input_credits;
      continue;
    }
    if (event != h264::kHaveOutput) continue;
    Bytes buffer;
    if (!encoder.mft_provides_samples) buffer.reserve(encoder.output_buffer_size);
    auto out =
        encoder.transform->process_output(encoder.streams.output, encoder.mft_provides_samples ? nullptr : &buffer);
    if (!out) return std::unexpected("выход кодировщика: " + out.error());
    using Status = h264::Output::Status;
    if (out->status == Status::stream_change) {
      auto type = encoder.transform->output_available_type(encoder.streams.output, 0);
      if (!type) return std::unexpected("новый тип выхода: " + type.error());
      if (auto done = encoder.transform->set_output_type(encoder.streams.output, *type); !done) {
        return std::unexpected("новый тип выхода не принят: " + done.error());
      }
      read_sequence_header(encoder, type);
      continue;
    }
    if (out->status != Status::sample || out->bytes.empty()) continue;
    const std::int64_t timestamp_us = out->time_100ns.value_or(0) / 10;
    if (auto unit = take_unit(encoder, std::move(out->bytes), timestamp_us)) {
      encoder.pending_units.push_back(std::move(*unit));
    }
  }
}

Outcome set_bitrate(ScreenEncoder& encoder, std::uint32_t mean_bps, std::uint32_t vbv_base_bps) {
  const std::uint32_t mean = std::clamp(mean_bps, kMinBitrate, kMaxBitrate);
  const std::uint32_t base = std::clamp(vbv_base_bps, kMinBitrate, kMaxBitrate);
  if (mean != encoder.params.bitrate) {
    if (auto done = encoder.transform->set_property(p::kMeanBitRate, mean); !done) {
      return std::unexpected("новый битрейт не принят: " + done.error());
    }
    encoder.params.bitrate = mean;
  } else if (base / 20 == encoder.vbv_bits) {
    return {};
  }
  if (base / 20 != encoder.vbv_bits) {
    (void)encoder.transform->set_property(p::kBufferSize, base / 20);  // a refusal keeps the old buffer in force
    encoder.vbv_bits = base / 20;
  }
  return {};
}

void shutdown(ScreenEncoder& encoder) {
  if (encoder.shut_down) return;
  encoder.shut_down = true;
  if (encoder.transform) {
    (void)encoder.transform->process_message(h264::Message::end_of_stream);
    (void)encoder.transform->process_message(h264::Message::flush);
  }
  if (encoder.activate) encoder.activate->shutdown_object();
}

}  // namespace quorin::screen_encoder
