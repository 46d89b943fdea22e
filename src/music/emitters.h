#pragma once
// The music commands' window test and the two events a preview sends to the page that started it:
// "music-preview" with each snapshot and "music-command" with each control's outcome.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/shell/app.h"
#include "platform/shell/invocation.h"
#include "src/music/session.h"

namespace quorin::music {

// Whether a page address is the shell's own application page; the shell's frame supplies it.
using PageCheck = bool (*)(std::string_view url);

// None when `window` is "main" showing the application's own page, else "music_window_unavailable"
// (the address cannot be read) or "music_window_forbidden".
std::optional<std::string> window_refusal(std::string_view window, const std::optional<std::string>& page_url,
                                          PageCheck is_local_page);
std::optional<std::string> window_refusal(const shell::Invocation& call, PageCheck is_local_page);
// The same for a window as it is now; a window call, for the main thread only.
std::optional<std::string> window_refusal(shell::App* app, const std::string& window, PageCheck is_local_page);

struct EventBinding {
  shell::App* app = nullptr;
  std::string window;
  std::string source_key;
  std::uint64_t generation = 0;
  std::shared_ptr<std::atomic<bool>> active;
  PageCheck is_local_page = nullptr;
  std::shared_ptr<Clock> clock;
};

// A playing track's position is brought forward to the moment of sending.
PreviewSession::SnapshotSink preview_emitter(EventBinding binding);
PreviewSession::CommandSink command_emitter(EventBinding binding);

}  // namespace quorin::music
