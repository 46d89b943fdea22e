#pragma once
// The single save slot: one attachment save at a time in the whole program, each tied to the
// entry number at which it began.
#include <cstdint>
#include <expected>
#include <memory>
#include <string>

#include "src/lib/session/download_entry.h"

namespace quorin::downloads {

// The download state with the entry number a save began under.
struct OwnerTicket {
  std::shared_ptr<DownloadState> state;
  std::uint64_t entry = 0;

  // Not 0 and still the current number.
  bool current() const { return entry != 0 && entry == state->entry.load(); }
};

// Holds the busy flag until it is destroyed.
class SaveSlot {
 public:
  explicit SaveSlot(OwnerTicket ticket) : ticket_(std::move(ticket)) {}
  SaveSlot(SaveSlot&& other) noexcept : ticket_(std::move(other.ticket_)) { other.ticket_.state.reset(); }
  SaveSlot& operator=(SaveSlot&&) = delete;
  SaveSlot(const SaveSlot&) = delete;
  ~SaveSlot() {
    if (ticket_.state) ticket_.state->busy.store(false);
  }

  const OwnerTicket& ticket() const { return ticket_; }

 private:
  OwnerTicket ticket_;
};

// "QUOVAL_SAVE_BUSY" while another save holds the slot; "QUOVAL_SAVE_REVOKED:entry" (and the slot
// given back) when `entry` is 0 or no longer current.
std::expected<SaveSlot, std::string> claim_save_slot(std::shared_ptr<DownloadState> state, std::uint64_t entry);

}  // namespace quorin::downloads
