#pragma once
// Which caller may drive the updater: the main window on one of the shell's own pages.
#include <expected>
#include <string>
#include <string_view>

#include "platform/shell/invocation.h"

namespace quorin::managed_update {

// Whether a page address is one of the shell's own pages; the shell's frame supplies it.
using PageCheck = bool (*)(std::string_view url);

inline constexpr const char* kForbidden = "managed-update-forbidden";
inline constexpr const char* kOrigin = "managed-update-origin";

std::expected<void, std::string> check_origin(const shell::Invocation& call, PageCheck own_page);

}  // namespace quorin::managed_update
