#include "src/screen_capture/thumbnail.h"

#include <algorithm>

#include "platform/capture/processor.h"
#include "src/screen_capture/conversion.h"
#include "src/screen_capture/source.h"

namespace quorin::screen_capture {

namespace clock = capture::clock;

namespace {

constexpr auto kPollStep = std::chrono::milliseconds(6);

std::expected<capture::Frame, std::string> next_frame(capture::FramePool& pool, clock::Instant until) {
  for (;;) {
    auto frame = pool.try_next_frame();
    if (!frame) return std::unexpected("кадр не прочитан: " + frame.error());
    if (*frame) return std::move(**frame);
    if (clock::now() >= until) return std::unexpected(kNoFrame);
    clock::sleep_until(std::min(clock::now() + kPollStep, until));
  }
}

}  // namespace

std::expected<void, std::string> open_session(SessionCache& cache, capture::Device& device, const std::string& id) {
  if (cache.contains(id)) return {};
  auto item = create_capture_item(device, id);
  if (!item) return std::unexpected(item.error());
  auto size = (*item)->size();
  if (!size) return std::unexpected("размер источника не прочитан: " + size.error());
  if (size->width < 1 || size->height < 1) return std::unexpected(kZeroSource);
  auto pool = device.create_pool(*item, *size);
  if (!pool) return std::unexpected("пул не создан: " + pool.error());
  (*pool)->show_cursor(false);
  if (auto started = (*pool)->start(); !started) return std::unexpected("захват не запустился: " + started.error());
  cache.emplace(id, CachedSession{std::move(*item), std::move(*pool), *size});
  return {};
}

std::expected<Thumbnail, std::string> workshop_session(SessionCache& cache, capture::Device& device,
                                                       const std::string& id, std::uint32_t max_side,
                                                       clock::Instant budget_end, std::vector<std::uint8_t> storage) {
  if (auto opened = open_session(cache, device, id); !opened) return std::unexpected(opened.error());
  auto found = cache.find(id);
  const capture::Size size = found->second.size;
  auto frame = next_frame(*found->second.pool, std::min(clock::now() + kFirstFrameLimit, budget_end));
  if (!frame) return std::unexpected(frame.error());
  if (frame->content != size) {
    cache.erase(found);
    return std::unexpected(kSourceResized);
  }
  if (frame->pitch < size.width * 4 || frame->pixels.size() < static_cast<std::size_t>(frame->pitch) * size.height) {
    return std::unexpected("кадр короче своих строк");
  }
  const std::uint32_t factor = mip_factor(size, fit_size(size.width, size.height, max_side));
  Thumbnail out{id, size.width / factor, size.height / factor, std::move(storage)};
  if (factor == 1) {
    out.pixels.resize(static_cast<std::size_t>(size.width) * size.height * 4);
    capture::pack_rows(frame->pixels.data(), frame->pitch, size, out.pixels.data());
  } else {
    capture::mip_level_into(*frame, factor, out.pixels);
  }
  return out;
}

}  // namespace quorin::screen_capture
