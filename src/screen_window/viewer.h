#pragma once
// The pop-out screen viewer: the main page opens "about:blank#quorin-screen-viewer" and draws the
// viewer into the new document itself; the shell builds the window "screen-viewer" around that
// request, follows its document title and tells the main page its state and its closing.
#include <atomic>
#include <cstdint>
#include <expected>
#include <string>

#include "platform/shell/app.h"
#include "records/screen_share.h"
#include "src/lib/windows/state.h"

namespace quorin::screen_window {

inline constexpr char kViewerUrl[] = "about:blank#quorin-screen-viewer";
inline constexpr char kBlankUrl[] = "about:blank";
inline constexpr char kViewerLabel[] = "screen-viewer";
inline constexpr char kViewerTitle[] = "Демонстрация — QUORIN";
inline constexpr double kWidth = 640, kHeight = 420, kMinWidth = 320, kMinHeight = 240;
inline constexpr char kStateUnavailable[] = "state unavailable";

// Raised once for every viewer window built; the first viewer is 1.
std::atomic<std::uint64_t>& viewer_generation();

// The answer to a window-open request of the main page.
shell::NewWindowAnswer open_viewer_window(shell::App& app, const Boot& boot, const shell::NewWindowRequest& request);

// The viewer's window title follows its document title.
void follow_title(shell::App& app, const std::string& title);

// Decorated, maximised and full screen, read in that order.
std::expected<records::ScreenViewerState, std::string> window_state(shell::App& app, std::uint64_t generation);

}  // namespace quorin::screen_window
