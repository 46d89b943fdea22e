#pragma once
// The session token and the account vault at rest: two encrypted files in the application data
// folder, their readers with the fallbacks for older files, the direct token writer and the batch
// writer that replaces several files as one.
//
// The batch writer keeps a journal ("batch.journal") beside the files: "prepare" before the first
// target is moved aside, "commit" once every new file is in place under its temporary name. A
// process that dies mid-batch leaves the journal behind, and the next read or write of the folder
// finishes the batch (commit) or undoes it (prepare), so a reader sees the old set or the new set,
// never a mix of the two and never a set with a file missing. All session-file work of the process
// is serialised by one lock.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "src/lib/session/download_entry.h"

namespace quorin::session {

using Bytes = std::vector<std::uint8_t>;

inline constexpr const char* token_file = "session.token";
inline constexpr const char* vault_file = "accounts.vault";
inline constexpr const char* journal_file = "batch.journal";

// The application data folder: the per-user data folder joined with the application identifier;
// created when missing (a failure to create it is ignored). Fails only when the per-user data
// folder cannot be determined.
std::expected<std::filesystem::path, std::string> data_folder();

// The data folder joined with the file name.
std::expected<std::filesystem::path, std::string> token_path();
std::expected<std::filesystem::path, std::string> vault_path();

// A token is well formed when it has 16 to 4096 bytes, each in 0x21..0x7E.
bool is_well_formed_token(std::string_view token);

// The stored text, trimmed of white space; the empty text when absent or unreadable. A file of the
// secure store that does not open (another key, damaged, truncated) reads as absent and is logged
// without its content. A token found in plain text is returned and stored encrypted at once.
std::string read_token(downloads::DownloadState* downloads);
std::string read_vault();

// Replaces "session.token" directly (empty bytes remove it). Moves the download entry number on
// first, whatever follows; a failed encryption keeps the earlier file.
void write_token(downloads::DownloadState* downloads, std::span<const std::uint8_t> bytes);

struct Entry {
  std::filesystem::path path;
  std::optional<Bytes> bytes;  // none: remove the file
};
using Batch = std::vector<Entry>;

// Encrypts every entry with bytes; none when any encryption fails (logged once).
std::optional<Batch> protect_batch(const Batch& batch);

// Called before each change the batch writer makes on disk, numbered from 0 (for tests that stop
// the writer part-way).
using StepHook = std::function<void(int step)>;

// Writes the whole batch or nothing; true when every entry was committed. The files of one batch
// share one folder.
bool write_file_atomic(const Batch& batch, const StepHook& before_step = {});

// The "tmp" or "bak" sibling: the last extension replaced ("session.token" -> "session.tmp").
std::filesystem::path sibling(const std::filesystem::path& path, std::string_view extension);

}  // namespace quorin::session
