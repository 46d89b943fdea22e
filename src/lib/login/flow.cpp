#include "src/lib/login/flow.h"

#include "src/lib/session/download_entry.h"
#include "src/lib/session/store.h"
#include "src/lib/windows/front.h"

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

void clear_if_current(LoginState& state, std::string_view trip) {
  std::lock_guard lock(state.mutex);
  if (!trip.empty() && state.fields.trip == trip) state.fields = {};
}

bool is_login_origin(LoginState& state, std::string_view origin) {
  std::lock_guard lock(state.mutex);
  return !state.fields.trip.empty() && state.fields.origin == origin;
}

std::optional<config::Url> window_address(shell::App& app) {
  auto state = app.state().get<LoginState>();
  std::string address;
  {
    std::lock_guard lock(state->mutex);
    address = state->window_address;
  }
  if (address.empty()) return std::nullopt;
  auto parsed = config::parse_url(address);
  if (!parsed) return std::nullopt;
  return *parsed;
}

bool complete_login(shell::App& app, const std::string& login_window, const std::string& trip,
                    const std::string& token) {
  auto state = app.state().get<LoginState>();
  {
    // Held across the write: a close of the login window waits, so either the token is stored
    // and the main page reloads, or the close wins and nothing is stored.
    std::lock_guard lock(state->mutex);
    if (state->fields.trip != trip || !state->fields.finished) return false;
    auto path = session::token_path();
    bool stored = path && session::write_file_atomic({{*path, session::Bytes(token.begin(), token.end())}});
    if (!stored) {
      state->fields.finished = false;
      return false;
    }
    if (auto downloads = app.state().try_get<downloads::DownloadState>()) downloads::advance_entry(*downloads);
    state->fields = {};
  }
  app.state().get<LoginReload>()->pending.store(true);
  app.post([&app, login_window] { (void)app.destroy_window(login_window); });
  return true;
}

}  // namespace quorin::login
