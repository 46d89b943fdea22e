#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/log.h"

namespace quorin::log {
namespace {

TEST(Log, LineFormatIsUtcWithBracketedFields) {
  using namespace std::chrono;
  auto when = sys_days{year{2026} / 3 / 4} + hours{5} + minutes{6} + seconds{7};
  EXPECT_EQ(format_line(spdlog::level::warn, "app_lib::webview", "[окно] сбой", when),
            "[2026-03-04][05:06:07][WARN][app_lib::webview] [окно] сбой\n");
  EXPECT_EQ(format_line(spdlog::level::err, "app_lib", "x", when), "[2026-03-04][05:06:07][ERROR][app_lib] x\n");
}

TEST(Log, FileHoldsInformationWarningsAndErrorsButNoDebugAndRotates) {
  auto folder = std::filesystem::temp_directory_path() / ("quorin-log-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  ASSERT_TRUE(init({folder, "QUORIN.log", 4096, 3}));
  auto logger = to("app_lib::test");
  logger->debug("debug line");
  logger->info("info line");
  logger->warn("warn line");
  logger->error("error line");
  logger->flush();
  {
    std::ifstream in(folder / "QUORIN.log");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text.find("debug line"), std::string::npos);
    EXPECT_NE(text.find("[INFO][app_lib::test] info line"), std::string::npos);
    EXPECT_NE(text.find("[WARN][app_lib::test] warn line"), std::string::npos);
    EXPECT_NE(text.find("[ERROR][app_lib::test] error line"), std::string::npos);
  }
  for (int i = 0; i < 400; ++i) logger->warn("filler line number {}", i);
  logger->flush();
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    ++files;
    EXPECT_LE(entry.file_size(), 4096u);
  }
  EXPECT_EQ(files, 4) << "the live file and three rotated ones";
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace quorin::log
