#include "src/screen_capture/sources_list.h"

#include <set>

#include "src/games/data_url.h"
#include "src/games/window_icon.h"

namespace quorin::screen_capture {

namespace {

constexpr std::int32_t kSmallestSide = 96;

std::optional<std::string> icon_url(desktop::Desktop& desktop, std::int64_t window) {
  auto png = games::window_icon_png(desktop, window);
  if (!png) return std::nullopt;
  return games::png_data_url(*png);
}

}  // namespace

bool offered(const desktop::TopWindow& window, std::uint32_t own_pid) {
  return window.visible && !window.iconic && !window.cloaked && !window.child && !window.tool &&
         !window.title.empty() && window.width >= kSmallestSide && window.height >= kSmallestSide &&
         window.pid != own_pid;
}

std::expected<std::vector<records::ScreenSource>, std::string> list_sources(desktop::Desktop& desktop,
                                                                            std::uint32_t own_pid) {
  auto monitors = desktop.monitors();
  if (!monitors) return std::unexpected(kMonitorWalkFailed);
  if (monitors->empty()) return std::unexpected(kNoMonitors);
  std::vector<records::ScreenSource> sources;
  int position = 0;
  for (const auto& monitor : *monitors) {
    records::ScreenSource source;
    source.id = "screen:" + std::to_string(monitor.handle);
    source.имя = "Экран " + std::to_string(++position) + (monitor.primary ? " (основной)" : "");
    source.вид = records::SourceKind::screen;
    source.ширина = monitor.width;
    source.высота = monitor.height;
    source.основной = monitor.primary;
    sources.push_back(std::move(source));
  }
  // A walk that broke off still gives the windows before the break.
  for (const auto& window : desktop.windows().windows) {
    if (!offered(window, own_pid)) continue;
    records::ScreenSource source;
    source.id = "window:" + std::to_string(window.handle);
    source.имя = window.title;
    source.вид = records::SourceKind::window;
    source.ширина = window.width;
    source.высота = window.height;
    source.pid = window.pid;
    source.значок = icon_url(desktop, window.handle);
    sources.push_back(std::move(source));
  }
  std::set<std::uint32_t> pids;
  for (const auto& source : sources) {
    if (source.pid) pids.insert(*source.pid);
  }
  const auto names = desktop.process_names(pids);
  for (auto& source : sources) {
    if (!source.pid) continue;
    if (auto found = names.find(*source.pid); found != names.end()) source.процесс = found->second;
  }
  return sources;
}

}  // namespace quorin::screen_capture
