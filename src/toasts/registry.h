#pragma once
// The toasts this process has shown and still tracks, shared by the toast worker and the service's
// signal handlers behind one lock. At most 64 are tracked by tag; beyond those the service ids of
// every notice still on screen are kept, since the service keeps no history by tag and a
// withdrawal must still find an evicted toast.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "records/page_events.h"

namespace quorin::toasts {

inline constexpr std::size_t registry_limit = 64;
// The notices whose ids are kept; servers that keep expired notices never say when they go.
inline constexpr std::size_t notice_limit = 1024;

// The service's close reasons.
enum class CloseReason : std::uint32_t { expired = 1, dismissed = 2, closed_by_call = 3, undefined = 4 };

struct Entry {
  std::uint64_t generation = 0;
  std::uint32_t id = 0;  // the service's
};

// What the handlers of one shown notice hold.
struct Handlers {
  std::string tag;
  std::uint64_t generation = 0;
  std::string launch;
};

struct Registry {
  std::mutex mutex;
  std::map<std::string, Entry> entries;        // by computed tag, at most `registry_limit`
  std::map<std::string, std::uint32_t> ids;    // computed tag → service id, every notice still shown
  std::map<std::uint32_t, Handlers> handlers;  // by service id
  std::atomic<std::uint64_t> counter{0};
};

// The tag of the entry with the smallest generation (the first met on a tie); none when empty.
std::optional<std::string> oldest_entry(const std::map<std::string, Entry>& entries);

// Under the lock: records a shown notice, replacing what its tag held, and evicts the oldest
// entries beyond the limit (the service keeps showing them), and the oldest ids beyond theirs.
void record_shown(Registry& registry, const std::string& tag, std::uint32_t id, std::uint64_t generation,
                  std::string launch);

// A chosen action: for the default action of a notice this process showed, its entry leaves the
// registry (when still of its generation) and the click read back from its launch argument is
// given; anything else gives nothing.
struct Activation {
  std::optional<records::ToastClick> click;
};
std::optional<Activation> activated(Registry& registry, std::uint32_t id, const std::string& action);

// A closed notice: dismissed by the user or closed by a call, its entry leaves the registry (when
// still of its generation); an expired one stays tracked; other reasons change nothing.
void dismissed(Registry& registry, std::uint32_t id, std::uint32_t reason);

}  // namespace quorin::toasts
