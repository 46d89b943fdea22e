#pragma once
// The checks every native voice command shares: the calling window and its page, the current
// session as a command names it, device identifiers, the room address and the token's shape.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shell/app.h"
#include "src/native_voice/state.h"

namespace quorin::native_voice_glue {

inline constexpr char not_this_window[] = "не для этого окна";
inline constexpr char not_own_page[] = "не со своей страницы";
inline constexpr char window_address_prefix[] = "адрес окна: ";
inline constexpr char no_session[] = "сеанса нет";
inline constexpr char session_changed[] = "сеанс сменился";
inline constexpr char room_not_allowed[] = "адрес SFU не из списка разрешённых";
inline constexpr char token_not_jwt[] = "токен не похож на JWT";
inline constexpr char invalid_start_arguments[] = "invalid native voice start arguments";

// The window's page is the shell's own. Reads the address through the shell: main thread only.
std::expected<void, std::string> check_page(const shell::App& app, std::string_view label);
// The label "main", then the page.
std::expected<void, std::string> check_caller(const shell::App& app, std::string_view label);

// Under the slot's lock: a new command-side reference to the running session named by `session`
// (any when none), none when no session runs (or one is raising and none was named), or
// "сеанс сменился". The caller gives the reference back with `native_voice::release_shared_state`.
std::expected<std::shared_ptr<native_voice::SessionHandle>, std::string> current_session(
    голос_натив::Slot& slot, std::optional<std::uint64_t> session);

// The steering commands' rule, under the slot's lock already held: the running session, or
// "сеанса нет" / "сеанс сменился".
std::expected<голос_натив::Running*, std::string> session_rule(голос_натив::SlotState& state,
                                                               std::optional<std::uint64_t> session);

std::string closed_reason(std::string_view reason);

// "wss", no user, password, query or fragment, and a host of `hosts`: an entry "host" takes the
// default port only, an entry "host:port" that port only.
bool room_address_allowed(std::string_view url, const std::vector<std::string>& hosts);
// Three non-empty parts of letters, digits, "-", "_" and "=" separated by ".".
bool token_shaped(std::string_view token);

}  // namespace quorin::native_voice_glue
