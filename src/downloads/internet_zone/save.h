#pragma once
// Saving one attachment: a hidden temporary file in the folder, marked as coming from the
// internet, checked, then published under the first free name. Whatever fails, the temporary
// file is gone afterwards.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "src/downloads/disk.h"
#include "src/downloads/save_slot.h"

namespace quorin::internet_zone {

// The saved file's full path, or its outcome code. Blocking.
std::expected<std::string, std::string> save_attachment(const std::filesystem::path& directory, const std::string& name,
                                                        std::span<const std::uint8_t> body,
                                                        const downloads::OwnerTicket& ticket, std::string_view zone_url,
                                                        downloads::Disk& disk = downloads::system_disk());

// Writes the body in chunks of 64 KiB, each only while the ticket is current, and flushes it.
std::expected<void, std::string> write_file(downloads::Disk& disk, int fd, std::span<const std::uint8_t> body,
                                            const downloads::OwnerTicket& ticket);

}  // namespace quorin::internet_zone
