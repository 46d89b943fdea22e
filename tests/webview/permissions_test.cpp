#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "config/url.h"
#include "src/lib/windows/state.h"
#include "src/lib/webview/permissions.h"

namespace quorin::webview {
namespace {

std::optional<config::Url> url(const char* text) {
  if (!text) return std::nullopt;
  auto parsed = config::parse_url(text);
  if (!parsed) return std::nullopt;
  return *parsed;
}

constexpr const char* own = "quorin://localhost/index.html";

TEST(LocalBuildUrl, SchemeHostAndPortOnly) {
  struct Case {
    const char* text;
    bool local;
  };
  const Case cases[] = {
      {"quorin://localhost/", true},       {"quorin://localhost/deep/page?q#f", true},
      {"quorin://localhost", true},        {"quorin://localhost:1/", false},
      {"quorin://user@localhost/", false}, {"quorin://:pw@localhost/", false},
      {"quorin://localhost.evil/", false}, {"https://localhost/", false},
      {"http://localhost/", false},        {"https://quoval.ru/", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_local_build_url(std::string_view(c.text)), c.local) << c.text;
}

TEST(CapturePermission, MainWindowOnItsOwnPagesOnly) {
  struct Case {
    const char* label;
    const char* page;
    const char* request;
    bool allowed;
  };
  const Case cases[] = {
      {"main", own, "quorin://localhost/", true},
      {"main", own, nullptr, false},
      {"main", nullptr, "quorin://localhost/", false},
      {"main", "https://localhost/", "quorin://localhost/", false},
      {"main", own, "https://localhost/", false},
      {"main", own, "quorin://localhost:8080/", false},
      {"main", own, "quorin://user@localhost/", false},
      {"main", "https://quoval.ru/", "https://quoval.ru/", false},
      {"login", own, "quorin://localhost/", false},
      {"offline", own, "quorin://localhost/", false},
      {"screen-viewer", own, "quorin://localhost/", false},
      {"Main", own, "quorin://localhost/", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(capture_allowed(c.label, url(c.page), url(c.request)), c.allowed)
        << c.label << " " << (c.page ? c.page : "-") << " " << (c.request ? c.request : "-");
  }
}

TEST(ClipboardPermission, GestureAndOriginPerWindow) {
  LoginState login;
  {
    std::lock_guard lock(login.mutex);
    login.fields.trip = std::string(64, 'a');
    login.fields.origin = "https://quoval.ru";
  }
  struct Case {
    const char* label;
    bool gesture;
    const char* page;
    const char* request;
    bool allowed;
  };
  const Case cases[] = {
      {"main", true, own, "quorin://localhost/", true},
      {"main", false, own, "quorin://localhost/", false},
      {"main", true, own, "https://quoval.ru/", false},
      {"login", true, "https://quoval.ru/login", "https://quoval.ru/", true},
      {"login", true, "https://quoval.ru/login", "https://quoval.ru:443/", true},
      {"login", false, "https://quoval.ru/login", "https://quoval.ru/", false},
      {"login", true, "https://quoval.ru/login", "https://quoval.ru:8443/", false},
      {"login", true, "https://quoval.ru/login", "https://user@quoval.ru/", false},
      {"login", true, "https://quoval.ru/login", "https://quoval.ru.evil/", false},
      {"login", true, "https://quoval.ru.evil/", "https://quoval.ru.evil/", false},
      {"login", true, "https://cdn.quoval.ru/", "https://cdn.quoval.ru/", false},
      {"login", true, "https://steamcommunity.com/", "https://quoval.ru/", false},
      {"login", true, "http://quoval.ru/", "http://quoval.ru/", false},
      {"login", true, nullptr, "https://quoval.ru/", false},
      {"login", true, "https://quoval.ru/", nullptr, false},
      {"offline", true, own, "quorin://localhost/", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(clipboard_read_allowed(login, c.label, c.gesture, url(c.page), url(c.request)), c.allowed)
        << c.label << " " << c.gesture << " " << (c.page ? c.page : "-") << " " << (c.request ? c.request : "-");
  }
  // Once the login has ended its origin counts no more.
  {
    std::lock_guard lock(login.mutex);
    login.fields = {};
  }
  EXPECT_FALSE(clipboard_read_allowed(login, "login", true, url("https://quoval.ru/"), url("https://quoval.ru/")));
}

}  // namespace
}  // namespace quorin::webview
