#pragma once
// The shell's own "plugin:..." commands, served the same way by every host: application
// information, events, window control, logging, notifications, the opener, process restart and
// the updater's entry points.
#include <functional>

#include "platform/shell/app.h"
#include "platform/shell/event_hub.h"
#include "platform/shell/invocation.h"
#include "platform/shell/spec.h"

namespace quorin::shell {

struct PluginContext {
  App& app;
  EventHub& events;
  const ShellSpec& spec;
  // Hands a page's event to native listeners and listening pages (the host's main-thread path).
  std::function<void(const PageEvent&)> emit_event;
};

// Answers the call and returns true, or returns false (unanswered) when no such command exists.
bool serve_plugin_command(const PluginContext& context, Invocation& invocation);

}  // namespace quorin::shell
