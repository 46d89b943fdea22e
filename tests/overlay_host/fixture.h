/*
 * Builds the JSON a main page sends with `overlay_push` and runs it through an in-process shell
 * that holds the overlay host's state. Tests take `snapshot`, change a field or two and hand it to
 * `OverlayShell::push`, which invokes the command as a given window and page and returns its
 * reply. The host's own reaction is queued on the shell's main thread, so effects on windows show
 * up after `settle`, not after `push`. Timers follow the shell's clock, which stands still until a
 * test advances it.
 */
#pragma once
// A valid snapshot to vary, and the overlay's command in the in-process shell.
#include <map>
#include <memory>
#include <string>

#include "platform/shell/headless/headless_shell.h"
#include "src/lib/commands/dispatch.h"
#include "src/overlay_host/commands.h"
#include "src/overlay_host/host.h"

namespace quorin::overlay_host::testing {

inline constexpr const char* kMainPage = "quorin://localhost/index.html";

inline bool local_page(std::string_view url) { return url.starts_with("quorin://localhost/"); }

// `self` follows from the id: "u1" is the owner named in `snapshot`, so members added under other
// ids are not the user.
inline shell::Json member(const std::string& id, bool speaking) {
  return shell::Json{{"userId", id},   {"name", "Аня"},     {"speaking", speaking},
                     {"muted", false}, {"deafened", false}, {"self", id == "u1"}};
}

// Enabled, owned, watching "game.exe", with one member speaking in a voice channel.
inline shell::Json snapshot(std::uint64_t seq = 1, double session = 1000.5, std::uint32_t tag = 7) {
  // Session and tag together identify the session, and seq orders the snapshots inside it. With
  // onlySpeaking false, maxRows has to lie in 3..16 and cover the members; 5 leaves room for tests
  // to add some.
  return shell::Json{
      {"session", shell::Json::array({session, tag})},
      {"seq", seq},
      {"enabled", true},
      {"settings",
       {{"owner", "u1"},
        {"watch", shell::Json::array({"Game.EXE"})},
        {"display",
         {{"onlySpeaking", false}, {"opacity", 1.0}, {"voiceCorner", "tl"}, {"toastCorner", "br"}, {"theme", "onyx"}}},
        {"maxRows", 5}}},
      {"voice",
       {{"channelId", "c1"},
        {"channel", "Общий"},
        {"link", "ok"},
        {"members", shell::Json::array({member("u1", true)})},
        {"hidden", 0},
        {"selfState", nullptr}}},
      {"deck", shell::Json::array()},
      {"count", 0},
  };
}

inline shell::Json card(const std::string& id, const std::string& kind, std::uint64_t remaining_ms) {
  return shell::Json{{"id", id},          {"kind", kind},     {"author", "Боря"},           {"authorId", "u2"},
                     {"place", "#общий"}, {"text", "привет"}, {"remainingMs", remaining_ms}};
}

// The shell with `overlay_push` and the host's state; the host's clock is the shell's timer clock.
struct OverlayShell {
  using WindowSide = std::function<std::shared_ptr<OverlayWindow>(shell::headless::HeadlessShell&)>;
  // The callbacks below capture `this`, so the object must stay at its address once built.
  explicit OverlayShell(const WindowSide& window_side = {}) {
    register_commands(registry, local_page);
    main = registry.table(commands::Dispatcher::main);
    media = registry.table(commands::Dispatcher::media);
    shell::ShellSpec spec;
    spec.invoke = [this](shell::Invocation& call) { return commands::run_chain(media, main, call); };
    spec.access = [](const shell::AccessRequest&) { return true; };
    spec.page_load = [this](shell::App&, const shell::PageLoadEvent& event) {
      if (event.phase == shell::PageLoadPhase::finished) ++loads[event.label];
    };
    // Takes the finished spec by move, so each callback has to be set before this line.
    host = std::make_unique<shell::headless::HeadlessShell>(std::move(spec));
    // As the program's run-event handler does.
    (void)host->start([](shell::App& app, shell::RunEvent& event) {
      if (event.kind == shell::RunEventKind::window_destroyed && event.label == "game-overlay")
        on_overlay_window_event(app, event.label);
    });
    for (const char* label : {"main", "other"}) (void)host->create_window({.label = label, .url = "index.html"});
    // `window_side` is called here, during construction, and needs `host` to exist already.
    // Without one the host gets a null window side, which is enough for tests of the inbox.
    HostParts parts{[this] { return host->timer_now(); }, window_side ? window_side(*host) : nullptr};
    manage_inbox(*host, std::move(parts));
  }

  shell::Reply push(shell::Json payload, const std::string& label = "main", const std::string& page = kMainPage) {
    shell::Json args = shell::Json::object();
    args["payload"] = std::move(payload);
    auto reply = host->invoke(label, page, "overlay_push", std::move(args));
    // The reply is taken without running the main thread's queue, so several pushes can pile up
    // before the host sees one.
    return reply.get();
  }

  Inbox& inbox() { return *host->state().get<Inbox>(); }

  // Runs the main thread's queue until nothing is left.
  void settle() {
    // A task may queue further tasks, hence the repeat until a round runs none. The clock does not
    // move here, so timers that are not yet due stay pending.
    while (host->run_pending() > 0) {
    }
  }

  std::map<std::string, int> loads;  // finished page loads by window
  commands::Registry registry;
  commands::CommandTable media, main;
  // Declared last and so destroyed first, while the tables, the registry and `loads` that its
  // callbacks use still exist.
  std::unique_ptr<shell::headless::HeadlessShell> host;
};

}  // namespace quorin::overlay_host::testing
