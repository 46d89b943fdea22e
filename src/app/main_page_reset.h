#pragma once
// Whenever the main page is replaced, the main window goes or the application ends, everything
// the old page started natively is stopped or invalidated, in a fixed order.
#include "platform/shell/app.h"

namespace quorin {

enum class ResetOccasion { page_load, exit, main_destroyed };

void reset_main_page(shell::App& app, ResetOccasion occasion);

}  // namespace quorin
