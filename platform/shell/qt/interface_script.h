#pragma once
// The page's view of the shell: window.__QUORIN_INTERNALS__ (invoke, listen, emit and the window
// with its label) and window.__QUORIN__ over the page's web channel object "quorin".
#include <string>
#include <string_view>

namespace quorin::shell::qt {

/** The script for the window labelled `window_label`. */
std::string interface_script(std::string_view window_label);

}  // namespace quorin::shell::qt
