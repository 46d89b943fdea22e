/*
 * Gives tests a started headless host and turns its asynchronous replies into plain values.
 * `started` takes a spec, usually from `main_only_spec`, and `call` sends one command and waits
 * for it through `answered`. The defaults of `call`, "main" and `local_page`, are the caller that
 * spec admits.
 */
#pragma once
// A headless shell whose access check admits every call from the window "main" showing a local
// page, with the opener's scope when the test gives one.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>

#include "platform/shell/headless/headless_shell.h"

namespace quorin::shell::testing {

inline constexpr const char* local_page = "quorin://localhost/index.html";

inline ShellSpec main_only_spec(ScopeValues opener_scope = {}) {
  ShellSpec spec;
  spec.version = "0.8.52";
  spec.access = [opener_scope](const AccessRequest& request) -> AccessDecision {
    if (request.window != "main" || !request.local_page) return false;
    if (request.command == "plugin:opener|open_url") return {true, opener_scope};
    return true;
  };
  return spec;
}

// A lost answer becomes a test failure and a refused reply after five seconds instead of a hang.
// `get` uses the future up, so it can be read once.
inline Reply answered(std::future<Reply>& reply) {
  if (reply.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
    ADD_FAILURE() << "no reply";
    return Reply{false, "no reply"};
  }
  return reply.get();
}

inline std::unique_ptr<headless::HeadlessShell> started(ShellSpec spec, RunEventHook hook = {}) {
  auto shell = std::make_unique<headless::HeadlessShell>(std::move(spec));
  auto start = shell->start(std::move(hook));
  EXPECT_TRUE(start) << (start ? "" : start.error());
  return shell;
}

inline Reply call(headless::HeadlessShell& shell, const std::string& command, Json args = Json::object(),
                  const std::string& label = "main", const std::string& page = local_page) {
  auto reply = shell.invoke(label, page, command, std::move(args));
  return answered(reply);
}

}  // namespace quorin::shell::testing
