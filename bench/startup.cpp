// Start-up to the main page painted: the context on its large stack, the Qt shell, the setup
// hook, and the embedded index page loaded and shown. One shell per process, so one measured
// iteration per run; tools/run-bench.sh repeats the run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "platform/shell/qt/qt_shell.h"
#include "src/lib/windows/state.h"
#include "src/app/main_window.h"
#include "src/app/startup.h"

namespace {

void StartupToMainPage(benchmark::State& state) {
  auto data_home = std::filesystem::temp_directory_path() / ("quorin-bench-" + std::to_string(::getpid()));
  setenv("XDG_DATA_HOME", data_home.c_str(), 1);
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quorin-bench-bus", 0);
  for (auto _ : state) {
    const auto begin = std::chrono::steady_clock::now();
    auto context = quorin::startup::build_context_on_large_stack();
    if (!context) return state.SkipWithError(context.error().c_str());
    auto spec = quorin::startup::assemble(*context, {});
    spec.identifier += ".bench";
    bool painted = false;
    auto page_load = spec.page_load;
    spec.page_load = [&](quorin::shell::App& app, const quorin::shell::PageLoadEvent& event) {
      page_load(app, event);
      if (event.label == "main" && event.phase == quorin::shell::PageLoadPhase::finished) painted = true;
    };
    static char name[] = "bench_startup";
    static char* argv[] = {name, nullptr};
    auto shell = quorin::shell::qt::build_shell(std::move(spec), 1, argv);
    if (!shell) return state.SkipWithError(shell.error().c_str());
    if (!(*shell)->start(quorin::main_window::handle_run_event)) return state.SkipWithError("setup failed");
    if (!(*shell)->spin_until([&] { return painted; }, std::chrono::seconds(60)))
      return state.SkipWithError("the main page never finished loading");
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    (*shell)->app().state().get<quorin::Boot>()->ready.store(true);
  }
  std::filesystem::remove_all(data_home);
}
BENCHMARK(StartupToMainPage)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
