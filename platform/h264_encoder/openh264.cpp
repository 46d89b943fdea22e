#include "platform/h264_encoder/openh264.h"

#include <libyuv/convert.h>
#include <wels/codec_api.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/capture/clock.h"
#include "platform/h264_encoder/openh264_settings.h"
#include "base/log.h"

namespace quorin::h264 {

namespace {

namespace clock = capture::clock;

constexpr auto kWorkerJoinLimit = std::chrono::seconds(2);
constexpr auto kIdleWait = std::chrono::hours(1);

std::string code_text(const char* call, int code) { return std::string(call) + " вернул " + std::to_string(code); }

// Everything the worker touches; shared so that a worker left running past its join limit keeps it.
struct Core {
  std::mutex mutex;  // queues, slots, subscription, flags
  std::deque<Sample> inputs;
  std::deque<Output> outputs;
  std::deque<EventResult> events;
  EventCallback callback;
  std::uint32_t free_slots = kOpenH264InputSlots;
  bool stop = false;
  std::atomic<bool> ended{false};

  std::mutex codec_mutex;  // the encoder itself and its settings
  ISVCEncoder* encoder = nullptr;
  SEncParamExt params{};
  bool force_key = false;
  std::uint32_t buffer_bits = 0;  // recorded: the library has no VBV knob
  std::vector<std::uint8_t> i420;

  ~Core() {
    if (encoder != nullptr) {
      encoder->Uninitialize();
      WelsDestroySVCEncoder(encoder);
    }
  }

  bool has_work() {
    std::lock_guard lock(mutex);
    return stop || !inputs.empty() || (callback && !events.empty());
  }

  void push_event(std::int32_t type) {
    {
      std::lock_guard lock(mutex);
      events.emplace_back(type);
    }
    clock::poke();
  }

  // Hands queued events to the subscription, one per subscription, outside the lock.
  void deliver_events() {
    while (true) {
      EventCallback call;
      EventResult event;
      {
        std::lock_guard lock(mutex);
        if (!callback || events.empty()) return;
        call = std::move(callback);
        callback = nullptr;
        event = std::move(events.front());
        events.pop_front();
      }
      call(std::move(event));
    }
  }

  void encode(Sample& sample) {
    Output out;
    {
      std::lock_guard lock(codec_mutex);
      const std::uint32_t w = sample.width;
      const std::uint32_t h = sample.height;
      i420.resize(static_cast<std::size_t>(w) * h * 3 / 2);
      const std::uint8_t* y = sample.nv12->data();
      const std::uint8_t* uv = y + static_cast<std::size_t>(w) * h;
      std::uint8_t* dy = i420.data();
      std::uint8_t* du = dy + static_cast<std::size_t>(w) * h;
      std::uint8_t* dv = du + static_cast<std::size_t>(w / 2) * (h / 2);
      libyuv::NV12ToI420(y, static_cast<int>(w), uv, static_cast<int>(w), dy, static_cast<int>(w), du,
                         static_cast<int>(w / 2), dv, static_cast<int>(w / 2), static_cast<int>(w),
                         static_cast<int>(h));
      if (force_key) {
        encoder->ForceIntraFrame(true);
        force_key = false;
      }
      SSourcePicture picture{};
      picture.iColorFormat = videoFormatI420;
      picture.iPicWidth = static_cast<int>(w);
      picture.iPicHeight = static_cast<int>(h);
      picture.iStride[0] = static_cast<int>(w);
      picture.iStride[1] = picture.iStride[2] = static_cast<int>(w / 2);
      picture.pData[0] = dy;
      picture.pData[1] = du;
      picture.pData[2] = dv;
      picture.uiTimeStamp = sample.time_100ns / 10'000;
      SFrameBSInfo info{};
      const int code = encoder->EncodeFrame(&picture, &info);
      if (code == 0 && info.eFrameType != videoFrameTypeSkip && info.eFrameType != videoFrameTypeInvalid) {
        for (int layer = 0; layer < info.iLayerNum; ++layer) {
          const SLayerBSInfo& bs = info.sLayerInfo[layer];
          std::size_t size = 0;
          for (int nal = 0; nal < bs.iNalCount; ++nal) size += static_cast<std::size_t>(bs.pNalLengthInByte[nal]);
          out.bytes.insert(out.bytes.end(), bs.pBsBuf, bs.pBsBuf + size);
        }
      }
    }
    if (sample.release) sample.release();
    const bool have = !out.bytes.empty();
    {
      std::lock_guard lock(mutex);
      if (have) {
        out.status = Output::Status::sample;
        out.time_100ns = sample.time_100ns;
        outputs.push_back(std::move(out));
        events.emplace_back(kHaveOutput);
      }
      events.emplace_back(kNeedInput);  // the slot this picture held is free again
    }
  }

  void run() {
    while (true) {
      clock::wait_until(clock::now() + kIdleWait, [this] { return has_work(); });
      deliver_events();
      std::optional<Sample> next;
      {
        std::lock_guard lock(mutex);
        if (stop) break;
        if (!inputs.empty()) {
          next = std::move(inputs.front());
          inputs.pop_front();
        }
      }
      if (next) encode(*next);
    }
    std::deque<Sample> left;
    {
      std::lock_guard lock(mutex);
      left.swap(inputs);
      callback = nullptr;
    }
    for (auto& sample : left) {
      if (sample.release) sample.release();
    }
  }
};

class OpenH264Transform final : public Transform {
 public:
  explicit OpenH264Transform(DeviceInfo device) : core_(std::make_shared<Core>()), device_(device) {}
  ~OpenH264Transform() override { stop(); }

  std::expected<std::optional<std::uint32_t>, std::string> async_attribute() override {
    return std::optional<std::uint32_t>(1);
  }
  Done unlock_async() override {
    unlocked_ = true;
    return {};
  }
  std::expected<StreamIds, std::string> stream_ids() override { return StreamIds{}; }

  Done set_property(std::string_view id, Value value) override {
    const auto* number = std::get_if<std::uint32_t>(&value);
    std::lock_guard lock(core_->codec_mutex);
    if (id == property::kMeanBitRate && number != nullptr) {
      core_->params.iTargetBitrate = static_cast<int>(*number);
      core_->params.sSpatialLayers[0].iSpatialBitrate = static_cast<int>(*number);
      if (core_->encoder != nullptr) {
        SBitrateInfo info{SPATIAL_LAYER_ALL, static_cast<int>(*number)};
        if (const int code = core_->encoder->SetOption(ENCODER_OPTION_BITRATE, &info); code != 0) {
          return std::unexpected(code_text("SetOption", code));
        }
      }
      return {};
    }
    if (id == property::kForceKeyFrame) {
      core_->force_key = true;
      return {};
    }
    if (id == property::kBufferSize && number != nullptr) {
      core_->buffer_bits = *number;
      return {};
    }
    if (id == property::kRateControlMode && number != nullptr) return *number == 0 ? Done{} : refused(id);
    if (id == property::kGopSize && number != nullptr) return *number == 0 ? Done{} : refused(id);
    if (id == property::kLowLatencyMode && std::holds_alternative<bool>(value)) return {};
    return refused(id);
  }
  bool property_supported(std::string_view id) override {
    return id == property::kRateControlMode || id == property::kMeanBitRate || id == property::kBufferSize ||
           id == property::kGopSize || id == property::kLowLatencyMode || id == property::kForceKeyFrame;
  }
  std::expected<Value, std::string> property(std::string_view id) override {
    std::lock_guard lock(core_->codec_mutex);
    if (id == property::kGopSize) return Value(core_->params.uiIntraPeriod);
    if (id == property::kMeanBitRate) return Value(static_cast<std::uint32_t>(core_->params.iTargetBitrate));
    if (id == property::kBufferSize) return Value(core_->buffer_bits);
    return std::unexpected("свойство не читается");
  }

  Done set_output_type(std::uint32_t, const MediaType& type) override {
    if (type.subtype != Subtype::h264) return std::unexpected("тип выхода не H.264");
    if (type.profile && *type.profile != 66 && *type.profile != 256) return std::unexpected("профиль не поддержан");
    output_type_ = type;
    return {};
  }
  Done set_input_type(std::uint32_t, const MediaType& type) override {
    if (!output_type_) return std::unexpected("тип выхода ещё не задан");
    if (type.subtype != Subtype::nv12 || type.width != output_type_->width || type.height != output_type_->height) {
      return std::unexpected("тип входа не совпадает с выходом");
    }
    return initialise();
  }
  std::expected<MediaType, std::string> output_current_type(std::uint32_t) override {
    if (!output_type_) return std::unexpected("тип выхода не задан");
    return *output_type_;
  }
  std::expected<MediaType, std::string> output_available_type(std::uint32_t stream, std::uint32_t) override {
    return output_current_type(stream);
  }
  Done set_device(const DeviceInfo&) override { return {}; }
  std::expected<OutputStreamInfo, std::string> output_stream_info(std::uint32_t) override {
    return OutputStreamInfo{kProvidesSamples, 0};
  }

  Done begin_get_event(EventCallback callback) override {
    {
      std::lock_guard lock(core_->mutex);
      if (core_->stop) return std::unexpected("кодировщик остановлен");
      if (core_->callback) return std::unexpected("подписка уже есть");
      core_->callback = std::move(callback);
    }
    clock::poke();
    return {};
  }

  Done process_message(Message message) override {
    switch (message) {
      case Message::flush: {
        std::deque<Sample> dropped;
        {
          std::lock_guard lock(core_->mutex);
          dropped.swap(core_->inputs);
          core_->outputs.clear();
          core_->free_slots += static_cast<std::uint32_t>(dropped.size());
        }
        for (auto& sample : dropped) {
          if (sample.release) sample.release();
        }
        return {};
      }
      case Message::begin_streaming:
        return start_worker();
      case Message::start_of_stream: {
        std::uint32_t slots = 0;
        {
          std::lock_guard lock(core_->mutex);
          slots = core_->free_slots;
          core_->free_slots = 0;
        }
        for (std::uint32_t i = 0; i < slots; ++i) core_->push_event(kNeedInput);
        return {};
      }
      case Message::end_of_stream:
        return {};
    }
    return {};
  }

  Done process_input(std::uint32_t, Sample sample) override {
    if (core_->encoder == nullptr || !worker_.joinable()) return std::unexpected("поток не начат");
    if (sample.width != output_type_->width || sample.height != output_type_->height || !sample.nv12 ||
        sample.nv12->size() < static_cast<std::size_t>(sample.width) * sample.height * 3 / 2) {
      return std::unexpected("кадр не того размера");
    }
    {
      std::lock_guard lock(core_->mutex);
      if (core_->stop) return std::unexpected("кодировщик остановлен");
      core_->inputs.push_back(std::move(sample));
    }
    clock::poke();
    return {};
  }

  std::expected<Output, std::string> process_output(std::uint32_t, Bytes*) override {
    std::lock_guard lock(core_->mutex);
    if (core_->outputs.empty()) return Output{Output::Status::need_more_input, {}, std::nullopt};
    Output out = std::move(core_->outputs.front());
    core_->outputs.pop_front();
    return out;
  }

  // Stops the worker within its limit; a worker that does not end is left with the shared core.
  void stop() {
    {
      std::lock_guard lock(core_->mutex);
      if (core_->stop) return;
      core_->stop = true;
    }
    clock::poke();
    if (!worker_.joinable()) return;
    auto core = core_;
    if (clock::wait_until(clock::now() + kWorkerJoinLimit, [&] { return core->ended.load(); })) {
      worker_.join();
    } else {
      worker_.detach();
      log::to("app_lib::screen_encoder")
          ->warn("[показ·кодер] поток программного кодировщика OpenH264 не закончился за {} с",
                 std::chrono::duration_cast<std::chrono::seconds>(kWorkerJoinLimit).count());
    }
  }

 private:
  Done refused(std::string_view id) { return std::unexpected("свойство " + std::string(id) + " не поддержано"); }

  Done initialise() {
    std::lock_guard lock(core_->codec_mutex);
    if (core_->encoder != nullptr) return std::unexpected("кодировщик уже настроен");
    ISVCEncoder* encoder = nullptr;
    if (const int code = WelsCreateSVCEncoder(&encoder); code != 0 || encoder == nullptr) {
      return std::unexpected(code_text("WelsCreateSVCEncoder", code));
    }
    int trace = WELS_LOG_ERROR;
    encoder->SetOption(ENCODER_OPTION_TRACE_LEVEL, &trace);
    const MediaType& type = *output_type_;
    const std::uint32_t bitrate = static_cast<std::uint32_t>(core_->params.iTargetBitrate) != 0
                                      ? static_cast<std::uint32_t>(core_->params.iTargetBitrate)
                                      : type.avg_bitrate.value_or(2'000'000);
    SEncParamExt& p = core_->params;
    encoder->GetDefaultParams(&p);
    screen_settings(p, type.width, type.height,
                    static_cast<float>(type.fps_numerator) / static_cast<float>(std::max(1u, type.fps_denominator)),
                    bitrate);
    if (const int code = encoder->InitializeExt(&p); code != 0) {
      WelsDestroySVCEncoder(encoder);
      return std::unexpected(code_text("InitializeExt", code));
    }
    int format = videoFormatI420;
    encoder->SetOption(ENCODER_OPTION_DATAFORMAT, &format);
    core_->encoder = encoder;
    SFrameBSInfo info{};
    if (encoder->EncodeParameterSets(&info) == 0) {
      Bytes header;
      for (int layer = 0; layer < info.iLayerNum; ++layer) {
        const SLayerBSInfo& bs = info.sLayerInfo[layer];
        std::size_t size = 0;
        for (int nal = 0; nal < bs.iNalCount; ++nal) size += static_cast<std::size_t>(bs.pNalLengthInByte[nal]);
        header.insert(header.end(), bs.pBsBuf, bs.pBsBuf + size);
      }
      output_type_->sequence_header = std::move(header);
    }
    log::to("app_lib::screen_encoder")
        ->info("[показ·кодер] программный кодировщик OpenH264, не аппаратный: {}×{}, {} бит/с", type.width, type.height,
               bitrate);
    return {};
  }

  Done start_worker() {
    if (worker_.joinable()) return {};
    if (core_->encoder == nullptr) return std::unexpected("типы не заданы");
    clock::Participant participant;
    auto core = core_;
    try {
      worker_ = std::thread([core, participant = std::move(participant)]() mutable {
        participant.enter();
        try {
          core->run();
        } catch (const std::exception& error) {
          log::to("app_lib::screen_encoder")->error("[показ·кодер] поток OpenH264 упал: {}", error.what());
        }
        core->ended.store(true);
        clock::poke();
      });
    } catch (const std::system_error& error) {
      return std::unexpected(std::string("поток кодировщика не запущен: ") + error.what());
    }
    return {};
  }

  std::shared_ptr<Core> core_;
  DeviceInfo device_;
  bool unlocked_ = false;
  std::optional<MediaType> output_type_;
  std::thread worker_;
};

class OpenH264Activate final : public Activate {
 public:
  explicit OpenH264Activate(DeviceInfo device) : device_(device) {}
  std::optional<std::string> friendly_name() const override { return kOpenH264Name; }
  std::expected<std::shared_ptr<Transform>, std::string> activate() override {
    if (transform_) return std::unexpected("кандидат уже создан");
    transform_ = std::make_shared<OpenH264Transform>(device_);
    return transform_;
  }
  void shutdown_object() override {
    if (transform_) transform_->stop();
  }

 private:
  DeviceInfo device_;
  std::shared_ptr<OpenH264Transform> transform_;
};

class OpenH264Adapter final : public Adapter {
 public:
  explicit OpenH264Adapter(DeviceInfo device) : device_(device) {}
  std::expected<DeviceInfo, std::string> describe() override { return device_; }
  std::expected<std::vector<std::shared_ptr<Activate>>, std::string> encoders(std::uint64_t) override {
    return std::vector<std::shared_ptr<Activate>>{std::make_shared<OpenH264Activate>(device_)};
  }

 private:
  DeviceInfo device_;
};

}  // namespace

std::shared_ptr<Adapter> openh264_adapter(DeviceInfo device) { return std::make_shared<OpenH264Adapter>(device); }

}  // namespace quorin::h264
