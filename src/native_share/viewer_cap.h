#pragma once
// Viewers' ceilings: each viewer's page sends what its link carries as a "shareRx" data message;
// the lowest recent one caps the share's bitrate. Any participant may send one, so anyone can hold
// the share at the 800 kbit/s floor: the floor is what keeps that bearable.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include <boost/asio/any_io_executor.hpp>

#include "room/event_stream.h"
#include "room/room_events.h"

namespace quorin::share_viewer_cap {

using Instant = std::chrono::steady_clock::time_point;

inline constexpr std::uint32_t kCeilingFloor = 800'000;
inline constexpr auto kEntryLifetime = std::chrono::seconds(15);
inline constexpr auto kTick = std::chrono::seconds(2);
inline constexpr std::size_t kTableLimit = 64;
inline constexpr char kTopic[] = "shareRx";

struct Entry {
  std::uint32_t ceiling = 0;  // bit/s
  Instant at;
};
using CeilingTable = std::unordered_map<std::string, Entry>;

void note_ceiling(CeilingTable& table, const std::string& sender, std::string_view payload, Instant now);

// Drops the entries aged 15 s or more, stores the lowest ceiling left (0 for none) and logs the
// ceiling's coming and going.
void recompute(CeilingTable& table, std::atomic<std::uint32_t>& ceiling, Instant now);

// Applies one room event to the table.
void apply(CeilingTable& table, const std::string& parent, const room::RoomEvent& event, Instant now);

// Spawns the watch, which runs until the room's event stream ends; `keep` holds the stream's owner.
void watch_viewer_cap(boost::asio::any_io_executor executor, std::string parent,
                      room::EventStream<room::RoomEvent>& events, std::shared_ptr<void> keep,
                      std::shared_ptr<std::atomic<std::uint32_t>> ceiling);

}  // namespace quorin::share_viewer_cap
