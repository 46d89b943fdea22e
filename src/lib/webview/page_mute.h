#pragma once
// Page-audio mute for the screen-sharing sound path, ordered by an epoch per window: a request
// older than the last accepted one is refused ("epoch-revoked"), and a page the user had muted
// before the first request stays muted whatever is asked.
#include <chrono>
#include <cstdint>
#include <expected>
#include <string>

#include "platform/shell/app.h"

namespace quorin::webview {

// On the main thread: the mute state after the call, or "epoch-revoked" / "page-mute-unconfirmed".
std::expected<bool, std::string> set_page_muted(shell::App& app, const std::string& label, std::uint64_t epoch,
                                                bool mute);

// From any thread but the main thread: runs set_page_muted there and waits at most `limit`.
std::expected<bool, std::string> request_page_mute(shell::App& app, const std::string& label, std::uint64_t epoch,
                                                   bool mute,
                                                   std::chrono::milliseconds limit = std::chrono::seconds(2));

// On the main thread: when the window's entry holds exactly `epoch`, puts the page's own earlier
// mute state back; errors are ignored.
void restore_page_mute(shell::App& app, const std::string& label, std::uint64_t epoch);

}  // namespace quorin::webview
