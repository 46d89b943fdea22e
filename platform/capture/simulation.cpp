/*
 * Plays a capture system whose world and faults a test sets through calls on one mutex-guarded
 * state. The devices, items and pools hold that state by shared pointer and look the source up
 * again by handle, so a change shows at the next call and they may outlive the Simulation. Control
 * runs from create_device through create_item and create_pool to the pool's start, then between
 * try_next_frame and wait. Frames fall due on the capture clock, and sleeps on it happen with the
 * mutex released.
 */
#include "platform/capture/simulation.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

namespace quorin::capture {

struct Simulation::Shared {
  mutable std::mutex mutex;
  std::map<std::int64_t, Source> monitors;
  std::map<std::int64_t, Source> windows;
  std::optional<std::string> unsupported;
  // The fault counters belong to the whole simulation, not to one pool or device: whichever reads
  // first uses one up.
  std::uint32_t failing_frames = 0;
  std::string frame_failure;
  std::uint32_t failing_pools = 0;
  std::string pool_failure;
  std::uint32_t removals = 0;
  clock::Duration start_pause{};
  clock::Duration first_frame_delay{};
  bool crash = false;
  ProcessorSupport processor = ProcessorSupport::nv12;
  std::uint32_t devices = 0;
  std::uint32_t pools = 0;
  std::uint32_t recreations = 0;

  // The caller holds the mutex, which is not recursive, so this takes no lock. The pointer is for
  // use under that same lock; what is needed later must be copied out.
  Source* find(SourceRef ref) {
    auto& table = ref.is_monitor ? monitors : windows;
    auto found = table.find(ref.handle);
    return found == table.end() ? nullptr : &found->second;
  }
};

namespace {

using Shared = Simulation::Shared;

class SimItem final : public Item {
 public:
  SimItem(std::shared_ptr<Shared> shared, SourceRef ref) : shared_(std::move(shared)), ref_(ref) {}
  // A minimised source gives 0 × 0 as a success, and a closed one still gives its last size; the
  // error is only for a handle that was never added.
  std::expected<Size, std::string> size() const override {
    std::lock_guard lock(shared_->mutex);
    auto* source = shared_->find(ref_);
    if (!source) return std::unexpected("источника нет");
    return source->size;
  }
  bool closed() const override {
    std::lock_guard lock(shared_->mutex);
    auto* source = shared_->find(ref_);
    return !source || source->closed;
  }
  SourceRef ref() const { return ref_; }

 private:
  std::shared_ptr<Shared> shared_;
  SourceRef ref_;
};

// next_ and size_ are used outside the mutex, so one thread at a time is to drive a pool.
class SimPool final : public FramePool {
 public:
  SimPool(std::shared_ptr<Shared> shared, std::shared_ptr<SimItem> item, Size size)
      : shared_(std::move(shared)), item_(std::move(item)), size_(size) {}

  Done start() override {
    clock::Duration pause;
    clock::Duration first_frame;
    {
      // The delays are copied so that the sleep runs unlocked. Sleeping with the mutex held would
      // block others that need the state, and a participant blocked on it does not count as
      // waiting, which would keep virtual time from moving.
      std::lock_guard lock(shared_->mutex);
      pause = shared_->start_pause;
      first_frame = shared_->first_frame_delay;
    }
    if (pause.count() > 0) clock::sleep_for(pause);
    // Counted after the pause, so the two add up: a pause of 2 s and a delay of 1 s put the first
    // frame 3 s after the call.
    next_ = clock::now() + first_frame;
    return {};
  }

  // The faults come before the source and the clock, so a failing read uses up its count even when
  // no frame is due. A closed or unknown source gives no frame rather than an error; closed() is
  // what tells them apart.
  std::expected<std::optional<Frame>, std::string> try_next_frame() override {
    Simulation::Source source;
    {
      std::lock_guard lock(shared_->mutex);
      if (shared_->crash) throw std::runtime_error("сбой внутри захвата");
      if (shared_->failing_frames > 0) {
        --shared_->failing_frames;
        return std::unexpected(shared_->frame_failure);
      }
      auto* found = shared_->find(item_->ref());
      if (!found || found->closed) return std::optional<Frame>{};
      source = *found;
    }
    const auto now = clock::now();
    if (now < next_) return std::optional<Frame>{};
    const auto interval = std::chrono::duration_cast<clock::Duration>(std::chrono::duration<double>(1.0 / source.fps));
    // Steps from the due time, not from the read, so a slightly late reader does not slow the
    // rate. At 60 fps a frame due at 0 ms and read at 5 ms leaves the next at about 16.7 ms; read
    // at 50 ms, that time is already past, so the next moves to about 66.7 ms and the missed
    // frames are dropped. The rate must be above zero.
    next_ += interval;
    if (next_ < now) next_ = now + interval;  // a pool holds only the latest frames
    Frame frame;
    frame.system_time_us = clock::wall_us();
    // The pool's buffers keep their size; content beyond them is cut, as a real pool does.
    frame.content = source.size;
    // A minimised source still takes its turn at the content rate, but its frame has no pixels.
    if (source.size.width == 0 || source.size.height == 0) return std::optional<Frame>{std::move(frame)};
    // After a window grows to 800 × 600 in a 640 × 480 pool, content says 800 × 600 while only 640
    // × 480 is drawn, until recreate() is called. The pitch is then 640 × 4 + 64 = 2624 bytes, so
    // readers must step by pitch and not by width.
    const Size drawn{std::min(source.size.width, size_.width), std::min(source.size.height, size_.height)};
    frame.pitch = size_.width * 4 + 64;
    own_pixels(frame, static_cast<std::size_t>(frame.pitch) * size_.height);
    for (std::uint32_t row = 0; row < drawn.height; ++row) {
      auto* line = frame.pixels.data() + static_cast<std::size_t>(row) * frame.pitch;
      for (std::uint32_t x = 0; x < drawn.width; ++x) std::memcpy(line + 4 * x, &source.colour, 4);
    }
    return std::optional<Frame>{std::move(frame)};
  }

  // Leaves next_ alone, so the frame rhythm carries on across a new size.
  Done recreate(Size size) override {
    std::lock_guard lock(shared_->mutex);
    ++shared_->recreations;
    size_ = size;
    return {};
  }

  // Ends at the next due frame or the limit, whichever is earlier; a resize or close meanwhile
  // does not end it sooner.
  void wait(std::chrono::milliseconds limit) override {
    const auto until = std::min(clock::now() + limit, next_);
    clock::sleep_until(until);
  }

  // Simulated frames carry no pointer.
  void show_cursor(bool) override {}

 private:
  std::shared_ptr<Shared> shared_;
  std::shared_ptr<SimItem> item_;
  Size size_;
  clock::Instant next_{};
};

// Removal is settled when the device is made and shows only in removed_reason(); items and pools
// can still be made from it.
class SimDevice final : public Device {
 public:
  SimDevice(std::shared_ptr<Shared> shared, bool removed) : shared_(std::move(shared)), removed_(removed) {}

  std::expected<std::shared_ptr<Item>, std::string> create_item(SourceRef source) override {
    std::lock_guard lock(shared_->mutex);
    auto* found = shared_->find(source);
    if (!found || found->closed) return std::unexpected("источника нет");
    return std::make_shared<SimItem>(shared_, source);
  }

  std::expected<std::unique_ptr<FramePool>, std::string> create_pool(std::shared_ptr<Item> item, Size size) override {
    std::lock_guard lock(shared_->mutex);
    // A refusal is used up before the item is checked, and refused pools are not counted in pools.
    if (shared_->failing_pools > 0) {
      --shared_->failing_pools;
      return std::unexpected(shared_->pool_failure);
    }
    auto sim_item = std::dynamic_pointer_cast<SimItem>(item);
    if (!sim_item) return std::unexpected("чужой источник");
    ++shared_->pools;
    return std::make_unique<SimPool>(shared_, std::move(sim_item), size);
  }

  bool source_exists(SourceRef source) override {
    std::lock_guard lock(shared_->mutex);
    auto* found = shared_->find(source);
    return found && !found->closed;
  }

  std::optional<std::string> removed_reason() override {
    if (removed_) return "устройство удалено (симуляция)";
    return std::nullopt;
  }

  ProcessorSupport processor_support() const override {
    std::lock_guard lock(shared_->mutex);
    return shared_->processor;
  }

 private:
  std::shared_ptr<Shared> shared_;
  bool removed_;
};

}  // namespace

// Defined here because make_shared needs the complete Shared, which the header only declares.
std::shared_ptr<Simulation::Shared> Simulation::make_shared_state() { return std::make_shared<Shared>(); }

void Simulation::add_monitor(std::int64_t handle, Size size, double fps) {
  std::lock_guard lock(shared_->mutex);
  // Adding a handle again replaces the whole entry, so a closed source reopens with the default
  // colour.
  shared_->monitors[handle] = Source{.size = size, .fps = fps};
}

void Simulation::add_window(std::int64_t handle, Size size, std::uint32_t owner, double fps) {
  std::lock_guard lock(shared_->mutex);
  shared_->windows[handle] = Source{.size = size, .fps = fps, .owner = owner};
}

void Simulation::resize(std::int64_t handle, Size size) {
  std::lock_guard lock(shared_->mutex);
  // A handle present in both tables changes in both, and an unknown one is ignored.
  for (auto* table : {&shared_->monitors, &shared_->windows}) {
    if (auto found = table->find(handle); found != table->end()) found->second.size = size;
  }
}

void Simulation::close(std::int64_t handle) {
  std::lock_guard lock(shared_->mutex);
  for (auto* table : {&shared_->monitors, &shared_->windows}) {
    // The entry stays, marked closed, until the handle is added again.
    if (auto found = table->find(handle); found != table->end()) found->second.closed = true;
  }
}

void Simulation::set_owner(std::int64_t handle, std::uint32_t owner) {
  std::lock_guard lock(shared_->mutex);
  if (auto found = shared_->windows.find(handle); found != shared_->windows.end()) found->second.owner = owner;
}

void Simulation::set_colour(std::int64_t handle, std::uint32_t bgra) {
  std::lock_guard lock(shared_->mutex);
  for (auto* table : {&shared_->monitors, &shared_->windows}) {
    if (auto found = table->find(handle); found != table->end()) found->second.colour = bgra;
  }
}

void Simulation::set_unsupported(std::optional<std::string> why) {
  std::lock_guard lock(shared_->mutex);
  // Only unsupported() reports this; create_device() does not look at it.
  shared_->unsupported = std::move(why);
}

void Simulation::fail_frames(std::uint32_t count, std::string text) {
  std::lock_guard lock(shared_->mutex);
  // Sets the count rather than adding to it, so 0 cancels the failures left.
  shared_->failing_frames = count;
  shared_->frame_failure = std::move(text);
}

void Simulation::fail_pools(std::uint32_t count, std::string text) {
  std::lock_guard lock(shared_->mutex);
  shared_->failing_pools = count;
  shared_->pool_failure = std::move(text);
}

void Simulation::remove_devices(std::uint32_t count) {
  std::lock_guard lock(shared_->mutex);
  shared_->removals = count;
}

void Simulation::silent_start(clock::Duration pause) {
  std::lock_guard lock(shared_->mutex);
  // Read when a pool starts, so pools already started keep their timing.
  shared_->start_pause = pause;
}

void Simulation::first_frame_after(clock::Duration delay) {
  std::lock_guard lock(shared_->mutex);
  shared_->first_frame_delay = delay;
}

void Simulation::crash_in_capture(bool on) {
  std::lock_guard lock(shared_->mutex);
  shared_->crash = on;
}

void Simulation::set_processor(ProcessorSupport support) {
  std::lock_guard lock(shared_->mutex);
  shared_->processor = support;
}

std::uint32_t Simulation::devices_made() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->devices;
}

std::uint32_t Simulation::pools_made() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->pools;
}

std::uint32_t Simulation::pool_recreations() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->recreations;
}

std::optional<std::string> Simulation::unsupported() {
  std::lock_guard lock(shared_->mutex);
  return shared_->unsupported;
}

std::expected<std::shared_ptr<Device>, std::string> Simulation::create_device() {
  std::lock_guard lock(shared_->mutex);
  ++shared_->devices;
  // A removed device is still handed out and counted: after remove_devices(2) the first two report
  // removal and the third does not.
  const bool removed = shared_->removals > 0;
  if (removed) --shared_->removals;
  return std::make_shared<SimDevice>(shared_, removed);
}

bool Simulation::exists(std::int64_t window) {
  std::lock_guard lock(shared_->mutex);
  auto found = shared_->windows.find(window);
  return found != shared_->windows.end() && !found->second.closed;
}

std::optional<std::uint32_t> Simulation::owner(std::int64_t window) {
  std::lock_guard lock(shared_->mutex);
  auto found = shared_->windows.find(window);
  // Owner 0 means none, so it gives the same empty answer as a closed or unknown window.
  if (found == shared_->windows.end() || found->second.closed || found->second.owner == 0) return std::nullopt;
  return found->second.owner;
}

}  // namespace quorin::capture
