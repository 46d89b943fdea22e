// The tray's unread and speaking badge, its tooltip, and the badge on the main window's icon.
#include <gtest/gtest.h>

#include "platform/shell/headless/headless_shell.h"
#include "src/app/tray_badge.h"

namespace quorin::tray {
namespace {

class Badge : public ::testing::Test {
 protected:
  void SetUp() override {
    shell::ShellSpec spec;
    spec.access = [](const shell::AccessRequest&) { return true; };
    host = std::make_unique<shell::headless::HeadlessShell>(std::move(spec));
    ASSERT_TRUE(host->start([](shell::App&, shell::RunEvent&) {}));
    shell::WindowOptions main;
    main.label = "main";
    main.url = "index.html";
    ASSERT_TRUE(host->create_window(main));
  }
  void make_tray() { ASSERT_TRUE(build_icon(*host, menu("QUORIN"), shell::Bytes{1, 2, 3}, "QUORIN")); }

  TrayBadgeState state{"QUORIN", shell::Bytes{1, 2, 3}, BadgePngs{{0x89, 's'}, {0x89, 'u'}, {0x89, 'b'}}};
  std::unique_ptr<shell::headless::HeadlessShell> host;
};

TEST(BadgeText, OneToEightCharactersWithoutControls) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {R"("9+")", "9+"},
      {R"("ёжикёжик")", "ёжикёжик"},
      {R"("ёжикёжикё")", std::nullopt},
      {R"("")", std::nullopt},
      {"null", std::nullopt},
      {"9", std::nullopt},
      {R"("a\u0007")", std::nullopt},
      {R"("a\u0085")", std::nullopt},
      {"{", std::nullopt},
  };
  for (const auto& [payload, want] : cases) EXPECT_EQ(parse_badge_text(payload), want) << payload;
}

TEST_F(Badge, UnreadWhileSpeakingGivesTheFourthVariantAndTheTooltipNamesTheCount) {
  make_tray();
  on_tray_unread(*host, state, R"("9+")");
  EXPECT_EQ(host->tray("main")->options.icon_png, state.images.unread);
  EXPECT_EQ(host->tray("main")->options.tooltip, "QUORIN · непрочитанных: 9+");
  on_voice_speaking(*host, state, "true");
  EXPECT_EQ(state.applied_variant, 3);
  EXPECT_EQ(host->tray("main")->options.icon_png, state.images.unread_speaking);
  on_voice_speaking(*host, state, "false");
  EXPECT_EQ(state.applied_variant, 2);
  on_tray_unread(*host, state, "null");
  EXPECT_EQ(host->tray("main")->options.icon_png, (shell::Bytes{1, 2, 3}));
  EXPECT_EQ(host->tray("main")->options.tooltip, "QUORIN");
}

TEST_F(Badge, TheSameStateReachesTheTrayOnce) {
  make_tray();
  on_voice_speaking(*host, state, "true");
  ASSERT_TRUE(host->set_tray_tooltip("main", "changed behind our back"));
  on_voice_speaking(*host, state, "true");
  EXPECT_EQ(host->tray("main")->options.tooltip, "changed behind our back");
}

TEST_F(Badge, WithoutATrayNothingCountsAsApplied) {
  on_voice_speaking(*host, state, "true");
  EXPECT_FALSE(state.applied_tooltip);
  make_tray();
  refresh(*host, state);
  EXPECT_EQ(host->tray("main")->options.icon_png, state.images.speaking);
}

TEST_F(Badge, TheWindowBadgeTakesAnImageAndAnythingElseClearsIt) {
  const shell::Bytes png{0x89, 'P', 'N', 'G', 0x0D, 0x0A};
  taskbar::on_badge(*host, "[137, 80, 78, 71, 13, 10]");
  EXPECT_EQ(host->window("main")->badge, png);
  taskbar::on_badge(*host, "[1, 2, 3]");
  EXPECT_TRUE(host->window("main")->badge.empty());
  for (const char* payload : {"null", "[]", "[137, 80, 78, 71, 300]", "\"png\""}) {
    taskbar::on_badge(*host, "[137, 80, 78, 71, 13, 10]");
    taskbar::on_badge(*host, payload);
    EXPECT_TRUE(host->window("main")->badge.empty()) << payload;
  }
}

}  // namespace
}  // namespace quorin::tray
