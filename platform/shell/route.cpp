#include "platform/shell/route.h"

#include <exception>
#include <string>
#include <string_view>

namespace quorin::shell {

namespace {

// The page's fetch of what a channel sent it: it must pass whatever the caller's grants are.
constexpr std::string_view channel_fetch = "plugin:__channel__|fetch";
constexpr std::string_view plugin_prefix = "plugin:";

void dispatch(const ShellSpec& spec, Invocation& invocation, const PluginCommands& plugins) {
  if (invocation.command != channel_fetch) {
    AccessDecision decision = false;
    if (spec.access) {
      decision = spec.access(AccessRequest{invocation.command, invocation.window, invocation.webview,
                                           invocation.local_page, invocation.page_url});
    }
    if (!decision.admitted) {
      invocation.responder.reject("Command " + invocation.command + " not allowed by ACL");
      return;
    }
    invocation.scope = std::move(decision.scope);
  }
  bool handled = false;
  if (invocation.command.starts_with(plugin_prefix)) {
    handled = plugins && plugins(invocation);
  } else {
    handled = spec.invoke && spec.invoke(invocation);
  }
  if (!handled) invocation.responder.reject("Command " + invocation.command + " not found");
}

}  // namespace

void route_invocation(const ShellSpec& spec, Invocation& invocation, const PluginCommands& plugins) {
  // A handler that throws must not take the event loop with it; the page gets a failure.
  try {
    dispatch(spec, invocation, plugins);
  } catch (const std::exception& error) {
    invocation.responder.reject("Command " + invocation.command + " failed: " + error.what());
  } catch (...) {
    invocation.responder.reject("Command " + invocation.command + " failed");
  }
}

}  // namespace quorin::shell
