#include "src/games/process_identity.h"

#include <unistd.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace quorin::games {

namespace {

constexpr std::size_t kMostCached = 63;

}  // namespace

std::string lower_case(std::string_view text) {
  std::string lower;
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())))
      .toLower(icu::Locale::getRoot())
      .toUTF8String(lower);
  return lower;
}

std::optional<ProcessIdentity> inspect_process(desktop::GameDesktop& desktop, std::uint32_t pid, ProcessCache& cache) {
  if (pid == 0 || pid == static_cast<std::uint32_t>(::getpid())) return std::nullopt;
  const auto started = desktop.started(pid);
  if (!started) return std::nullopt;
  const auto key = std::pair(*started, pid);
  if (auto found = cache.find(key); found != cache.end()) return ProcessIdentity{*started, pid, found->second};
  auto image = desktop.image_name(pid);
  if (!image) return std::nullopt;
  std::string exe = lower_case(*image);
  if (cache.size() > kMostCached) cache.clear();
  cache.emplace(key, exe);
  return ProcessIdentity{*started, pid, std::move(exe)};
}

}  // namespace quorin::games
