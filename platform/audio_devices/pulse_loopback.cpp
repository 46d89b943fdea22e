/*
 * Turns the 16-bit frames of the default output into float samples that a reader polls for. The
 * backend's stream pushes them into a queue from its callback and `read` empties the queue on the
 * caller's thread, both under the queue's lock. `open` comes first, and `read` reports the end of
 * the stream by returning false.
 */
#include "platform/audio_devices/pulse_loopback.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace quorin::audio_devices::loopback {
namespace {

class PulseLoopbackSource final : public LoopbackSource {
 public:
  explicit PulseLoopbackSource(std::shared_ptr<audio_devices::PulseBackend> backend) : backend_(std::move(backend)) {}
  ~PulseLoopbackSource() override {
    if (stream_) stream_->stop();
  }

  std::expected<void, std::string> open() override {
    // Captured by value, so the callbacks share ownership of the queue and do not depend on the
    // source object.
    auto queue = queue_;
    auto stream = backend_->open_loopback({48000, 2}, {[queue](std::span<const std::int16_t> frame) {
                                                         std::lock_guard guard(queue->lock);
                                                         // Scales to the range from -1 up to just below 1:
                                                         // -32768 becomes -1.0 and 16384 becomes 0.5.
                                                         for (auto s : frame)
                                                           queue->pairs.push_back(static_cast<float>(s) / 32768.0f);
                                                         queue->arrived.notify_one();
                                                       },
                                                       [queue] {
                                                         std::lock_guard guard(queue->lock);
                                                         queue->ended = true;
                                                         queue->arrived.notify_one();
                                                       }});
    if (!stream) return std::unexpected(stream.error());
    stream_ = std::move(*stream);
    return {};
  }

  // Waits at most 40 ms and appends to `pairs` without clearing it. A timeout appends nothing and
  // still returns true; after the end, the samples left are handed over together with false.
  bool read(std::vector<float>& pairs) override {
    std::unique_lock guard(queue_->lock);
    queue_->arrived.wait_for(guard, std::chrono::milliseconds(40),
                             [&] { return !queue_->pairs.empty() || queue_->ended; });
    pairs.insert(pairs.end(), queue_->pairs.begin(), queue_->pairs.end());
    queue_->pairs.clear();
    return !queue_->ended;
  }

 private:
  struct Queue {
    std::mutex lock;
    std::condition_variable arrived;
    std::vector<float> pairs;
    bool ended = false;
  };
  std::shared_ptr<audio_devices::PulseBackend> backend_;
  std::shared_ptr<Queue> queue_ = std::make_shared<Queue>();
  std::unique_ptr<audio_devices::Stream> stream_;
};

}  // namespace

SourceFactory pulse_loopback(std::shared_ptr<audio_devices::PulseBackend> backend) {
  return [backend] { return std::make_unique<PulseLoopbackSource>(backend); };
}

}  // namespace quorin::audio_devices::loopback
