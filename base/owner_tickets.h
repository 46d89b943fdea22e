#pragma once
// A process-wide thing one holder at a time owns through a ticket (1, 2, ...): a newer claim takes
// it over, so that a late call with an older ticket never touches the newer holder's. Every action
// runs under the lock, so that what the owner does and a take-over never interleave.
#include <cstdint>
#include <limits>
#include <mutex>
#include <optional>

namespace quorin {

class OwnerTickets {
 public:
  // The new owner's ticket after `take`; none once the tickets are used up.
  template <class Take>
  std::optional<std::uint64_t> claim(Take take) {
    std::lock_guard guard(lock_);
    if (last_ == std::numeric_limits<std::uint64_t>::max()) return std::nullopt;
    take();
    owner_ = ++last_;
    return owner_;
  }
  // Runs `act` while `ticket` owns; whether it did. Ticket 0 never owns.
  template <class Act>
  bool if_owner(std::uint64_t ticket, Act act) {
    std::lock_guard guard(lock_);
    if (ticket == 0 || owner_ != ticket) return false;
    act();
    return true;
  }
  // Runs `act` and ends the ownership while `ticket` owns; whether it did.
  template <class Act>
  bool release(std::uint64_t ticket, Act act) {
    return if_owner(ticket, [&] {
      act();
      owner_ = 0;
    });
  }
  // Runs `act` while anyone owns.
  template <class Act>
  void if_owned(Act act) {
    std::lock_guard guard(lock_);
    if (owner_ != 0) act();
  }
  // The owner's ticket, 0 when none.
  std::uint64_t owner() {
    std::lock_guard guard(lock_);
    return owner_;
  }
  // As if `last` tickets had been handed out, and no owner.
  void reset(std::uint64_t last) {
    std::lock_guard guard(lock_);
    last_ = last;
    owner_ = 0;
  }

 private:
  std::mutex lock_;
  std::uint64_t last_ = 0;
  std::uint64_t owner_ = 0;
};

}  // namespace quorin
