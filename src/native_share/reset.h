#pragma once
#include "platform/shell/app.h"

namespace quorin::native_share {

// Makes every share start of the old page stale; does not wait for anything.
void reset_on_page(shell::App& app);

}  // namespace quorin::native_share
