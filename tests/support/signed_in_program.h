#pragma once
// The program on the Qt shell signed in at the stand-in service as its Alice, for the tests that
// walk the signed-in page: the stand-in's steps (tests/desktop_qt/service_steps.mjs) answer one
// line each, and page expressions are read back through the event "probe".
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/qt_program.h"

namespace quorin::testing {

class SignedInProgram {
 public:
  // None once the stand-in runs and the program's main page has loaded, else what went wrong.
  // `service_arguments` follow the steps script's path on its command line.
  std::optional<std::string> start(const std::string& identifier_suffix,
                                   const std::vector<std::string>& service_arguments = {}) {
    using namespace std::chrono_literals;
    std::vector<std::string> command{
        "node", std::string(std::getenv("QUORIN_SOURCE_DIR")) + "/tests/desktop_qt/service_steps.mjs"};
    command.insert(command.end(), service_arguments.begin(), service_arguments.end());
    service = std::make_unique<test_support::ChildProcess>(command);
    auto origin = service->read_line(60s);
    if (!origin || !origin->starts_with("http://")) return "the stand-in did not start";
    setenv("QUORIN_SERVICE_ORIGIN", origin->c_str(), 1);

    program = std::make_unique<QtProgram>();
    return program->start(identifier_suffix);
  }

  // None once Alice's signed-in frame is up, else what went wrong.
  std::optional<std::string> sign_in() {
    using namespace std::chrono_literals;
    auto& app = program->shell->app();

    // Alice signs in as her app sign-in would leave her: the shell keeps her token.
    auto token = step("token");
    if (token.empty()) return "the stand-in gave no token";
    const int loads = program->main_loads();
    if (!app.eval("main", "window.__QUORIN_INTERNALS__.emit('app-token-store', " + shell::Json(token).dump() +
                              "); setTimeout(() => location.reload(), 500)"))
      return "the page took no token";
    if (!program->shell->spin_until([&] { return program->main_loads() > loads; }, 60s)) return "no reload";
    if (!program->shell->spin_until([this] { return probe("!!document.querySelector('.title-bar')") == true; }, 90s))
      return "the signed-in frame never came";
    // The first, signed-out start asked for the login window; signed in, it has no part to play.
    if (app.window_exists("login") && !app.destroy_window("login")) return "the login window stayed";
    return std::nullopt;
  }

  // One line to the stand-in's steps and its answer.
  std::string step(const std::string& line) {
    service->write_line(line);
    return service->read_line(std::chrono::seconds(60)).value_or("");
  }

  // The value of a page expression (awaited), or null.
  shell::Json probe(const std::string& expression) {
    auto answer = program->ask("Promise.resolve().then(() => " + expression +
                                   ").then(v => window.__QUORIN_INTERNALS__.emit('probe', {v}),"
                                   " e => window.__QUORIN_INTERNALS__.emit('probe', {e: String(e)}))",
                               std::chrono::seconds(30));
    return answer && answer->contains("v") ? (*answer)["v"] : shell::Json(nullptr);
  }

  // The program goes before the stand-in it talks to.
  ~SignedInProgram() { program.reset(); }

  std::unique_ptr<test_support::ChildProcess> service;
  std::unique_ptr<QtProgram> program;
};

}  // namespace quorin::testing
