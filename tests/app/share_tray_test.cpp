// The tray's share entry and the continue notice, in the in-process shell.
#include <gtest/gtest.h>

#include "platform/shell/headless/headless_shell.h"
#include "src/app/share_tray.h"
#include "src/app/tray_menu.h"
#include "src/native_share/state.h"
#include "src/screen_capture/gate.h"
#include "src/screen_capture/states.h"
#include "src/toasts/queue.h"

namespace quorin::screen_share_tray {
namespace {

using namespace std::chrono_literals;

class ShareTray : public ::testing::Test {
 protected:
  void SetUp() override {
    auto [sender, receiver] = channel::make<toasts::ToastRequest>();
    toasts_in.emplace(std::move(receiver));
    shell::ShellSpec spec;
    spec.managed = {[sender = std::move(sender)](shell::StateRegistry& r) mutable {
      r.manage_once(std::make_shared<screen_capture::ЗвукПоказа>());
      r.manage_once(std::make_shared<screen_capture::КартинкаПоказа>());
      r.manage_once(std::make_shared<native_share::ПоказНатив>());
      r.manage_once(std::make_shared<ScreenShareTray>(tray::menu("QUORIN")));
      r.manage_once(std::make_shared<toasts::ToastQueue>(toasts::ToastQueue{std::move(sender)}));
    }};
    spec.access = [](const shell::AccessRequest&) { return true; };
    host = std::make_unique<shell::headless::HeadlessShell>(std::move(spec));
    ASSERT_TRUE(host->start([](shell::App&, shell::RunEvent&) {}));
    for (const char* label : {"main", "other"}) {
      shell::WindowOptions options;
      options.label = label;
      options.url = "index.html";
      ASSERT_TRUE(host->create_window(options));
    }
    ASSERT_TRUE(tray::build_icon(*host, tray::menu("QUORIN"), std::nullopt, "QUORIN"));
  }

  std::vector<std::string> menu_ids() const {
    std::vector<std::string> ids;
    for (const auto& item : host->tray("main")->options.menu) ids.push_back(item.id);
    return ids;
  }
  std::vector<toasts::ToastRequest> toasts() {
    std::vector<toasts::ToastRequest> out;
    while (auto request = toasts_in->receive(0ms)) out.push_back(std::move(*request));
    return out;
  }

  std::optional<channel::Receiver<toasts::ToastRequest>> toasts_in;
  std::unique_ptr<shell::headless::HeadlessShell> host;
};

TEST_F(ShareTray, SharingTwiceInsertsTheStopItemOnceAtPositionOne) {
  set_sharing(*host, true);
  set_sharing(*host, true);
  EXPECT_EQ(menu_ids(), (std::vector<std::string>{"show", "stop-share", "reload", "quit"}));
  EXPECT_EQ(host->tray("main")->options.menu[1].text, "Остановить показ");
  EXPECT_EQ(host->state().get<ScreenShareTray>()->sequence, 1u);
  set_sharing(*host, false);
  EXPECT_EQ(menu_ids(), (std::vector<std::string>{"show", "reload", "quit"}));
  auto requests = toasts();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(std::get<toasts::Remove>(requests[0]).tag, "screen-share-1");
}

TEST_F(ShareTray, ClosingTheMainWindowMidShareSaysSoOnce) {
  notice_on_main_close(*host);
  EXPECT_TRUE(toasts().empty());
  set_sharing(*host, true);
  notice_on_main_close(*host);
  notice_on_main_close(*host);
  auto requests = toasts();
  ASSERT_EQ(requests.size(), 1u);
  const auto& toast = std::get<toasts::Show>(requests[0]).toast;
  EXPECT_EQ(toast, (records::Тост{0, "screen-share-1", "Показ экрана продолжается",
                                  "Остановить показ можно в меню трея.", "", "", true}));
  set_sharing(*host, false);
  set_sharing(*host, true);
  (void)toasts();
  notice_on_main_close(*host);
  requests = toasts();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(std::get<toasts::Show>(requests[0]).toast.tag, "screen-share-2");
}

TEST_F(ShareTray, AnEndedShareTakesItsEntryAwayOnlyWhenAGenerationMoved) {
  set_sharing(*host, true);
  check_share_ended(*host);
  EXPECT_EQ(menu_ids().size(), 4u);
  (void)screen_capture::capture_slot::cancel_current(host->state().get<native_share::ПоказНатив>()->capture->gate);
  check_share_ended(*host);
  EXPECT_EQ(menu_ids().size(), 3u);
  auto requests = toasts();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(std::get<toasts::Remove>(requests[0]).tag, "screen-share-1");
}

TEST_F(ShareTray, ABusyStateIsTriedAgainOnALaterTurn) {
  auto state = host->state().get<ScreenShareTray>();
  {
    std::lock_guard held(state->mutex);
    set_sharing(*host, true);
  }
  EXPECT_EQ(menu_ids().size(), 3u);
  host->run_pending();
  EXPECT_EQ(menu_ids().size(), 4u);
}

TEST_F(ShareTray, StopShareSpeaksToTheMainPageOnly) {
  host->listen_in_page("main", "tray-stop-screen-share");
  host->listen_in_page("other", "tray-stop-screen-share");
  tray::on_event(*host, {shell::TrayEventKind::menu_item, "main", "stop-share"});
  host->run_pending();
  auto count = [&](const char* label) {
    std::size_t n = 0;
    for (const auto& e : host->window(label)->received) n += e.name == "tray-stop-screen-share";
    return n;
  };
  EXPECT_EQ(count("main"), 1u);
  EXPECT_EQ(count("other"), 0u);
}

}  // namespace
}  // namespace quorin::screen_share_tray
