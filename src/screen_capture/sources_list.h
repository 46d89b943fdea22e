#pragma once
// The sources the picker offers, under the ids capture accepts: the monitors first ("Экран N", the
// primary one marked), then the windows a user would recognise, front to back, with their process
// names from one snapshot and their icons.
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "platform/desktop/desktop.h"
#include "records/screen_share.h"

namespace quorin::screen_capture {

inline constexpr char kMonitorWalkFailed[] = "перебор экранов не удался";
inline constexpr char kNoMonitors[] = "перебор экранов вернул пусто — экран у машины есть всегда";

std::expected<std::vector<records::ScreenSource>, std::string> list_sources(desktop::Desktop& desktop,
                                                                            std::uint32_t own_pid);

// Whether the picker offers this window: shown, not minimised, on this desktop, neither a child nor a
// tool window, titled, larger than 95 pixels both ways, and not the program's own.
bool offered(const desktop::TopWindow& window, std::uint32_t own_pid);

}  // namespace quorin::screen_capture
