// The offline page of the program's own Qt shell asks for the diagnosis as it opens and shows the
// probe's three rows about the service's host, whatever this machine's network says of it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "src/lib/windows/front.h"
#include "src/net_probe/probe.h"
#include "tests/support/qt_program.h"

namespace quorin {
namespace {

using namespace std::chrono_literals;
using Json = shell::Json;

TEST(OfflinePage, TheDiagnosisRowsOfTheProbeAreShown) {
  const auto home = std::filesystem::temp_directory_path() / ("quorin-offline-qt-" + std::to_string(::getpid()));
  std::filesystem::create_directories(home);
  setenv("XDG_DATA_HOME", home.c_str(), 1);
  testing::QtProgram program;
  auto failure = program.start(".offline-test");
  ASSERT_FALSE(failure) << *failure;
  auto& app = program.shell->app();
  show_offline_page(app);
  ASSERT_TRUE(program.shell->spin_until([&] { return app.window_exists("offline"); }, 30s));

  Json rows;
  program.shell->app().listen(
      "probe", [&](const shell::PageEvent& event) { rows = Json::parse(event.payload, nullptr, false); });
  // Name resolution here may fail or take the resolver's own time; each port then waits 4 s at most.
  ASSERT_TRUE(program.shell->spin_until(
      [&] {
        app.eval("offline",
                 "window.__QUORIN_INTERNALS__.emit('probe', {rows: [...document.querySelectorAll('.rows li')].map(e =>"
                 " e.textContent), verdict: document.querySelector('.verdict strong')?.textContent ?? ''})");
        program.shell->spin_until([] { return false; }, 200ms);
        return rows.is_object() && rows["rows"].size() >= 3;
      },
      90s))
      << rows.dump();
  const std::string all = rows["rows"].dump();
  for (auto name : {net_probe::kDnsStep, net_probe::kHttpsStep, net_probe::kHttpStep})
    EXPECT_NE(all.find(name), std::string::npos) << name << " in " << all;
  EXPECT_EQ(rows["verdict"].get<std::string>().find("Проверка не отработала"), std::string::npos) << rows.dump();
  std::filesystem::remove_all(home);
}

}  // namespace
}  // namespace quorin
