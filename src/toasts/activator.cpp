#include "src/toasts/activator.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>
#include <vector>

#include "base/file_writer.h"
#include "base/log.h"
#include "src/toasts/launch.h"

namespace quorin::toasts {

namespace {

constexpr std::string_view entry_group = "[Desktop Entry]";
constexpr const char* activator_log = "app_lib::toasts::активатор";

bool same_ascii_folded(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

std::string folded(std::string text) {
  std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string normalised(const std::filesystem::path& path) {
  std::error_code error;
  auto resolved = std::filesystem::canonical(path, error);
  return folded((error ? path : resolved).string());
}

// The entries of one folder, in listing order; a folder that cannot be listed gives none.
std::vector<std::filesystem::path> listing(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> out;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    out.push_back(it->path());
  }
  return out;
}

std::vector<std::filesystem::path> candidates(const std::filesystem::path& applications, const std::string& product) {
  std::vector<std::filesystem::path> folders{applications};
  for (const auto& entry : listing(applications)) {
    std::error_code error;
    if (std::filesystem::is_directory(entry, error)) folders.push_back(entry);
  }
  std::vector<std::filesystem::path> found;
  for (const auto& folder : folders) {
    for (const auto& entry : listing(folder)) {
      std::error_code error;
      if (same_ascii_folded(entry.extension().string(), ".desktop") && std::filesystem::is_regular_file(entry, error)) {
        found.push_back(entry);
      }
    }
  }
  std::ranges::stable_partition(found,
                                [&](const auto& path) { return same_ascii_folded(path.stem().string(), product); });
  return found;
}

// The lines of a desktop entry, and where its main group's keys are.
struct EntryText {
  std::vector<std::string> lines;
  std::size_t group = 0;  // the header's line
  std::size_t group_end = 0;
};

std::optional<EntryText> read_entry(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  EntryText text;
  for (std::string line; std::getline(file, line);) text.lines.push_back(line);
  if (file.bad()) return std::nullopt;
  auto header = std::ranges::find(text.lines, entry_group);
  if (header == text.lines.end()) return std::nullopt;
  text.group = static_cast<std::size_t>(header - text.lines.begin());
  text.group_end = text.group + 1;
  while (text.group_end < text.lines.size() && !text.lines[text.group_end].starts_with('[')) ++text.group_end;
  return text;
}

// The line of `key` in the main group, with its value.
std::optional<std::pair<std::size_t, std::string>> key_line(const EntryText& text, std::string_view key) {
  for (std::size_t i = text.group + 1; i < text.group_end; ++i) {
    std::string_view line = text.lines[i];
    if (!line.starts_with(key)) continue;
    auto rest = line.substr(key.size());
    auto equals = rest.find_first_not_of(' ');
    if (equals == std::string_view::npos || rest[equals] != '=') continue;
    auto value = rest.substr(equals + 1);
    value.remove_prefix(std::min(value.find_first_not_of(' '), value.size()));
    return std::pair{i, std::string(value)};
  }
  return std::nullopt;
}

// The program an Exec line starts: its first word, quoted or not, with the entry's escapes undone.
std::string exec_target(std::string_view exec) {
  std::string unescaped;
  for (std::size_t i = 0; i < exec.size(); ++i) {
    if (exec[i] == '\\' && i + 1 < exec.size() && exec[i + 1] == 's') {
      unescaped += ' ';
      ++i;
    } else if (exec[i] == '\\' && i + 1 < exec.size() && exec[i + 1] == '\\') {
      unescaped += '\\';
      ++i;
    } else {
      unescaped += exec[i];
    }
  }
  std::string target;
  if (unescaped.starts_with('"')) {
    for (std::size_t i = 1; i < unescaped.size() && unescaped[i] != '"'; ++i) {
      if (unescaped[i] == '\\' && i + 1 < unescaped.size()) ++i;
      target += unescaped[i];
    }
    return target;
  }
  return unescaped.substr(0, unescaped.find(' '));
}

// Through a temporary file in the same folder and a rename, with the file's mode kept.
std::expected<void, std::string> replace_atomically(const std::filesystem::path& path, const std::string& bytes) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::unexpected(path.string() + ": " + std::strerror(errno));
  auto temporary = (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return std::unexpected(path.string() + ": " + std::strerror(errno));
  const bool written =
      ::fchmod(fd, info.st_mode & 07777) == 0 &&
      file_writer::write_synced(fd, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  const int saved = errno;
  ::close(fd);
  if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
    const int failure = written ? errno : saved;
    ::unlink(temporary.c_str());
    return std::unexpected(path.string() + ": " + std::strerror(failure));
  }
  return {};
}

std::expected<void, std::string> stamp(const std::filesystem::path& path, EntryText text, std::string_view class_id) {
  const auto line = std::string(class_id_key) + "=" + std::string(class_id);
  if (auto existing = key_line(text, class_id_key)) {
    text.lines[existing->first] = line;
  } else {
    text.lines.insert(text.lines.begin() + static_cast<std::ptrdiff_t>(text.group_end), line);
  }
  std::string bytes;
  for (const auto& each : text.lines) bytes += each + "\n";
  return replace_atomically(path, bytes);
}

}  // namespace

std::optional<std::string_view> activator_class_id(std::string_view identifier, std::string_view release_identifier) {
  if (identifier == release_identifier) return release_class_id;
  if (identifier.size() == release_identifier.size() + 5 && identifier.starts_with(release_identifier) &&
      identifier.ends_with(".test")) {
    return test_class_id;
  }
  return std::nullopt;
}

std::string activator_name(const std::string& identifier) { return identifier + ".ToastActivator"; }

std::expected<std::optional<std::filesystem::path>, std::string> ensure_toast_entry(
    const std::filesystem::path& data_home, const std::string& app_id, const std::string& product_name,
    std::string_view class_id, const std::filesystem::path& executable) {
  if (data_home.empty()) return std::nullopt;
  const auto program = normalised(executable);
  for (const auto& path : candidates(data_home / "applications", product_name)) {
    auto text = read_entry(path);
    if (!text) continue;
    auto exec = key_line(*text, "Exec");
    if (!exec || normalised(exec_target(exec->second)) != program) continue;
    auto id = key_line(*text, app_id_key);
    if (!id || id->second != app_id) continue;
    if (auto stamped = key_line(*text, class_id_key); stamped && same_ascii_folded(stamped->second, class_id)) {
      return path;
    }
    if (auto written = stamp(path, std::move(*text), class_id); !written) return std::unexpected(written.error());
    return path;
  }
  return std::nullopt;
}

void activator_thread_main(ActivatorInput input, std::string_view class_id) {
  auto log = log::to(activator_log);
  const auto started = std::chrono::steady_clock::now();
  auto entry = ensure_toast_entry(input.data_home, input.identifier, input.product_name, class_id, input.executable);
  if (!entry) {
    log->warn("активатор тостов: ярлык не принял номер: {}", entry.error());
  } else if (!*entry) {
    log->warn("активатор тостов: ярлыка «Пуска» на {} с AUMID {} нет — щелчок из Центра уведомлений не дойдёт",
              input.executable.string(), input.identifier);
  } else {
    const auto spent =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    log->info("активатор тостов: ярлык {} за {} мс", (*entry)->string(), spent.count());
  }
  auto served = input.service->serve_toast_activation(
      activator_name(input.identifier),
      [on_click = input.on_click](const std::string& launch) { on_click(parse_launch_argument(launch)); });
  if (!served) log->warn("активатор тостов: класс не заведён: {}", served.error());
}

std::expected<std::shared_ptr<Activator>, std::string> start_activator(ActivatorInput input) {
  auto class_id = activator_class_id(input.identifier, input.release_identifier);
  if (!class_id) return nullptr;
  auto holder = std::make_shared<Activator>();
  try {
    holder->thread = std::jthread([input = std::move(input), class_id = *class_id]() mutable {
      pthread_setname_np(pthread_self(), "toast-activator");
      activator_thread_main(std::move(input), class_id);
    });
  } catch (const std::system_error& error) {
    return std::unexpected(error.what());
  }
  return holder;
}

}  // namespace quorin::toasts
