#pragma once
// One running native share and the routines that start it, stop it and watch its page.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "platform/h264_encoder/transform.h"
#include "room/room.h"
#include "records/screen_share.h"
#include "src/native_share/callbacks.h"
#include "src/native_share/state.h"
#include "src/screen_capture/platform.h"
#include "src/screen_capture/worker.h"

namespace quorin::native_share {

using Instant = std::chrono::steady_clock::time_point;

inline constexpr char kStartCancelled[] = "запуск показа отменён";
inline constexpr char kCaptureCrashed[] = "захват показа упал";
inline constexpr char kConnectLate[] = "вход ноги показа: срок вышел";
inline constexpr char kConnectFailed[] = "вход ноги показа: ";
inline constexpr char kPublishLate[] = "публикация показа: срок вышел";
inline constexpr char kPublishFailed[] = "публикация показа: ";
inline constexpr auto kConnectLimit = std::chrono::seconds(10);
inline constexpr auto kPublishLimit = std::chrono::seconds(10);
inline constexpr auto kCloseLimit = std::chrono::milliseconds(1500);

struct ShareHandle {
  std::string request_id;
  Instant started;
  std::shared_ptr<room::Room> room;
  std::shared_ptr<std::atomic<bool>> stop;
  ShareCells cells;
  std::shared_ptr<room::LocalVideoTrack> track;
  // Milliseconds from `started` to the page's last statistics call.
  std::shared_ptr<std::atomic<std::uint64_t>> heartbeat = std::make_shared<std::atomic<std::uint64_t>>(0);
  std::optional<screen_capture::CaptureWorker> capture;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint64_t generation = 0;
};

// What a share needs of the machine and the shell.
struct ShareEnvironment {
  std::shared_ptr<screen_capture::Platform> platform;
  std::function<std::shared_ptr<h264::Adapter>()> encoder;
  // Tells every page that the share's page fell silent.
  std::function<void()> page_ended;
  // Room options the tests shorten; the share's own limits are set over them.
  room::RoomOptions room_options;
};

struct Size {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The whole start; the share stays in the slot of `state` on success.
boost::asio::awaitable<std::expected<Size, std::string>> run_share(records::ПросьбаПоказа request,
                                                                   std::shared_ptr<ПоказНатив> state,
                                                                   std::uint64_t generation, ShareEnvironment env);

// Ends a share taken out of its slot; the capture is waited for, the room's close only 1.5 s.
boost::asio::awaitable<void> stop_share(std::shared_ptr<ShareHandle> share);

// What the page watch reads of time; the program's is the steady clock with an event-loop timer.
struct WatchClock {
  std::function<Instant()> now;
  std::function<boost::asio::awaitable<void>(std::chrono::milliseconds)> sleep;
};
WatchClock steady_watch_clock();

inline constexpr auto kWatchPeriod = std::chrono::seconds(1);
inline constexpr std::uint64_t kSilenceLimitMs = 6000;

// The page's silence, from the share's start instant and its heartbeat.
std::uint64_t silence_ms(Instant started, std::uint64_t heartbeat_ms, Instant now);

// Ends the share when its page has not asked for statistics for 6 s.
boost::asio::awaitable<void> watch_page(std::shared_ptr<ПоказНатив> state, std::shared_ptr<ShareHandle> share,
                                        std::function<void()> page_ended, WatchClock clock);

// The share's capture slot: a claim tells the former holder to stop; a release for the current
// generation stops the holder and empties the slot.
std::expected<void, std::string> claim_capture(ПоказНатив& state, std::uint64_t generation,
                                               std::shared_ptr<std::atomic<bool>> stop);
std::expected<void, std::string> release_capture(ПоказНатив& state, std::uint64_t generation);
// When `generation` is the gate's current one: its request is cancelled and the generation moves.
std::pair<bool, std::uint64_t> cancel_if_current(screen_capture::CaptureRequestGate& gate, std::uint64_t generation);

}  // namespace quorin::native_share
