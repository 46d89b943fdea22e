// The road of a page call: access check, the shell's own commands, the program's handler.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/shell/route.h"

namespace quorin::shell {
namespace {

// What one routed call left behind. The callbacks made by `call`, `spec_with` and `plugins_of`
// keep a reference to it, so it must outlive the invocation and the spec. Every reply is appended,
// which lets a test see a second answer and not only the last one.
struct Routed {
  std::vector<Reply> replies;
  std::vector<std::string> invoked;
  std::vector<std::string> plugin_calls;
};

// Builds the call as the host would hand it over, with one label serving as both window and
// webview. Tests change the page fields afterwards when they need a remote caller.
Invocation call(const std::string& command, Routed& routed, std::string window = "main") {
  Invocation invocation;
  invocation.command = command;
  invocation.body = Json::object();
  invocation.window = window;
  invocation.webview = window;
  invocation.page_url = "quorin://localhost/index.html";
  invocation.local_page = true;
  invocation.responder = Responder([&routed](Reply reply) { routed.replies.push_back(std::move(reply)); });
  return invocation;
}

// Admits own commands and "plugin:app|version" to "main"; the handler serves "known" and throws
// on "explodes".
ShellSpec spec_with(Routed& routed) {
  ShellSpec spec;
  // "unknown_own" and "plugin:nothing|here" are granted although nobody serves them. That is how
  // the tests get past the access check and reach the "not found" answer.
  spec.access = [](const AccessRequest& request) {
    return request.window == "main" && request.local_page &&
           (request.command == "known" || request.command == "unknown_own" || request.command == "explodes" ||
            request.command == "throws_other" || request.command == "plugin:app|version" ||
            request.command == "plugin:nothing|here");
  };
  spec.invoke = [&routed](Invocation& invocation) {
    // Recorded before anything can throw, so a handler that fails still counts as reached.
    routed.invoked.push_back(invocation.command);
    if (invocation.command == "explodes") throw std::runtime_error("boom");
    // Not a `std::exception`, so it has no message to pass on; the expected reply ends at
    // "failed", without a colon and text.
    if (invocation.command == "throws_other") throw 7;
    // False means "not mine" and leaves the responder unanswered, so that the router can give the
    // "not found" reply.
    if (invocation.command != "known") return false;
    invocation.responder.resolve("ok");
    return true;
  };
  return spec;
}

PluginCommands plugins_of(Routed& routed) {
  return [&routed](Invocation& invocation) {
    routed.plugin_calls.push_back(invocation.command);
    if (invocation.command != "plugin:app|version") return false;
    invocation.responder.resolve("1.2.3");
    return true;
  };
}

TEST(Routing, AnswersEachCallByTheTable) {
  struct Case {
    std::string command;
    std::string window;
    bool ok;
    Json value;
    bool reaches_handler;
  };
  // Labels are compared exactly, so "Main" and "main2" get no grants from "main". A plugin command
  // does not fall through to the program's handler, even when the shell does not serve it:
  // "plugin:nothing|here" is not found and `reaches_handler` is false.
  const std::vector<Case> cases{
      {"known", "main", true, "ok", true},
      {"known", "Main", false, "Command known not allowed by ACL", false},
      {"known", "main2", false, "Command known not allowed by ACL", false},
      {"never_granted", "main", false, "Command never_granted not allowed by ACL", false},
      {"unknown_own", "main", false, "Command unknown_own not found", true},
      {"plugin:app|version", "main", true, "1.2.3", false},
      {"plugin:nothing|here", "main", false, "Command plugin:nothing|here not found", false},
      {"plugin:app|version", "screen-viewer", false, "Command plugin:app|version not allowed by ACL", false},
      {"explodes", "main", false, "Command explodes failed: boom", true},
      {"throws_other", "main", false, "Command throws_other failed", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command + " from " + c.window);
    // New for each row, so the counts below belong to one call.
    Routed routed;
    auto spec = spec_with(routed);
    auto invocation = call(c.command, routed, c.window);
    route_invocation(spec, invocation, plugins_of(routed));
    // One reply, no more and no fewer, whichever way the call ended; the two lines below index it.
    ASSERT_EQ(routed.replies.size(), 1u);
    EXPECT_EQ(routed.replies[0].ok, c.ok);
    EXPECT_EQ(routed.replies[0].value, c.value);
    EXPECT_EQ(!routed.invoked.empty(), c.reaches_handler);
  }
}

TEST(Routing, RefusedCallReachesNeitherHandlerNorPlugins) {
  Routed routed;
  auto spec = spec_with(routed);
  // `plugins_of` would serve this command, so an empty `plugin_calls` shows that the access check
  // came first.
  auto invocation = call("plugin:app|version", routed, "login");
  route_invocation(spec, invocation, plugins_of(routed));
  EXPECT_TRUE(routed.invoked.empty());
  EXPECT_TRUE(routed.plugin_calls.empty());
}

TEST(Routing, WithoutAccessCheckEverythingIsRefused) {
  Routed routed;
  auto spec = spec_with(routed);
  // A missing check grants nothing: "known" from "main" is admitted by `spec_with`'s own check and
  // is refused once that is gone.
  spec.access = nullptr;
  auto invocation = call("known", routed);
  route_invocation(spec, invocation, plugins_of(routed));
  ASSERT_EQ(routed.replies.size(), 1u);
  EXPECT_EQ(routed.replies[0].value, "Command known not allowed by ACL");
}

TEST(Routing, ChannelFetchPassesWhateverTheGrants) {
  Routed routed;
  auto spec = spec_with(routed);
  bool asked = false;
  // Refuses whatever it is asked, so if the router consulted it the reply would be the ACL text.
  // The expected "not found" comes from `plugins_of`, which does not serve this command.
  spec.access = [&asked](const AccessRequest&) {
    asked = true;
    return false;
  };
  auto invocation = call("plugin:__channel__|fetch", routed, "screen-viewer");
  route_invocation(spec, invocation, plugins_of(routed));
  EXPECT_FALSE(asked);
  ASSERT_EQ(routed.plugin_calls.size(), 1u);
  EXPECT_EQ(routed.replies.at(0).value, "Command plugin:__channel__|fetch not found");
}

TEST(Routing, AdmittingScopeTravelsWithTheCall) {
  Routed routed;
  ShellSpec spec;
  ScopeValues seen;
  spec.access = [](const AccessRequest&) {
    // The decision carries the scope that admitted the call, and the router must copy it into the
    // invocation before the handler runs.
    return AccessDecision(true, ScopeValues{{Json{{"url", "ms-settings:privacy-webcam"}}}, {}});
  };
  spec.invoke = [&seen](Invocation& invocation) {
    seen = invocation.scope;
    invocation.responder.resolve(nullptr);
    return true;
  };
  auto invocation = call("known", routed);
  route_invocation(spec, invocation, plugins_of(routed));
  ASSERT_EQ(seen.allow.size(), 1u);
  EXPECT_EQ(seen.allow[0]["url"], "ms-settings:privacy-webcam");
}

TEST(Routing, AccessSeesTheCallerAsTheHostKnowsIt) {
  Routed routed;
  ShellSpec spec;
  std::vector<std::string> seen;
  spec.access = [&seen](const AccessRequest& request) {
    seen = {request.command, request.window, request.webview, request.local_page ? "local" : "remote",
            request.page_url.value_or("-")};
    // Refusing is enough here, since only the request as the check saw it is compared.
    return false;
  };
  auto invocation = call("anything", routed, "login");
  invocation.local_page = false;
  invocation.page_url = "https://example.test/login";
  route_invocation(spec, invocation, plugins_of(routed));
  EXPECT_EQ(seen, (std::vector<std::string>{"anything", "login", "login", "remote", "https://example.test/login"}));
}

TEST(Routing, HandlerThatAnsweredAndThenThrewKeepsItsAnswer) {
  Routed routed;
  ShellSpec spec;
  spec.access = [](const AccessRequest&) { return true; };
  // The return type is written out because the body ends in a throw; without a return statement it
  // would be deduced as void.
  spec.invoke = [](Invocation& invocation) -> bool {
    invocation.responder.resolve(1);
    throw std::runtime_error("late");
  };
  auto invocation = call("known", routed);
  route_invocation(spec, invocation, plugins_of(routed));
  // The router's own answer to the exception finds the responder already spent, so the page gets
  // the handler's 1 and nothing after it.
  ASSERT_EQ(routed.replies.size(), 1u);
  EXPECT_TRUE(routed.replies[0].ok);
}

}  // namespace
}  // namespace quorin::shell
