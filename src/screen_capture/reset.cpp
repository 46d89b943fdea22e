#include "src/screen_capture/reset.h"

#include "src/screen_capture/states.h"

namespace quorin::screen_share {

void reset_on_page(shell::App& app) {
  (void)app.emit("tray-screen-share", false);
  auto& state = app.state();
  screen_capture::invalidate(state.get<screen_capture::ЗвукПоказа>()->gate);
  screen_capture::invalidate(state.get<screen_capture::КартинкаПоказа>()->gate);
  screen_capture::invalidate(state.get<screen_capture::МастерскаяПревью>()->gate);
}

}  // namespace quorin::screen_share
