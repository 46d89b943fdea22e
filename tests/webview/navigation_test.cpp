#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "config/url.h"
#include "platform/shell/headless/headless_shell.h"
#include "src/lib/windows/state.h"
#include "src/lib/webview/navigation_guard.h"

namespace quorin {
namespace {

TEST(ShellPageUrl, OwnPagesOnly) {
  struct Case {
    std::string url;
    bool shell_page;
  };
  const Case cases[] = {
      {"quorin://localhost/", true},
      {"quorin://localhost/index.html?x=1#y", true},
      {"QUORIN://localhost/index.html", true},   // schemes compare lower-cased
      {"quorin://LOCALHOST/index.html", false},  // a host of the shell's own scheme keeps its case
      {"quorin://localhost:8080/", true},
      {"quorin://localhost.evil/", false},
      {"quorin://evil/", false},
      {"quorin://user@evil/", false},
      {"http://localhost/", false},  // the shell serves no http form of its pages
      {"https://localhost/", false},
      {"http://127.0.0.1:5173/", false},
      {"about:blank", true},
      {"about:blank#x", false},
      {"about:blank?x", false},
      {"about:srcdoc", false},
      {"ABOUT:blank", false},  // compared as the whole text
      {"blob:quorin://localhost/5f1c", true},
      {"blob:https://quoval.ru/5f1c", false},
      {"blob:not a url", false},
      {"https://quoval.ru/", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"data:text/html,hi", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_shell_page_url(c.url), c.shell_page) << c.url;
}

TEST(LoginNavigationFilter, LoginOriginAndTheGameStoreOverHttpsOnly) {
  auto login = config::parse_url("https://quoval.ru/?app=1");
  ASSERT_TRUE(login);
  struct Case {
    std::string url;
    bool allowed;
  };
  const Case cases[] = {
      {"https://quoval.ru/login", true},
      {"https://quoval.ru:443/x", true},
      {"HTTPS://QUOVAL.RU/x", true},
      {"https://quoval.ru:444/x", false},
      {"http://quoval.ru/x", false},
      {"https://user@quoval.ru/x", false},
      {"https://:pw@quoval.ru/x", false},
      {"https://quoval.ru@evil.example/x", false},
      {"https://quoval.ru.evil/x", false},
      {"https://evil.quoval.ru/x", false},
      {"https://cdn.quoval.ru/x", false},
      {"https://quоval.ru/x", false},
      {"https://store.steampowered.com/login", true},
      {"https://store.steampowered.com:443/login", true},
      {"https://store.steampowered.com:8443/login", false},
      {"http://store.steampowered.com/login", false},
      {"https://steamcommunity.com/openid/login", true},
      {"https://user@steamcommunity.com/openid", false},
      {"https://steamcommunity.com.evil/openid", false},
      {"https://evil.steamcommunity.com/openid", false},
      {"about:blank", false},
      {"data:text/html,x", false},
      {"not a url", false},
  };
  for (const auto& c : cases) EXPECT_EQ(login::navigation_filter(*login, c.url), c.allowed) << c.url;
}

TEST(ScreenViewerNavigationFilter, BlankPagesOnly) {
  EXPECT_TRUE(screen_viewer::navigation_filter("about:blank"));
  EXPECT_TRUE(screen_viewer::navigation_filter("about:blank#quorin-screen-viewer"));
  for (auto url : {"about:blank#other", "about:srcdoc", "quorin://localhost/", "https://quoval.ru/", "ABOUT:BLANK"}) {
    EXPECT_FALSE(screen_viewer::navigation_filter(url)) << url;
  }
  EXPECT_TRUE(refuse_new_window("https://quoval.ru/")) << "taken, so nothing opens";
}

class MainNavigation : public ::testing::Test {
 protected:
  MainNavigation() {
    shell::ShellSpec spec;
    spec.managed = {[](shell::StateRegistry& registry) { registry.manage_once(std::make_shared<LoginState>()); }};
    host = std::make_unique<shell::headless::HeadlessShell>(std::move(spec));
    EXPECT_TRUE(host->start({}));
    shell::WindowOptions main;
    main.label = "main";
    main.url = "index.html";
    EXPECT_TRUE(host->create_window(main));
  }
  void open_login() {
    shell::WindowOptions login;
    login.label = "login";
    login.url = "https://quoval.ru/?app=1";
    ASSERT_TRUE(host->create_window(login));
  }
  std::unique_ptr<shell::headless::HeadlessShell> host;
};

TEST_F(MainNavigation, StaysOnItsPagesAndHandsWebLinksToTheSystem) {
  struct Case {
    std::string url;
    bool proceeds;
    bool opened;
  };
  const Case cases[] = {
      {"quorin://localhost/settings", true, false}, {"about:blank", true, false},
      {"blob:quorin://localhost/1", true, false},   {"https://example.org/", false, true},
      {"http://example.org/", false, true},         {"HTTPS://example.org/", false, true},
      {"mailto:someone@example.org", false, true},  {"tel:+70000000000", false, true},
      {"ftp://example.org/", false, false},         {"file:///etc/passwd", false, false},
      {"javascript:alert(1)", false, false},        {"about:srcdoc", false, false},
      {"http://localhost:5173/", false, true},
  };
  for (const auto& c : cases) {
    auto before = host->opened_urls().size();
    EXPECT_EQ(navigation_guard(*host, "main", c.url), c.proceeds) << c.url;
    EXPECT_EQ(host->opened_urls().size(), before + (c.opened ? 1 : 0)) << c.url;
  }
}

TEST_F(MainNavigation, OpensNothingWhileTheLoginWindowIsInFront) {
  open_login();
  ASSERT_TRUE(host->hide_window("main"));
  EXPECT_FALSE(navigation_guard(*host, "main", "https://example.org/"));
  EXPECT_TRUE(host->opened_urls().empty());
  ASSERT_TRUE(host->show_window("main"));
  EXPECT_FALSE(navigation_guard(*host, "main", "https://example.org/"));
  EXPECT_EQ(host->opened_urls().size(), 1u);
}

TEST_F(MainNavigation, EachWindowHasItsOwnRule) {
  // Other windows are not the main guard's business.
  EXPECT_TRUE(navigation_guard(*host, "offline", "https://example.org/"));
  EXPECT_TRUE(shell_navigation(*host, "offline", "https://example.org/"));
  EXPECT_FALSE(shell_navigation(*host, "screen-viewer", "https://example.org/"));
  EXPECT_TRUE(shell_navigation(*host, "screen-viewer", "about:blank"));
  // A login window that this shell did not open with a login address goes nowhere.
  open_login();
  EXPECT_FALSE(shell_navigation(*host, "login", "https://quoval.ru/x"));
  {
    auto state = host->state().get<LoginState>();
    std::lock_guard lock(state->mutex);
    state->window_address = "https://quoval.ru/?app=1";
  }
  EXPECT_TRUE(shell_navigation(*host, "login", "https://quoval.ru/x"));
  EXPECT_FALSE(shell_navigation(*host, "login", "https://evil.example/"));
  EXPECT_TRUE(host->opened_urls().empty());
}

}  // namespace
}  // namespace quorin
