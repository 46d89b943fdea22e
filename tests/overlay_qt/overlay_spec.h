#pragma once
// A Qt shell for the overlay over a simulated game desktop: a plain main page with the shell's
// interface, `overlay_push` (and any extra command the caller answers first), the overlay scheme
// serving the given files (a page and its script, or the built web client), and the host on the
// given clock.
#include <memory>
#include <string>

#include "platform/desktop/game_simulation.h"
#include "platform/shell/spec.h"
#include "src/lib/commands/dispatch.h"
#include "src/overlay_host/commands.h"
#include "src/overlay_host/host.h"
#include "src/overlay_host/scheme.h"
#include "src/overlay_host/shell_window.h"

namespace quorin::overlay_host::testing {

inline bool local_main_page(std::string_view url) { return url.starts_with("quorin://localhost/"); }

inline shell::ShellSpec overlay_spec(std::string identifier, std::shared_ptr<desktop::GameSimulation> desk, Clock clock,
                                     FileLookup files, std::function<bool(shell::Invocation&)> extra = {}) {
  static const commands::Registry bodies = [] {
    commands::Registry r;
    register_commands(r, local_main_page);
    return r;
  }();
  shell::ShellSpec spec;
  spec.identifier = std::move(identifier);
  spec.invoke = [extra = std::move(extra)](shell::Invocation& call) {
    if (extra && extra(call)) return true;
    static const auto main = bodies.table(commands::Dispatcher::main);
    static const auto media = bodies.table(commands::Dispatcher::media);
    return commands::run_chain(media, main, call);
  };
  spec.access = [](const shell::AccessRequest&) { return true; };
  spec.assets = [](const std::string& path) -> std::optional<shell::AssetResponse> {
    if (path != "/index.html") return std::nullopt;
    const std::string page = "<!doctype html><html><head><meta charset=\"utf-8\"></head><body>main</body></html>";
    return shell::AssetResponse{shell::Bytes(page.begin(), page.end()), "text/html", std::nullopt};
  };
  spec.schemes.emplace_back("quorin-overlay", [files = std::move(files)](const shell::SchemeRequest& request) {
    return deliverable(serve_overlay_asset(request.window_label, request, files));
  });
  spec.setup = [desk, clock](shell::App& app) -> std::expected<void, std::string> {
    manage_inbox(app, {clock, std::make_shared<ShellOverlayWindow>(app, desk, clock)});
    return {};
  };
  return spec;
}

// The overlay scheme serving one page and its script "/assets/overlay.js".
inline shell::ShellSpec overlay_spec(std::string identifier, std::shared_ptr<desktop::GameSimulation> desk, Clock clock,
                                     std::string index, std::string script,
                                     std::function<bool(shell::Invocation&)> extra = {}) {
  FileLookup files = [index = std::move(index),
                      script = std::move(script)](std::string_view key) -> std::optional<StoredFile> {
    if (key == "/index.html") return StoredFile{shell::Bytes(index.begin(), index.end()), "text/html"};
    if (key == "/assets/overlay.js") return StoredFile{shell::Bytes(script.begin(), script.end()), "text/javascript"};
    return std::nullopt;
  };
  return overlay_spec(std::move(identifier), std::move(desk), std::move(clock), std::move(files), std::move(extra));
}

}  // namespace quorin::overlay_host::testing
