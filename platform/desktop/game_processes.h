#pragma once
// Running processes as game detection names them: the base name of /proc/<pid>/exe (the kernel's
// command name where the link cannot be read), and for a Windows program under Wine or Proton the
// last "\" part of its argv[0], so that a Windows game matches its ".exe" watch entry.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop/game_desktop.h"

namespace quorin::desktop {

// The Windows program's file name a Wine loader was started for, from its argv[0]; none when
// `loader` is no Wine loader or argv[0] names nothing.
std::optional<std::string> wine_program_name(std::string_view loader, std::string_view argv0);

std::optional<std::string> game_image_name(std::uint32_t pid);

// Every process of /proc with a name; none when /proc cannot be read.
std::optional<std::vector<ProcessEntry>> game_processes();

}  // namespace quorin::desktop
