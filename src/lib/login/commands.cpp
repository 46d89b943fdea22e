#include "src/lib/login/commands.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "config/url.h"
#include "src/lib/commands/command_runtime.h"
#include "src/lib/commands/reply.h"
#include "src/lib/login/flow.h"
#include "src/lib/windows/state.h"
#include "src/lib/login/public_documents.h"
#include "src/lib/session/store.h"
#include "src/lib/windows/front.h"

namespace quorin::login_commands {

namespace {

constexpr std::string_view trip_window = "login";
constexpr std::string_view offline_label = "offline";
constexpr std::size_t trip_limit = 64;

// The command layer's argument error; the body does not run.
std::expected<std::string, std::string> text_argument(const shell::Invocation& invocation, std::string_view key) {
  auto invalid = [&](std::string_view reason) {
    return std::unexpected("invalid args `" + std::string(key) + "` for command `" + invocation.command +
                           "`: " + std::string(reason));
  };
  const auto* body = std::get_if<shell::Json>(&invocation.body);
  if (!body || !body->is_object()) return invalid("missing required key " + std::string(key));
  auto found = body->find(key);
  if (found == body->end()) return invalid("missing required key " + std::string(key));
  if (!found->is_string()) return invalid("expected a string");
  return found->get<std::string>();
}

// The origin of the calling window's current page; none when it cannot be read.
std::optional<std::string> page_origin(shell::App& app, const shell::Invocation& invocation) {
  auto url = app.page_url(invocation.window);
  if (!url) return std::nullopt;
  auto parsed = config::parse_url(*url);
  if (!parsed) return std::nullopt;
  return config::origin_of(*parsed);
}

// The test all three share; call with the state locked.
bool is_current_login(const LoginState& state, const shell::Invocation& invocation, std::string_view trip,
                      const std::optional<std::string>& origin) {
  return invocation.window == trip_window && !trip.empty() && trip == state.fields.trip && origin &&
         *origin == state.fields.origin;
}

void login_ui_ready(shell::App& app, shell::Invocation& invocation) {
  auto trip = text_argument(invocation, "trip");
  if (!trip) return (void)invocation.responder.reject(trip.error());
  auto origin = page_origin(app, invocation);
  auto state = app.state().get<LoginState>();
  {
    std::lock_guard lock(state->mutex);
    if (!is_current_login(*state, invocation, *trip, origin)) return (void)invocation.responder.resolve(false);
    state->fields.ui_ready = true;
    if (auto boot = app.state().try_get<Boot>()) boot->ready.store(true);
  }
  if (app.window_exists(offline_label)) {
    (void)app.hide_window(offline_label);
    login::focus_login_or_main(app);
  }
  invocation.responder.resolve(true);
}

void open_login_document(shell::App& app, shell::Invocation& invocation) {
  auto trip = text_argument(invocation, "trip");
  if (!trip) return (void)invocation.responder.reject(trip.error());
  auto url = text_argument(invocation, "url");
  if (!url) return (void)invocation.responder.reject(url.error());
  auto origin = page_origin(app, invocation);
  auto state = app.state().get<LoginState>();
  {
    std::lock_guard lock(state->mutex);
    if (!is_current_login(*state, invocation, *trip, origin) || !is_public_document_url(*url))
      return (void)invocation.responder.resolve(false);
  }
  invocation.responder.resolve(app.open_external(*url).has_value());
}

void finish_app_login(shell::App& app, shell::Invocation& invocation) {
  auto token = text_argument(invocation, "token");
  if (!token) return (void)invocation.responder.reject(token.error());
  auto trip = text_argument(invocation, "trip");
  if (!trip) return (void)invocation.responder.reject(trip.error());
  if (!session::is_well_formed_token(*token) || trip->size() > trip_limit)
    return (void)invocation.responder.resolve(false);
  auto origin = page_origin(app, invocation);
  auto state = app.state().get<LoginState>();
  {
    std::lock_guard lock(state->mutex);
    if (!is_current_login(*state, invocation, *trip, origin) || !state->fields.shown || state->fields.finished)
      return (void)invocation.responder.resolve(false);
    state->fields.finished = true;
  }
  // The file write waits for the disk, on the runtime's blocking pool; the main thread does not.
  auto responder = invocation.responder;
  const std::string window = invocation.window;
  bool handed = command_runtime().spawn_blocking([&app, responder, window, trip = *trip, token = *token] {
    bool done = false;
    try {
      done = login::complete_login(app, window, trip, token);
    } catch (...) {
      done = false;
    }
    responder.resolve(done);
  });
  if (!handed) {
    std::lock_guard lock(state->mutex);
    if (state->fields.trip == *trip) state->fields.finished = false;
    responder.resolve(false);
  }
}

// The login bodies read and raise windows, which this shell allows only on its event-loop thread,
// and hand their disk work to a thread of their own: their glue runs inside the dispatch call.
commands::Arm login_arm(void (*body)(shell::App&, shell::Invocation&), std::initializer_list<std::string_view> keys) {
  return [body, keys = std::vector<std::string_view>(keys)](shell::Invocation& call) {
    if (auto window = commands::calling_window(call); !window) return (void)call.responder.reject(window.error());
    const auto args = commands::arguments(call);
    for (auto key : keys)
      if (auto value = args.text(key); !value) return (void)call.responder.reject(value.error());
    body(*call.app, call);
  };
}

}  // namespace

void register_commands(commands::Registry& registry) {
  registry.add("finish_app_login", login_arm(finish_app_login, {"token", "trip"}));
  registry.add("login_ui_ready", login_arm(login_ui_ready, {"trip"}));
  registry.add("open_login_document", login_arm(open_login_document, {"trip", "url"}));
}

}  // namespace quorin::login_commands
