#pragma once
// The page's view of the shell: window.__QUORIN_INTERNALS__ (invoke, listen, emit) and
// window.__QUORIN__ over the page's web channel object "quorin".
#include <string_view>

namespace quorin::shell::qt {

extern const std::string_view interface_script;

}  // namespace quorin::shell::qt
