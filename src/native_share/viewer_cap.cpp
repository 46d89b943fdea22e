#include "src/native_share/viewer_cap.h"

#include <algorithm>
#include <optional>
#include <variant>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "base/log.h"

namespace quorin::share_viewer_cap {

namespace {

void drop_old(CeilingTable& table, Instant now) {
  std::erase_if(table, [&](const auto& item) { return now - item.second.at >= kEntryLifetime; });
}

}  // namespace

void note_ceiling(CeilingTable& table, const std::string& sender, std::string_view payload, Instant now) {
  if (payload.empty() || payload.size() > 6) return;
  if (!std::all_of(payload.begin(), payload.end(), [](char c) { return c >= '0' && c <= '9'; })) return;
  std::uint32_t kbit = 0;
  for (char c : payload) kbit = kbit * 10 + static_cast<std::uint32_t>(c - '0');
  const std::uint32_t value = kbit * 1000;
  if (value == 0) {
    table.erase(sender);
    return;
  }
  if (!table.contains(sender) && table.size() >= kTableLimit) {
    drop_old(table, now);
    if (table.size() >= kTableLimit) return;
  }
  table[sender] = {std::max(value, kCeilingFloor), now};
}

void recompute(CeilingTable& table, std::atomic<std::uint32_t>& ceiling, Instant now) {
  drop_old(table, now);
  auto logger = log::to("app_lib::share_viewer_cap");
  if (table.empty()) {
    if (ceiling.exchange(0) != 0) logger->warn("[показ·натив] потолок зрителя снят");
    return;
  }
  std::uint32_t lowest = table.begin()->second.ceiling;
  for (const auto& [_, entry] : table) lowest = std::min(lowest, entry.ceiling);
  if (ceiling.exchange(lowest) == 0) {
    logger->warn("[показ·натив] канал зрителя держит {} кбит/с — показ идёт под этим потолком", lowest / 1000);
  }
}

void apply(CeilingTable& table, const std::string& parent, const room::RoomEvent& event, Instant now) {
  if (const auto* data = std::get_if<room::DataReceived>(&event)) {
    if (data->identity.empty() || data->topic != kTopic || data->identity == parent) return;
    note_ceiling(table, data->identity, data->payload, now);
  } else if (const auto* left = std::get_if<room::ParticipantDisconnected>(&event)) {
    table.erase(left->participant.identity);
  }
}

namespace {

struct Watch {
  explicit Watch(boost::asio::strand<boost::asio::any_io_executor> s) : strand(s), tick(s) {}
  boost::asio::strand<boost::asio::any_io_executor> strand;
  boost::asio::steady_timer tick;
  CeilingTable table;
  bool ended = false;
};

// The reader and the ticker share the table on one strand, so neither waits on the other's
// operation and no event is lost to a tick.
boost::asio::awaitable<void> read_events(std::shared_ptr<Watch> watch, std::string parent,
                                         room::EventStream<room::RoomEvent>& events, std::shared_ptr<void> keep,
                                         std::shared_ptr<std::atomic<std::uint32_t>> ceiling) {
  while (auto event = co_await events.next()) {
    const auto now = std::chrono::steady_clock::now();
    apply(watch->table, parent, *event, now);
    recompute(watch->table, *ceiling, now);
  }
  watch->ended = true;
  watch->table.clear();
  keep.reset();
  watch->tick.cancel();
}

boost::asio::awaitable<void> tick(std::shared_ptr<Watch> watch, std::shared_ptr<std::atomic<std::uint32_t>> ceiling) {
  auto next = std::chrono::steady_clock::now();
  while (!watch->ended) {
    recompute(watch->table, *ceiling, std::chrono::steady_clock::now());
    // A missed tick is skipped, not caught up.
    const auto now = std::chrono::steady_clock::now();
    while (next <= now) next += kTick;
    watch->tick.expires_at(next);
    boost::system::error_code ignored;
    co_await watch->tick.async_wait(boost::asio::redirect_error(boost::asio::use_awaitable, ignored));
  }
}

}  // namespace

void watch_viewer_cap(boost::asio::any_io_executor executor, std::string parent,
                      room::EventStream<room::RoomEvent>& events, std::shared_ptr<void> keep,
                      std::shared_ptr<std::atomic<std::uint32_t>> ceiling) {
  auto watch = std::make_shared<Watch>(boost::asio::make_strand(executor));
  boost::asio::co_spawn(watch->strand, tick(watch, ceiling), boost::asio::detached);
  boost::asio::co_spawn(watch->strand, read_events(watch, std::move(parent), events, std::move(keep), ceiling),
                        boost::asio::detached);
}

}  // namespace quorin::share_viewer_cap
