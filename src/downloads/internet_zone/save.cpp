#include "src/downloads/internet_zone/save.h"

#include <cerrno>
#include <mutex>
#include <optional>
#include <random>

#include "src/downloads/file_name.h"
#include "src/downloads/internet_zone/zone_text.h"
#include "src/downloads/internet_zone/zone_url.h"
#include "base/log.h"
#include "base/utf8.h"

namespace quorin::internet_zone {

namespace {

using Result = std::expected<std::string, std::string>;

constexpr std::size_t chunk_size = 65'536;
constexpr int temporary_attempts = 65'536;

void warn(std::string_view line) { log::to("app_lib::downloads::internet_zone")->warn("{}", line); }

std::string temporary_name(const std::string& name) {
  static constexpr std::string_view letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, letters.size() - 1);
  std::string part;
  for (int i = 0; i < 6; ++i) part.push_back(letters[pick(random)]);
  return ".quorin-" + part + "-" + name;
}

// The open folder and the temporary file in it; the temporary file goes unless it was published.
class Temporary {
 public:
  Temporary(downloads::Disk& disk, int folder) : disk_(disk), folder_(folder) {}
  Temporary(const Temporary&) = delete;
  Temporary& operator=(const Temporary&) = delete;
  ~Temporary() {
    close_file();
    if (!name_.empty() && !published_) disk_.remove(folder_, name_);
    (void)disk_.close(folder_);
  }

  bool create(const std::string& name) {
    for (int attempt = 0; attempt < temporary_attempts; ++attempt) {
      std::string candidate = temporary_name(name);
      auto fd = disk_.create_new(folder_, candidate);
      if (fd) {
        fd_ = *fd;
        name_ = std::move(candidate);
        return true;
      }
      if (fd.error() != EEXIST) return false;
    }
    return false;
  }
  bool reopen() {
    auto fd = disk_.reopen(folder_, name_);
    if (!fd) return false;
    fd_ = *fd;
    return true;
  }
  bool close_file() {
    if (fd_ < 0) return true;
    bool closed = disk_.close(fd_).has_value();
    fd_ = -1;
    return closed;
  }

  int fd() const { return fd_; }
  int folder() const { return folder_; }
  const std::string& name() const { return name_; }
  void published() { published_ = true; }

 private:
  downloads::Disk& disk_;
  int folder_;
  int fd_ = -1;
  std::string name_;
  bool published_ = false;
};

// The mark on the temporary file: written, left out where the file system keeps no marks, or
// a refusal.
std::expected<bool, std::string> write_mark(downloads::Disk& disk, int fd, std::string_view zone_url) {
  const std::string origin = zone_url == unknown_source ? std::string() : std::string(zone_url);
  auto written = disk.write_mark(fd, zone_text(zone_url), origin);
  if (written) return true;
  if (written.error().unsupported) {
    warn("download: destination does not support the internet zone stream");
    return false;
  }
  warn("download: could not write the internet zone stream");
  return std::unexpected("QUOVAL_SAVE_REFUSED:attachment-zone");
}

// This system has no attachment scanner to ask; the save goes on as where one is not installed.
// Its absence never changes while the process runs, so it is said once, not on every save.
void check_attachment_policy() {
  static std::once_flag said;
  std::call_once(said, [] { warn("download: Windows Attachment Services unavailable"); });
}

bool write_zone_identifier(downloads::Disk& disk, int fd, std::string_view zone_url) {
  auto current = disk.read_mark(fd, zone_text_limit + 1);
  if (!current) return false;
  auto wanted = confirm_zone_text(*current, zone_url);
  if (!wanted) return false;
  if (!*wanted) return true;
  const std::string origin = zone_url == unknown_source ? std::string() : std::string(zone_url);
  return disk.write_mark(fd, **wanted, origin).has_value();
}

}  // namespace

std::expected<void, std::string> write_file(downloads::Disk& disk, int fd, std::span<const std::uint8_t> body,
                                            const downloads::OwnerTicket& ticket) {
  if (!disk.regular_file(fd)) return std::unexpected("QUOVAL_SAVE_OUTCOME_UNKNOWN:file-kind");
  for (std::size_t at = 0; at < body.size();) {
    if (!ticket.current()) return std::unexpected("QUOVAL_SAVE_OUTCOME_UNKNOWN:owner-changed");
    const std::size_t end = std::min(body.size(), at + chunk_size);
    while (at < end) {
      auto written = disk.write(fd, body.data() + at, end - at);
      if (!written && written.error() == EINTR) continue;
      if (!written || *written == 0) return std::unexpected("QUOVAL_SAVE_OUTCOME_UNKNOWN:write");
      at += *written;
    }
  }
  if (!ticket.current()) return std::unexpected("QUOVAL_SAVE_OUTCOME_UNKNOWN:owner-changed");
  if (!disk.sync(fd)) return std::unexpected("QUOVAL_SAVE_OUTCOME_UNKNOWN:sync");
  return {};
}

Result save_attachment(const std::filesystem::path& directory, const std::string& name,
                       std::span<const std::uint8_t> body, const downloads::OwnerTicket& ticket,
                       std::string_view zone_url, downloads::Disk& disk) {
  if (!ticket.current()) return std::unexpected("QUOVAL_SAVE_REVOKED:before-file");
  auto folder = disk.open_folder(directory);
  if (!folder) return std::unexpected("QUOVAL_SAVE_REFUSED:directory");
  Temporary file(disk, *folder);
  if (!file.create(name)) return std::unexpected("QUOVAL_SAVE_OUTCOME_UNKNOWN:open");

  auto marked = write_mark(disk, file.fd(), zone_url);
  if (!marked) return std::unexpected(marked.error());
  auto identity = disk.regular_file(file.fd());
  if (!identity) return std::unexpected("QUOVAL_SAVE_OUTCOME_UNKNOWN:file-kind");
  if (auto written = write_file(disk, file.fd(), body, ticket); !written) return std::unexpected(written.error());
  if (!file.close_file()) return std::unexpected("QUOVAL_SAVE_OUTCOME_UNKNOWN:write");
  if (!ticket.current()) return std::unexpected("QUOVAL_SAVE_OUTCOME_UNKNOWN:owner-changed");

  check_attachment_policy();
  // The file the policy saw must still be the one written, and a plain file.
  if (!file.reopen() || disk.regular_file(file.fd()) != identity)
    return std::unexpected("QUOVAL_SAVE_REFUSED:attachment-policy");
  if (*marked && !write_zone_identifier(disk, file.fd(), zone_url)) {
    warn("download: could not confirm the internet zone stream");
    return std::unexpected("QUOVAL_SAVE_REFUSED:attachment-zone");
  }

  for (int n = 1; n <= downloads::candidate_count; ++n) {
    if (!ticket.current()) return std::unexpected("QUOVAL_SAVE_OUTCOME_UNKNOWN:owner-changed");
    const std::string candidate = downloads::candidate_name(name, n);
    auto renamed = disk.rename_no_replace(file.folder(), file.name(), candidate);
    if (renamed) {
      file.published();
      return utf8::lossy(downloads::candidate_path(directory, name, n).string());
    }
    if (renamed.error() != EEXIST) return std::unexpected("QUOVAL_SAVE_OUTCOME_UNKNOWN:publish");
  }
  return std::unexpected("QUOVAL_SAVE_REFUSED:names-exhausted");
}

}  // namespace quorin::internet_zone
