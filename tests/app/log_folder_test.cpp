#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/shell/headless/headless_shell.h"
#include "src/app/log_folder.h"
#include "src/app/invoke_chain.h"

namespace quorin::log_folder {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class LogFolder : public ::testing::Test {
 protected:
  LogFolder() : root(fs::temp_directory_path() / ("quorin-logs-" + std::to_string(::getpid()))) {
    fs::remove_all(root);
    fs::create_directories(root);
    host = std::make_unique<shell::headless::HeadlessShell>(shell::ShellSpec{});
  }
  ~LogFolder() override { fs::remove_all(root); }

  commands::Outcome open(std::string_view window, Clock::time_point at, FolderService service) {
    return open_logs_dir(*host, window, limiter, at, service);
  }
  FolderService folder_at(fs::path path) {
    return [path] { return std::expected<fs::path, std::string>(path); };
  }

  fs::path root;
  std::unique_ptr<shell::headless::HeadlessShell> host;
  Limiter limiter;
  const Clock::time_point start = Clock::now();
};

TEST_F(LogFolder, CreatesAndOpensTheFolderAtMostOnceInTwoSeconds) {
  const auto folder = root / "ru.example app" / "logs";
  auto first = open("main", start, folder_at(folder));
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(*first, folder.string());
  EXPECT_TRUE(fs::is_directory(folder));
  ASSERT_EQ(host->opened_urls().size(), 1u);
  EXPECT_EQ(host->opened_urls()[0], file_url(folder));
  EXPECT_NE(host->opened_urls()[0].find("ru.example%20app/logs"), std::string::npos);

  EXPECT_EQ(open("main", start + 1999ms, folder_at(folder)).error(), "слишком часто");
  EXPECT_TRUE(open("main", start + 2s, folder_at(folder)));
  EXPECT_EQ(host->opened_urls().size(), 2u);
}

TEST_F(LogFolder, OtherWindowsAreRefusedWithoutCounting) {
  EXPECT_EQ(open("offline", start, folder_at(root)).error(), "не для этого окна");
  EXPECT_EQ(open("login", start, folder_at(root)).error(), "не для этого окна");
  EXPECT_TRUE(open("main", start + 1ms, folder_at(root)));
  EXPECT_TRUE(host->opened_urls().size() == 1u);
}

TEST_F(LogFolder, FailuresAfterTheLimiterStillCount) {
  auto unavailable =
      open("main", start, [] { return std::expected<fs::path, std::string>(std::unexpected("no home folder")); });
  EXPECT_EQ(unavailable.error(), "no home folder");
  EXPECT_EQ(open("main", start + 1s, folder_at(root)).error(), "слишком часто");

  // A file stands where a parent folder must go.
  std::ofstream(root / "blocker") << "x";
  const auto folder = root / "blocker" / "logs";
  auto blocked = open("main", start + 3s, folder_at(folder));
  ASSERT_FALSE(blocked);
  EXPECT_TRUE(blocked.error().starts_with(folder.string() + " \u00B7 ")) << blocked.error();
  EXPECT_GT(blocked.error().size(), folder.string().size() + 4);
  EXPECT_TRUE(host->opened_urls().empty());
}

TEST_F(LogFolder, ReachedThroughTheChainFromTheMainWindow) {
  ASSERT_EQ(::setenv("XDG_DATA_HOME", root.c_str(), 1), 0);
  shell::ShellSpec spec;
  spec.invoke = invoke_chain;
  spec.access = [](const shell::AccessRequest&) { return true; };
  shell::headless::HeadlessShell shell(std::move(spec));
  ASSERT_TRUE(shell.start([](shell::App&, shell::RunEvent&) {}));
  for (const char* label : {"main", "offline"}) {
    shell::WindowOptions window;
    window.label = label;
    window.url = "index.html";
    ASSERT_TRUE(shell.create_window(window));
  }
  auto refused = shell.invoke("offline", shell.window("offline")->url, "open_logs_dir", shell::Json::object()).get();
  EXPECT_EQ(refused.value, "не для этого окна");
  auto reply = shell.invoke("main", shell.window("main")->url, "open_logs_dir", shell::Json{{"x", 1}}).get();
  ASSERT_TRUE(reply.ok) << reply.value.dump();
  EXPECT_TRUE(reply.value.get<std::string>().starts_with(root.string() + "/"));
  EXPECT_TRUE(reply.value.get<std::string>().ends_with("/logs"));
  EXPECT_TRUE(fs::is_directory(reply.value.get<std::string>()));
  ::unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace quorin::log_folder
