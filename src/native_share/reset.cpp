#include "src/native_share/reset.h"

#include "src/native_share/state.h"
#include "src/screen_capture/gate.h"

namespace quorin::native_share {

void reset_on_page(shell::App& app) {
  auto share = app.state().get<ПоказНатив>();
  share->page_epoch.fetch_add(1);
  screen_capture::capture_slot::cancel_current(share->gate);
}

}  // namespace quorin::native_share
