#pragma once
// Game detection's start, from the shell's setup hook: the "games-set-config" and
// "games-list-running" listeners, the game watch and the running-applications worker, each on a
// thread of its own for the life of the process.
#include <expected>
#include <memory>
#include <string>

#include "platform/desktop/game_desktop.h"
#include "platform/shell/app.h"

namespace quorin::games {

std::expected<void, std::string> install(shell::App& app, std::shared_ptr<desktop::GameDesktop> desktop);

}  // namespace quorin::games
