#include "src/games/install.h"

#include <system_error>
#include <thread>

#include "base/log.h"
#include "src/games/running.h"
#include "src/games/watch.h"
#include "src/lib/windows/front.h"

namespace quorin::games {

namespace {

auto logger() { return log::to("app_lib::games"); }

// Emits to the main window while the shell stands; the result is not looked at.
void emit_to_main(const std::shared_ptr<shell::AppLink>& link, const std::string& event, const std::string& payload) {
  link->reach([&](shell::App& app) { (void)app.emit_to("main", event, shell::Json::parse(payload)); });
}

// A worker's failure ends it with a line in the log, never the process.
template <class Body>
void start_detached(const char* name, Body body) {
  std::thread([name, body = std::move(body)]() mutable {
    try {
      body();
    } catch (const std::exception& error) {
      logger()->error("[игры] поток {} упал: {}", name, error.what());
    } catch (...) {
      logger()->error("[игры] поток {} упал", name);
    }
  }).detach();
}

}  // namespace

std::expected<void, std::string> install(shell::App& app, std::shared_ptr<desktop::GameDesktop> desktop) {
  auto state = std::make_shared<WatchState>();
  app.state().manage(state);
  app.listen("games-set-config", [&app, state](const shell::PageEvent& event) {
    if (login_in_front(app)) return;
    auto config = records::Config::read_text(event.payload);
    if (!config) return;
    configure(*state, std::move(*config));
  });
  auto [requests, receiver] = channel::make<ListRequest>();
  const auto link = app.link();
  try {
    start_detached("running-list", [receiver = std::move(receiver), desktop, link]() mutable {
      running_list_thread_main(std::move(receiver), *desktop, [&link](const std::vector<RunningGame>& games) {
        emit_to_main(link, "games-running", serialize(games));
      });
    });
    app.listen("games-list-running", [&app, requests = requests](const shell::PageEvent&) {
      if (!login_in_front(app)) (void)requests.send({});
    });
    start_detached("game-watch", [state, desktop, link] {
      WatchCycle cycle(*desktop, [&link](const std::vector<DetectedGame>& games) {
        emit_to_main(link, "game-detected", serialize(games));
      });
      watch_thread_main(*state, cycle, [] { return std::chrono::steady_clock::now(); });
    });
  } catch (const std::system_error&) {
    return std::unexpected("failed to spawn thread");
  }
  return {};
}

}  // namespace quorin::games
