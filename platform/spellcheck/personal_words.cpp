#include "platform/spellcheck/personal_words.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>

namespace quorin::spellcheck::checkers {

std::filesystem::path personal_list(const std::filesystem::path& folder, std::string_view tag) {
  return folder / (std::string(tag) + ".txt");
}

std::vector<std::string> load_personal_words(const std::filesystem::path& list, const WordGate& gate) {
  std::vector<std::string> words;
  std::set<std::string, std::less<>> seen;
  if (list.parent_path().empty()) return words;
  std::ifstream in(list, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!gate(line) || seen.contains(line)) continue;
    seen.insert(line);
    words.push_back(line);
  }
  return words;
}

std::expected<void, std::string> append_personal_word(const std::filesystem::path& list, std::string_view word) {
  if (list.parent_path().empty()) return std::unexpected("no folder for the personal words");
  std::error_code error;
  std::filesystem::create_directories(list.parent_path(), error);
  if (error) return std::unexpected(error.message());
  const int fd = ::open(list.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return std::unexpected(std::strerror(errno));
  // A list whose last line was cut short gets its own line ending first, so the new word never
  // joins the damaged line.
  std::string line;
  if (const off_t size = ::lseek(fd, 0, SEEK_END); size > 0) {
    char last = '\n';
    if (::pread(fd, &last, 1, size - 1) == 1 && last != '\n') line.push_back('\n');
  }
  line.append(word).push_back('\n');
  std::string_view rest = line;
  while (!rest.empty()) {
    const ssize_t written = ::write(fd, rest.data(), rest.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      const std::string reason = std::strerror(errno);
      ::close(fd);
      return std::unexpected(reason);
    }
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
  const bool synced = ::fsync(fd) == 0;
  const std::string reason = synced ? std::string() : std::strerror(errno);
  if (::close(fd) != 0 && synced) return std::unexpected(std::strerror(errno));
  if (!synced) return std::unexpected(reason);
  return {};
}

}  // namespace quorin::spellcheck::checkers
