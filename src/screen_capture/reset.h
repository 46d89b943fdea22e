#pragma once
#include "platform/shell/app.h"

namespace quorin::screen_share {

// Ends what the old main page started in screen capture, screen sound and thumbnails: the tray
// indicator is told sharing stopped and every pending start becomes stale.
void reset_on_page(shell::App& app);

}  // namespace quorin::screen_share
