#pragma once
// Where the shell serves the embedded web client: its own scheme on "localhost".
#include <string_view>

namespace quorin {

// The root address of the shell's own pages; the main window returns here on a reload.
inline constexpr std::string_view local_build_address = "quorin://localhost/";

}  // namespace quorin
