#pragma once
// Asks a program which version it is: it runs "<program> --version" and reads the one line it
// prints. A program that has not answered by the limit is killed and counts as not starting.
#include <expected>
#include <filesystem>
#include <string>

#include "platform/shell/updater/clock.h"

namespace quorin::updater {

inline constexpr std::string_view kVersionFlag = "--version";

std::expected<std::string, std::string> ask_version(const std::filesystem::path& program, Clock& clock, Duration limit);

}  // namespace quorin::updater
