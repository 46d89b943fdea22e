/*
 * Gives real time, or virtual time that stands still while any counted participant runs. A virtual
 * wait registers its deadline and condition in one shared State; once all participants wait, time
 * jumps to the earliest deadline and every waiter is woken to check again. Threads are counted
 * through Participant, and Aside marks one as waiting while it blocks outside this clock.
 */
#include "platform/capture/clock.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <set>
#include <mutex>
#include <thread>

namespace quorin::capture::clock {

namespace {

struct State {
  std::mutex mutex;
  std::condition_variable changed;
  std::atomic<bool> virtual_on{false};
  std::atomic<std::int64_t> virtual_ns{0};
  std::int64_t wall_base_us = 0;
  Instant virtual_start;
  int participants = 0;  // taking part, running or waiting
  int waiting = 0;       // of those, waiting (or set aside)
  // A multiset, since several waiters may share a deadline and each removes just its own entry.
  std::multiset<std::int64_t> deadlines;
  std::set<const std::function<bool()>*> conditions;  // of every waiter
  thread_local static bool participant;
};
thread_local bool State::participant = false;

State& state() {
  static State s;
  return s;
}

Instant virtual_now(State& s) { return s.virtual_start + std::chrono::nanoseconds(s.virtual_ns.load()); }

// Under the lock: when everyone taking part waits, time jumps to the earliest deadline.
void maybe_advance(State& s) {
  // With two participants and one waiting, time stands. Once both wait for 10 ms and 25 ms, it
  // moves to 10 ms.
  if (s.waiting < s.participants || s.deadlines.empty()) return;
  // A waiter whose condition holds is about to run: time stands until it has.
  for (const auto* condition : s.conditions) {
    // Conditions run under the mutex and on whichever thread gets here, so they must not call
    // `poke` or wait on this clock.
    if ((*condition)()) {
      s.changed.notify_all();
      return;
    }
  }
  const std::int64_t next = *s.deadlines.begin();
  // A deadline already past never turns time back.
  if (next > s.virtual_ns.load()) s.virtual_ns.store(next);
  s.changed.notify_all();
}

}  // namespace

Instant now() {
  auto& s = state();
  if (s.virtual_on.load()) return virtual_now(s);
  return std::chrono::steady_clock::now();
}

std::uint64_t wall_us() {
  auto& s = state();
  if (s.virtual_on.load()) return static_cast<std::uint64_t>(s.wall_base_us + s.virtual_ns.load() / 1000);
  auto since = std::chrono::system_clock::now().time_since_epoch();
  auto us = std::chrono::duration_cast<std::chrono::microseconds>(since).count();
  return us < 0 ? 0 : static_cast<std::uint64_t>(us);
}

bool wait_until(Instant deadline, const std::function<bool()>& ready) {
  auto& s = state();
  std::unique_lock lock(s.mutex);
  if (!s.virtual_on.load()) {
    return s.changed.wait_until(lock, deadline, ready);
  }
  const std::int64_t due = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - s.virtual_start).count();
  auto entry = s.deadlines.insert(due);
  s.conditions.insert(&ready);
  const bool counted = State::participant;
  if (counted) ++s.waiting;
  bool is_ready = false;
  while (true) {
    if (ready()) {
      is_ready = true;
      break;
    }
    if (s.virtual_ns.load() >= due) break;
    // A thread that is not counted cannot move time while participants exist; with none, any
    // waiter can.
    if (counted || s.participants == 0) maybe_advance(s);
    // Time may have just reached this deadline, and the notification went out before this thread
    // slept. Going round again checks `ready` once more before giving up.
    if (s.virtual_ns.load() >= due) continue;
    // A real-time bound keeps a wait from hanging on a thread that never returns to the clock.
    s.changed.wait_for(lock, std::chrono::milliseconds(50));
  }
  s.deadlines.erase(entry);
  s.conditions.erase(&ready);
  // Done under the lock, so time cannot jump between this wait's end and the thread's further
  // work.
  if (counted) --s.waiting;
  return is_ready;
}

void sleep_until(Instant deadline) {
  if (!is_virtual()) {
    std::this_thread::sleep_until(deadline);
    return;
  }
  wait_until(deadline, [] { return false; });
}

void sleep_for(Duration d) { sleep_until(now() + d); }

// Passing through the mutex first means that a waiter which has just found its condition false is
// already asleep when the notification comes, so it is not missed.
void poke() {
  auto& s = state();
  { std::lock_guard lock(s.mutex); }
  s.changed.notify_all();
}

// Counts from construction, before any thread calls `enter`, so time cannot run ahead while that
// thread is starting.
Participant::Participant() {
  auto& s = state();
  if (!s.virtual_on.load()) return;
  std::lock_guard lock(s.mutex);
  ++s.participants;
  active_ = true;
}

// The source is made inactive, so the count goes down only once.
Participant::Participant(Participant&& other) noexcept : active_(other.active_), entered_(other.entered_) {
  other.active_ = false;
  other.entered_ = false;
}

void Participant::enter() {
  if (!active_) return;
  State::participant = true;
  entered_ = true;
}

Participant::~Participant() {
  if (!active_) return;
  auto& s = state();
  std::lock_guard lock(s.mutex);
  --s.participants;
  // Only the thread that entered stops taking part (the object may end elsewhere).
  if (entered_) State::participant = false;
  // The one leaving may have been the last still running, so the others' wait can now advance.
  maybe_advance(s);
}

Aside::Aside() {
  auto& s = state();
  if (!State::participant) return;
  std::lock_guard lock(s.mutex);
  ++s.waiting;
  maybe_advance(s);
}

Aside::~Aside() {
  auto& s = state();
  if (!State::participant) return;
  std::lock_guard lock(s.mutex);
  --s.waiting;
}

void use_virtual() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.virtual_start = std::chrono::steady_clock::now();
  s.virtual_ns.store(0);
  auto since = std::chrono::system_clock::now().time_since_epoch();
  s.wall_base_us = std::chrono::duration_cast<std::chrono::microseconds>(since).count();
  // Set last, because `now` and `wall_us` read the flag without the mutex and then rely on the
  // bases above.
  s.virtual_on.store(true);
}

void use_real() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.virtual_on.store(false);
  s.changed.notify_all();
}

bool is_virtual() { return state().virtual_on.load(); }

}  // namespace quorin::capture::clock
