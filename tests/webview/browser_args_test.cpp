#include <gtest/gtest.h>

#include <cstdlib>

#include "src/lib/webview/browser_args.h"

namespace quorin::browser_args {
namespace {

const std::string all_five =
    "--disable-http2 --autoplay-policy=no-user-gesture-required --disable-background-timer-throttling "
    "--disable-renderer-backgrounding --disable-backgrounding-occluded-windows";

struct ArgsCase {
  const char* name;
  std::optional<std::string> current;
  std::string expected;
};

TEST(BrowserArgs, RequiredValue) {
  const ArgsCase cases[] = {
      {"unset", std::nullopt, all_five},
      {"empty", "", all_five},
      {"first flag present", "--disable-http2", all_five},
      {"tabs and line breaks collapse",
       "--disable-http2\t\t--autoplay-policy=no-user-gesture-required\n"
       "--disable-background-timer-throttling  --disable-renderer-backgrounding\r\n"
       "--disable-backgrounding-occluded-windows ",
       all_five},
      {"unicode white space separates", "--foo\u00a0--bar\u3000--disable-http2", "--foo --bar " + all_five},
      {"forbidden removed everywhere",
       "--auto-accept-camera-and-microphone-capture --x --auto-accept-camera-and-microphone-capture --y",
       "--x --y " + all_five},
      {"other autoplay policy stays", "--autoplay-policy=user-gesture-required",
       "--autoplay-policy=user-gesture-required " + all_five},
      {"flag inside a longer token still appended", "--disable-http2x", "--disable-http2x " + all_five},
      {"invalid utf-8 replaced", std::string("--a \xff\xfe"), all_five},
      {"surrogate encoded is invalid", std::string("\xed\xa0\x80"), all_five},
  };
  for (const auto& c : cases) EXPECT_EQ(required_value(c.current), c.expected) << c.name;
}

TEST(BrowserArgs, EnvironmentWrittenOnlyWhenChanged) {
  setenv(variable.data(), all_five.c_str(), 1);
  const char* before = std::getenv(variable.data());
  auto flags = apply_to_environment();
  EXPECT_EQ(std::getenv(variable.data()), before) << "an unchanged value must not be written";
  EXPECT_EQ(flags.size(), 5u);

  setenv(variable.data(), "--disable-http2\t--x", 1);
  apply_to_environment();
  EXPECT_EQ(std::string(std::getenv(variable.data())), "--disable-http2 --x" + all_five.substr(15));
  unsetenv(variable.data());
}

}  // namespace
}  // namespace quorin::browser_args
