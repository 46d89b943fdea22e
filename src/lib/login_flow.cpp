#include "src/lib/login_flow.h"

#include "src/lib/login_state.h"
#include "src/lib/window_front.h"

namespace quorin::login {

void end_login(shell::App& app) {
  {
    auto state = app.state().get<LoginState>();
    std::lock_guard lock(state->mutex);
    state->fields = {};
  }
  if (app.window_exists("login")) (void)app.destroy_window("login");
  reload_main_window(app);
}

}  // namespace quorin::login
