/*
 * Installs versions side by side in one folder and picks the one to start. An archive is unpacked
 * under a temporary name, its program is run to confirm the version, and only then is the tree
 * renamed into place and the "current" link switched. At start the link's target is tried first,
 * then the other installed versions from newest to oldest, and one that does not answer properly
 * goes on the bad list. The state lives on disk in the version folders, the link and the list, so
 * later runs see it.
 */
#include "platform/shell/updater/versions.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <vector>

#include "base/file_writer.h"
#include "base/log.h"
#include "platform/shell/updater/tar.h"
#include "platform/shell/updater/version_query.h"

namespace quorin::updater {

namespace fs = std::filesystem;

namespace {

// Both names share the folder with the version trees; neither parses as a version, so installed()
// passes over them.
constexpr std::string_view kCurrent = "current";
constexpr std::string_view kBadList = "bad";

void warn(const std::string& line) { log::to("app_lib::managed_update")->warn("[обновление] {}", line); }

std::string failed(const std::string& what, int error) { return what + ": " + std::strerror(error); }

// The leading dot keeps such a name from parsing as a version, so a leftover like ".1.4.0.part.71"
// is never listed or started.
std::string fresh(std::string_view stem) {
  std::random_device random;
  return "." + std::string(stem) + "." + std::to_string(random());
}

// A rename survives a power loss only once its folder is synced too. This is best effort: a folder
// that cannot be opened is skipped.
void sync_folder(const fs::path& folder) {
  if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

// Creates one file with the entry's permissions narrowed: mode 0777 becomes 0755, and 0444 becomes
// 0644. They are set on the open file because the mode given to open is cut by the umask.
std::expected<void, std::string> write_file(const fs::path& path, const TarEntry& entry, const WriteFile& write) {
  // O_EXCL makes a second entry with the same path fail instead of overwriting the first, and a
  // link already standing there is not followed.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return std::unexpected(failed(path.string(), errno));
  // Never writable by others, always by the owner, so that an old version can be removed.
  ::fchmod(fd, (entry.mode & 0755) | 0600);
  const bool written = write ? write(fd, entry.data) : file_writer::write_synced(fd, entry.data);
  // Saved at once, since the close below may overwrite errno.
  const int error = errno;
  // The close runs whether or not the write worked, so the descriptor does not leak. A failed
  // write reports its saved error, otherwise the error is the one from close.
  if (::close(fd) != 0 || !written) return std::unexpected(failed("writing " + path.string(), written ? errno : error));
  return {};
}

// Creates the entries in archive order and stops at the first failure, leaving a partial tree for
// the caller to remove.
std::expected<void, std::string> unpack(const fs::path& root, const std::vector<TarEntry>& entries,
                                        const WriteFile& write) {
  for (const auto& entry : entries) {
    const fs::path path = root / entry.path;
    std::error_code made;
    // An archive may name a file without listing its folders first.
    fs::create_directories(path.parent_path(), made);
    if (made) return std::unexpected(path.parent_path().string() + ": " + made.message());
    switch (entry.kind) {
      case TarEntry::Kind::folder:
        // The folder may already exist because an earlier entry lay inside it. symlink_status does
        // not follow links, so a link to a folder in this place is still an error.
        if (::mkdir(path.c_str(), 0755) != 0 && !(errno == EEXIST && fs::is_directory(fs::symlink_status(path))))
          return std::unexpected(failed(path.string(), errno));
        break;
      case TarEntry::Kind::link:
        if (::symlink(entry.link_target.c_str(), path.c_str()) != 0)
          return std::unexpected(failed(path.string(), errno));
        break;
      case TarEntry::Kind::file:
        if (auto written = write_file(path, entry, write); !written) return written;
        break;
    }
  }
  return {};
}

// Accepts only a link whose target is a bare version name: "1.4.0" passes, "other/1.4.0" does not.
// A missing link gives nullopt as well.
std::optional<std::string> current_name(const fs::path& folder) {
  std::error_code error;
  const auto target = fs::read_symlink(folder / kCurrent, error);
  if (error || target.has_parent_path() || !config::parse_semver(target.string())) return std::nullopt;
  return target.string();
}

// Newest first, by version order and not by text, so 1.10.0 comes before 1.9.0. A folder that is
// missing or cannot be read gives an empty list.
std::vector<std::string> installed(const fs::path& folder) {
  std::vector<std::pair<config::SemVer, std::string>> found;
  std::error_code error;
  for (const auto& item : fs::directory_iterator(folder, error)) {
    const auto name = item.path().filename().string();
    if (auto version = config::parse_semver(name); version && item.is_directory() && !item.is_symlink())
      found.emplace_back(*version, name);
  }
  std::ranges::sort(found, std::greater{});
  std::vector<std::string> names;
  for (auto& [version, name] : found) names.push_back(std::move(name));
  return names;
}

// Points "current" at `name` by renaming a fresh link over it, so that it is never missing.
std::expected<void, std::string> switch_current(const fs::path& folder, const std::string& name) {
  const fs::path link = folder / fresh(kCurrent);
  // The target is the bare name, relative to the folder, which is the only form current_name
  // accepts.
  if (::symlink(name.c_str(), link.c_str()) != 0) return std::unexpected(failed(link.string(), errno));
  if (::rename(link.c_str(), (folder / kCurrent).c_str()) != 0) {
    // Kept before unlink can change errno.
    const int error = errno;
    ::unlink(link.c_str());
    return std::unexpected(failed("switching " + (folder / kCurrent).string(), error));
  }
  // The new tree was renamed within this same folder, so this sync covers that rename as well as
  // the link's.
  sync_folder(folder);
  return {};
}

// Needs the program at the top of the tree as a plain file that its owner may execute (0100). It
// runs before anything is written to disk.
std::expected<void, std::string> check_tree(const std::vector<TarEntry>& entries) {
  auto program = std::ranges::find(entries, std::string(kProgramName), &TarEntry::path);
  if (program == entries.end()) return std::unexpected("the tree holds no program");
  if (program->kind != TarEntry::Kind::file || (program->mode & 0100) == 0)
    return std::unexpected("the tree's program is not an executable file");
  return {};
}

}  // namespace

std::expected<void, std::string> install_version(const VersionStore& store, const std::string& version,
                                                 std::span<const std::uint8_t> archive) {
  auto parsed = config::parse_semver(version);
  if (!parsed) return std::unexpected("version " + version + ": " + parsed.error());
  // The folder takes the version's normal spelling, and the program's answer is compared with that
  // same text.
  const std::string name = config::to_string(*parsed);
  auto entries = read_tar(archive);
  if (!entries) return std::unexpected("package: " + entries.error());
  if (auto tree = check_tree(*entries); !tree) return tree;

  std::error_code error;
  fs::create_directories(store.folder, error);
  if (error) return std::unexpected("versions folder " + store.folder.string() + ": " + error.message());
  ::chmod(store.folder.c_str(), 0700);
  // Lies in the same folder as the final name, so the later rename stays within one file system
  // and moves the tree in one step.
  const fs::path part = store.folder / fresh(name + ".part");
  if (::mkdir(part.c_str(), 0755) != 0) return std::unexpected(failed(part.string(), errno));
  // Removes the partial tree and passes the reason through; a failure to remove it does not hide
  // that reason.
  auto discard = [&part](std::string why) -> std::expected<void, std::string> {
    std::error_code ignored;
    fs::remove_all(part, ignored);
    return std::unexpected(std::move(why));
  };
  if (auto unpacked = unpack(part, *entries, store.write); !unpacked) return discard(unpacked.error());
  // The new program must run and name itself before any existing version is touched.
  auto answer = ask_version(part / kProgramName, *store.clock, store.start_limit);
  if (!answer) return discard(answer.error());
  if (*answer != name) return discard("the program answers version " + *answer + ", not " + name);

  // Read before the switch, since afterwards the link names the new version and the one to keep
  // would be unknown.
  const auto previous = current_name(store.folder);
  const fs::path target = store.folder / name;
  const fs::path aside = store.folder / fresh(name + ".old");
  // Matters when the same version is installed again: a rename cannot replace a folder that is not
  // empty, so the old tree moves away first.
  if (fs::exists(fs::symlink_status(target)) && ::rename(target.c_str(), aside.c_str()) != 0)
    return discard(failed("moving aside " + target.string(), errno));
  if (::rename(part.c_str(), target.c_str()) != 0) return discard(failed("renaming into " + target.string(), errno));
  fs::remove_all(aside, error);
  if (auto switched = switch_current(store.folder, name); !switched) return switched;

  // With 1.2.0 and 1.3.0 installed and 1.3.0 current, installing 1.4.0 removes 1.2.0. Without a
  // previous version, everything but the new one goes. Errors are ignored because the new version
  // is already in use.
  for (const auto& kept : installed(store.folder))
    if (kept != name && kept != previous) fs::remove_all(store.folder / kept, error);
  return {};
}

std::optional<fs::path> program_to_start(const VersionStore& store, const config::SemVer& running) {
  std::vector<std::string> candidates;
  if (auto current = current_name(store.folder)) candidates.push_back(*current);
  // The current version is already in the list, so it is left out here and not started twice.
  for (auto& name : installed(store.folder))
    if (std::ranges::find(candidates, name) == candidates.end()) candidates.push_back(std::move(name));
  for (const auto& name : candidates) {
    auto version = config::parse_semver(name);
    const fs::path program = store.folder / name / kProgramName;
    // These cheap tests come before a process is started. A version that fails one is passed over
    // without being marked bad.
    if (!version || *version <= running || is_bad(store.folder, name) || !fs::is_regular_file(program)) continue;
    auto answer = ask_version(program, *store.clock, store.start_limit);
    // An answer that differs from the folder's name counts as a failure, just like no answer.
    if (answer && *answer == name) return program;
    warn("версия " + name +
         " не запустилась и больше не предлагается: " + (answer ? "она назвалась " + *answer : answer.error()));
    // Without the mark, each later start could wait up to start_limit for the same broken version.
    mark_bad(store.folder, name);
  }
  return std::nullopt;
}

// Compares whole lines, so "1.4.0" does not match "1.4.0-rc.1". A missing list means that no
// version is bad.
bool is_bad(const fs::path& folder, std::string_view version) {
  std::ifstream list(folder / kBadList);
  for (std::string line; std::getline(list, line);)
    if (line == version) return true;
  return false;
}

// Returns nothing, so a list that cannot be written costs only a warning. Marking a version twice
// is harmless, since is_bad stops at the first match.
void mark_bad(const fs::path& folder, std::string_view version) {
  std::error_code ignored;
  fs::create_directories(folder, ignored);
  const fs::path path = folder / kBadList;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return warn("список негодных версий не записан: " + failed(path.string(), errno));
  const std::string line = std::string(version) + "\n";
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(line.data());
  if (!file_writer::write_synced(fd, {bytes, line.size()})) warn("список негодных версий не записан: " + path.string());
  ::close(fd);
}

}  // namespace quorin::updater
