#include "src/native_share/reset.h"

#include "src/native_share/state.h"

namespace quorin::native_share {

void reset_on_page(shell::App& app) {
  auto share = app.state().get<ПоказНатив>();
  share->page_epoch.fetch_add(1);
  screen_capture::invalidate(share->gate);
}

}  // namespace quorin::native_share
