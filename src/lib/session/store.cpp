#include "src/lib/session/store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>

#include "config/shell_config.h"
#include "base/app_paths.h"
#include "base/file_writer.h"
#include "base/log.h"
#include "base/utf8.h"
#include "src/lib/session/vault.h"

namespace quorin::session {

namespace {

constexpr const char* prepare_word = "prepare";
constexpr const char* commit_word = "commit";

std::mutex& files_mutex() {
  static std::mutex mutex;
  return mutex;
}

const std::string& identifier() {
  static const std::string value = [] {
    auto config = config::shell_config();
    return config ? config->identifier : std::string();
  }();
  return value;
}

std::expected<std::filesystem::path, std::string> data_file(const char* name) {
  auto folder = data_folder();
  if (!folder) return folder;
  return *folder / name;
}

void log_encryption_refused() { log::to("app_lib")->warn("[сеанс] DPAPI не зашифровал данные, запись отменена"); }

bool present(const std::filesystem::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

void remove_quietly(const std::filesystem::path& path) { ::unlink(path.c_str()); }

bool rename_over(const std::filesystem::path& from, const std::filesystem::path& to) {
  return ::rename(from.c_str(), to.c_str()) == 0;
}

void sync_folder(const std::filesystem::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Created or truncated, owner only, flushed to disk before it counts as written.
bool write_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool ok = file_writer::write_synced(fd, bytes);
  return ::close(fd) == 0 && ok;
}

std::optional<Bytes> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

// Valid UTF-8 with Unicode white space cut from both ends; the empty text for invalid UTF-8.
std::string trimmed_text(std::span<const std::uint8_t> bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!utf8::is_valid(text)) return {};
  return std::string(utf8::trim_white_space(text));
}

// --- the batch journal ---------------------------------------------------------------------------

struct JournalEntry {
  std::filesystem::path path;
  bool has_bytes = false;
  bool had_target = false;
};

struct Journal {
  bool committed = false;
  std::vector<JournalEntry> entries;
};

bool write_journal(const std::filesystem::path& folder, const Journal& journal) {
  std::ostringstream text;
  text << (journal.committed ? commit_word : prepare_word) << '\n';
  for (const auto& entry : journal.entries) {
    text << (entry.has_bytes ? 'b' : 'r') << (entry.had_target ? '1' : '0') << ' ' << entry.path.string() << '\n';
  }
  std::string body = text.str();
  auto final_path = folder / journal_file;
  auto temp = sibling(final_path, "tmp");
  if (!write_file(temp, {reinterpret_cast<const std::uint8_t*>(body.data()), body.size()})) {
    remove_quietly(temp);
    return false;
  }
  if (!rename_over(temp, final_path)) {
    remove_quietly(temp);
    return false;
  }
  sync_folder(folder);
  return true;
}

std::optional<Journal> read_journal(const std::filesystem::path& folder) {
  std::ifstream in(folder / journal_file);
  if (!in) return std::nullopt;
  Journal journal;
  std::string line;
  std::getline(in, line);
  journal.committed = line == commit_word;
  while (std::getline(in, line)) {
    if (line.size() < 4 || line[2] != ' ') continue;
    journal.entries.push_back({line.substr(3), line[0] == 'b', line[1] == '1'});
  }
  return journal;
}

void remove_journal(const std::filesystem::path& folder) {
  remove_quietly(folder / journal_file);
  sync_folder(folder);
}

// Puts back what a batch moved aside and drops what it brought; then the journal goes.
bool roll_back(const std::filesystem::path& folder, const std::vector<JournalEntry>& entries) {
  bool ok = true;
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    auto backup = sibling(it->path, "bak");
    if (it->had_target) {
      if (present(backup) && !rename_over(backup, it->path)) ok = false;
    } else {
      remove_quietly(it->path);
    }
  }
  for (const auto& entry : entries) remove_quietly(sibling(entry.path, "tmp"));
  sync_folder(folder);
  if (ok) remove_journal(folder);
  return ok;
}

// Every new file was complete under its temporary name: finish moving them in.
bool roll_forward(const std::filesystem::path& folder, const std::vector<JournalEntry>& entries) {
  for (const auto& entry : entries) {
    auto temp = sibling(entry.path, "tmp");
    if (!entry.has_bytes) {
      remove_quietly(entry.path);
    } else if (present(temp) && !rename_over(temp, entry.path)) {
      return false;
    }
  }
  bool ok = true;
  for (const auto& entry : entries) {
    auto backup = sibling(entry.path, "bak");
    remove_quietly(backup);
    if (present(backup)) ok = false;
  }
  sync_folder(folder);
  if (ok) remove_journal(folder);
  return ok;
}

// Ends a batch that an earlier process left half-way; true when the folder holds no open batch.
bool recover(const std::filesystem::path& folder) {
  auto journal = read_journal(folder);
  if (!journal) {
    remove_quietly(sibling(folder / journal_file, "tmp"));
    return true;
  }
  return journal->committed ? roll_forward(folder, journal->entries) : roll_back(folder, journal->entries);
}

// --- readers and the direct writer ------------------------------------------------------------------

void write_token_locked(downloads::DownloadState* downloads, std::span<const std::uint8_t> bytes) {
  if (downloads) downloads::advance_entry(*downloads);
  auto path = token_path();
  if (!path) return;
  recover(path->parent_path());
  if (bytes.empty()) {
    remove_quietly(*path);
    return;
  }
  auto blob = session_vault::protect(bytes);
  if (!blob) return log_encryption_refused();
  // Through a temporary sibling, so that a crash mid-write cannot leave a torn token behind.
  auto temp = sibling(*path, "tmp");
  if (!write_file(temp, *blob) || !rename_over(temp, *path)) {
    remove_quietly(temp);
    return;
  }
  sync_folder(path->parent_path());
}

struct ReadOutcome {
  std::string text;
  bool was_plain = false;
};

ReadOutcome read_text(const std::filesystem::path& path) {
  recover(path.parent_path());
  auto bytes = read_file(path);
  if (!bytes) return {};
  if (auto plain = session_vault::unprotect(*bytes, true)) return {trimmed_text(*plain), false};
  if (auto plain = session_vault::unprotect(*bytes, false)) return {trimmed_text(*plain), false};
  if (session_vault::looks_protected(*bytes)) {
    log::to("app_lib")->warn("[сеанс] файл {} не открылся, читается как пустой", path.filename().string());
    return {};
  }
  return {trimmed_text(*bytes), true};
}

}  // namespace

std::filesystem::path sibling(const std::filesystem::path& path, std::string_view extension) {
  auto renamed = path;
  renamed.replace_extension(extension);
  return renamed;
}

std::expected<std::filesystem::path, std::string> data_folder() {
  if (identifier().empty()) return std::unexpected("no application identifier");
  auto folder = app_paths::data_dir(identifier());
  if (!folder) return folder;
  std::error_code ignored;
  std::filesystem::create_directories(*folder, ignored);
  return folder;
}

std::expected<std::filesystem::path, std::string> token_path() { return data_file(token_file); }
std::expected<std::filesystem::path, std::string> vault_path() { return data_file(vault_file); }

bool is_well_formed_token(std::string_view token) {
  if (token.size() < 16 || token.size() > 4096) return false;
  for (char c : token) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x21 || byte > 0x7E) return false;
  }
  return true;
}

std::string read_token(downloads::DownloadState* downloads) {
  std::lock_guard lock(files_mutex());
  auto path = token_path();
  if (!path) return {};
  auto outcome = read_text(*path);
  if (outcome.was_plain && is_well_formed_token(outcome.text)) {
    write_token_locked(downloads, {reinterpret_cast<const std::uint8_t*>(outcome.text.data()), outcome.text.size()});
  }
  return outcome.text;
}

std::string read_vault() {
  std::lock_guard lock(files_mutex());
  auto path = vault_path();
  if (!path) return {};
  return read_text(*path).text;
}

void write_token(downloads::DownloadState* downloads, std::span<const std::uint8_t> bytes) {
  std::lock_guard lock(files_mutex());
  write_token_locked(downloads, bytes);
}

std::optional<Batch> protect_batch(const Batch& batch) {
  Batch out;
  for (const auto& entry : batch) {
    if (!entry.bytes) {
      out.push_back(entry);
      continue;
    }
    auto blob = session_vault::protect(*entry.bytes);
    if (!blob) {
      log_encryption_refused();
      return std::nullopt;
    }
    out.push_back({entry.path, std::move(*blob)});
  }
  return out;
}

bool write_file_atomic(const Batch& batch, const StepHook& before_step) {
  if (batch.empty()) return true;
  std::lock_guard lock(files_mutex());
  const auto folder = batch.front().path.parent_path();
  if (!recover(folder)) return false;
  auto sealed = protect_batch(batch);
  if (!sealed) return false;

  int step = 0;
  auto next_step = [&] {
    if (before_step) before_step(step);
    ++step;
  };

  Journal journal;
  for (const auto& entry : *sealed) {
    journal.entries.push_back({entry.path, entry.bytes.has_value(), present(entry.path)});
  }
  // A backup left from long ago must not be taken for this batch's.
  for (const auto& entry : journal.entries) {
    if (!entry.had_target) continue;
    next_step();
    remove_quietly(sibling(entry.path, "bak"));
    if (present(sibling(entry.path, "bak"))) return false;
  }
  next_step();
  if (!write_journal(folder, journal)) return false;

  // Every new file complete under its temporary name; no target touched yet.
  for (const auto& entry : *sealed) {
    if (!entry.bytes) continue;
    next_step();
    if (!write_file(sibling(entry.path, "tmp"), *entry.bytes)) {
      roll_back(folder, journal.entries);
      return false;
    }
  }

  for (const auto& entry : journal.entries) {
    if (!entry.had_target) continue;
    next_step();
    if (!rename_over(entry.path, sibling(entry.path, "bak"))) {
      roll_back(folder, journal.entries);
      return false;
    }
  }
  journal.committed = true;
  next_step();
  if (!write_journal(folder, journal)) {
    roll_back(folder, journal.entries);
    return false;
  }

  for (const auto& entry : journal.entries) {
    if (!entry.has_bytes) continue;
    next_step();
    if (!rename_over(sibling(entry.path, "tmp"), entry.path)) {
      // Undo: the journal says "prepare" again first, so a crash during the undo also ends undone.
      journal.committed = false;
      write_journal(folder, journal);
      roll_back(folder, journal.entries);
      return false;
    }
  }
  sync_folder(folder);

  for (const auto& entry : journal.entries) {
    if (!entry.had_target) continue;
    next_step();
    remove_quietly(sibling(entry.path, "bak"));
  }
  next_step();
  remove_journal(folder);
  return true;
}

}  // namespace quorin::session
