#include "src/downloads/save_slot.h"

namespace quorin::downloads {

std::expected<SaveSlot, std::string> claim_save_slot(std::shared_ptr<DownloadState> state, std::uint64_t entry) {
  bool free = false;
  if (!state->busy.compare_exchange_strong(free, true)) return std::unexpected("QUOVAL_SAVE_BUSY");
  SaveSlot slot(OwnerTicket{std::move(state), entry});
  if (!slot.ticket().current()) return std::unexpected("QUOVAL_SAVE_REVOKED:entry");
  return slot;
}

}  // namespace quorin::downloads
