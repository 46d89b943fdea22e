#pragma once
// The program's own start-up on the Qt shell, for tests: the shell assembled from the embedded
// context under an identifier of the test's (so it never hands over to a running copy), started,
// and its main page loaded. Script run in the main page answers through the event "probe".
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "config/startup_context.h"
#include "platform/shell/qt/qt_shell.h"
#include "src/app/invoke_chain.h"
#include "src/app/main_window.h"
#include "src/app/startup.h"
#include "src/lib/windows/state.h"
#include "src/native_voice/glue/media_room.h"

namespace quorin::testing {

// What the test host sets that the program itself never does.
struct TestHost {
  // The native voice capability a page needs before it hands a call's sound to the session.
  bool grant_safe_receive_levels = false;
  // Sees each answer the program gives a page's command, on whichever thread answers it.
  std::function<void(const std::string& command, const shell::Reply& reply)> on_reply;
};

class QtProgram {
 public:
  QtProgram() = default;
  QtProgram(const QtProgram&) = delete;
  QtProgram& operator=(const QtProgram&) = delete;
  ~QtProgram() {
    if (shell) shell->app().state().get<Boot>()->ready.store(true);
    shell.reset();
  }

  // None once the main page has loaded, else what went wrong.
  std::optional<std::string> start(const std::string& identifier_suffix, TestHost host = {}) {
    using namespace std::chrono_literals;
    // As the program's own start does: the native session trusts the media room's certificate.
    native_voice_glue::trust_media_room_certificate(native_voice_glue::media_room_setting_from_environment());
    auto context = config::build_context();
    if (!context) return context.error();
    auto spec = startup::assemble(*context, {});
    spec.identifier += identifier_suffix;
    if (host.grant_safe_receive_levels) {
      auto voice = native_voice_glue::program_environment();
      voice.grant_safe_receive_levels = true;
      spec.invoke = invoke_chain_with(std::move(voice));
    }
    if (host.on_reply) {
      spec.invoke = [inner = std::move(spec.invoke), tap = std::move(host.on_reply)](shell::Invocation& call) {
        call.responder = shell::Responder([tap, command = call.command, page = call.responder](shell::Reply reply) {
          tap(command, reply);
          page.answer(std::move(reply));
        });
        return inner(call);
      };
    }
    auto page_load = spec.page_load;
    spec.page_load = [this, page_load](shell::App& app, const shell::PageLoadEvent& event) {
      page_load(app, event);
      if (event.label == "main" && event.phase == shell::PageLoadPhase::finished) {
        std::lock_guard lock(mutex_);
        ++main_loads_;
      }
    };
    static char name[] = "quorin_test";
    static char* argv[] = {name, nullptr};
    auto built = shell::qt::build_shell(std::move(spec), 1, argv);
    if (!built) return built.error();
    shell = std::move(*built);
    if (!shell->start(main_window::handle_run_event)) return "the shell did not start";
    shell->app().listen("probe", [this](const shell::PageEvent& event) {
      std::lock_guard lock(mutex_);
      answers_.push_back(shell::Json::parse(event.payload, nullptr, false));
    });
    if (!shell->spin_until([this] { return main_loads() > 0; }, 60s)) return "the main page never finished loading";
    return std::nullopt;
  }

  // Runs script in the main page that emits "probe" with a value; that value, or none.
  std::optional<shell::Json> ask(const std::string& script, std::chrono::seconds limit) {
    const auto before = answers();
    if (!shell->app().eval("main", script)) return std::nullopt;
    if (!shell->spin_until([&] { return answers() > before; }, limit)) return std::nullopt;
    std::lock_guard lock(mutex_);
    return answers_.back();
  }

  int main_loads() {
    std::lock_guard lock(mutex_);
    return main_loads_;
  }

  std::unique_ptr<shell::qt::QtShell> shell;

 private:
  std::size_t answers() {
    std::lock_guard lock(mutex_);
    return answers_.size();
  }

  std::mutex mutex_;
  std::vector<shell::Json> answers_;
  int main_loads_ = 0;
};

}  // namespace quorin::testing
