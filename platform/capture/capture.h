#pragma once
// The capture layer: a device, capture items for monitors and windows, a frame pool with its
// session, frames in BGRA with a row pitch of their own, the device's removal, and the processor
// that scales and converts frames. Backends: X11 (x11.h) and a simulation tests drive (simulation.h).
// Every failure is the backend's text; the callers add their own prefixes.
#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quorin::capture {

using Done = std::expected<void, std::string>;

struct Size {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const Size&) const = default;
};

// A monitor (its handle as the source list names it) or a top-level window.
struct SourceRef {
  bool is_monitor = false;
  std::int64_t handle = 0;
  bool operator==(const SourceRef&) const = default;
};

// One captured frame: BGRA rows of `pitch` bytes (at least width × 4), top row first, held by
// `storage`: bytes of the frame's own, or the backend's shared image read straight, which the
// backend reads no other frame into while a copy of this one holds it.
struct Frame {
  Size content;
  std::uint32_t pitch = 0;
  std::span<std::uint8_t> pixels;
  std::shared_ptr<void> storage;
  std::uint64_t system_time_us = 0;  // when the system composed it
};

// Gives the frame `bytes` bytes of its own, each `fill`.
inline void own_pixels(Frame& frame, std::size_t bytes, std::uint8_t fill = 0) {
  auto owned = std::make_shared<std::vector<std::uint8_t>>(bytes, fill);
  frame.pixels = *owned;
  frame.storage = std::move(owned);
}

// What a capture item can tell while it lives.
class Item {
 public:
  virtual ~Item() = default;
  virtual std::expected<Size, std::string> size() const = 0;
  // The item's own end (its source closed); set once, never cleared.
  virtual bool closed() const = 0;
};

// A frame pool with its started capture session.
class FramePool {
 public:
  virtual ~FramePool() = default;
  virtual Done start() = 0;
  // The next frame, none when no frame is ready yet.
  virtual std::expected<std::optional<Frame>, std::string> try_next_frame() = 0;
  // A new buffer size after the source changed size.
  virtual Done recreate(Size size) = 0;
  // Waits at most `limit` for a frame or the item's end.
  virtual void wait(std::chrono::milliseconds limit) = 0;
  // Whether frames show the pointer (they do unless told otherwise; a still picture does not).
  virtual void show_cursor(bool shown) = 0;
};

// What the device's processor can produce: scaled NV12 and BGRA, BGRA only, or nothing.
enum class ProcessorSupport : std::uint8_t { nv12, bgra_only, none };

class Device {
 public:
  virtual ~Device() = default;
  virtual std::expected<std::shared_ptr<Item>, std::string> create_item(SourceRef source) = 0;
  virtual std::expected<std::unique_ptr<FramePool>, std::string> create_pool(std::shared_ptr<Item> item, Size size) = 0;
  // Whether the monitor or window still exists.
  virtual bool source_exists(SourceRef source) = 0;
  // The device's removal: none while it serves.
  virtual std::optional<std::string> removed_reason() = 0;
  virtual ProcessorSupport processor_support() const = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;
  // Why capture cannot run on this system, none when it can.
  virtual std::optional<std::string> unsupported() = 0;
  virtual std::expected<std::shared_ptr<Device>, std::string> create_device() = 0;
};

}  // namespace quorin::capture
