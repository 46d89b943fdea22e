// The toast worker on a private session bus with a notification server of the test's own: what
// reaches Notify, replacement by tag, clicks and close reasons coming back, eviction, withdrawal,
// a missing bus and a hung server, signals from strangers, and the activator's method.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "platform/shell/qt/notification_bus.h"
#include "src/app/toast_thread.h"
#include "src/toasts/activator.h"
#include "src/toasts/launch.h"
#include "tests/support/fake_notification_server.h"
#include "tests/support/notification_bus_face.h"
#include "tests/support/log_capture.h"
#include "tests/support/private_session_bus.h"

namespace quorin {
namespace {

using namespace std::chrono_literals;
using test_support::FakeNotificationServer;

constexpr const char* app_id = "ru.dravonite.quoval.test";

bool spin_until(const std::function<bool()>& done, std::chrono::seconds limit = 30s) {
  return FakeNotificationServer::pump_until(done, limit);
}

class ToastsOnTheBus : public test_support::SessionBusSuite {
 protected:
  void TearDown() override {
    worker.reset();
    face.reset();
    notification_bus.reset();
    server.reset();
  }

  void start(std::vector<std::string> capabilities = {"actions", "body"}) {
    server = std::make_unique<FakeNotificationServer>(bus->address, std::move(capabilities));
    ASSERT_TRUE(server->ready());
    start_worker();
  }
  void start_worker() {
    notification_bus = std::make_unique<shell::qt::NotificationBus>("QUORIN");
    face = std::make_unique<test_support::NotificationBusFace>(*notification_bus);
    clicks = std::make_shared<toasts::ToastClickState>(toasts::ClickRoad{[this] { ++forward; },
                                                                         [this](const records::ToastClick& click) {
                                                                           std::lock_guard lock(mutex);
                                                                           page.push_back(click);
                                                                         }},
                                                       toasts::machine_clock());
    clicks->page_ready = true;
    auto [sender, receiver] = channel::make<toasts::ToastRequest>();
    requests.emplace(std::move(sender));
    auto started = toast_thread::start(*face, app_id, std::move(receiver), clicks);
    ASSERT_TRUE(started) << started.error();
    worker = std::move(*started);
  }

  void show(std::uint32_t id, std::string tag, std::string title = "Алиса", std::string body = "привет",
            bool silent = false) {
    requests->send(toasts::Show{
        records::Тост{id, std::move(tag), std::move(title), std::move(body), "/channels/1", "p.0", silent}});
  }
  // The notice the server was asked for last, once it has `count`.
  test_support::NotifyCall notified(std::size_t count) {
    EXPECT_TRUE(spin_until([&] { return server->notified().size() >= count; })) << "Notify " << count;
    auto all = server->notified();
    return all.size() >= count ? all[count - 1] : test_support::NotifyCall{};
  }
  std::vector<records::ToastClick> clicked() {
    std::lock_guard lock(mutex);
    return page;
  }
  bool tracked(const std::string& tag) {
    std::lock_guard lock(worker->registry->mutex);
    return worker->registry->entries.contains(tag);
  }

  std::unique_ptr<FakeNotificationServer> server;
  std::unique_ptr<shell::qt::NotificationBus> notification_bus;
  std::unique_ptr<test_support::NotificationBusFace> face;
  std::shared_ptr<toasts::ToastClickState> clicks;
  std::optional<channel::Sender<toasts::ToastRequest>> requests;
  std::shared_ptr<toast_thread::Thread> worker;
  std::mutex mutex;
  std::vector<records::ToastClick> page;
  int forward = 0;
};

TEST_F(ToastsOnTheBus, TheSummaryIsPlainAndTheBodyEscapedOnlyWhereTheServerReadsMarkup) {
  struct Case {
    std::vector<std::string> capabilities;
    std::string body;
  };
  const std::vector<Case> cases = {
      {{"actions", "body", "body-markup"}, "&lt;a href=&quot;x&quot;&gt;ссылка&lt;/a&gt; &amp;  \n"},
      {{"actions", "body"}, "<a href=\"x\">ссылка</a> &  \n"},
  };
  for (const auto& c : cases) {
    start(c.capabilities);
    show(1, "dm-1", "Алиса & <Боб>\r\n", "<a href=\"x\">ссылка</a> & \r\n", true);
    auto call = notified(1);
    EXPECT_EQ(call.app_name, "QUORIN");
    EXPECT_EQ(call.summary, "Алиса & <Боб> \n") << "the summary is never escaped";
    EXPECT_EQ(call.body, c.body);
    EXPECT_EQ(call.actions, (std::vector<std::string>{"default", "Открыть"}));
    EXPECT_EQ(call.hints, (std::map<std::string, std::string>{{"suppress-sound", "true"}, {"desktop-entry", app_id}}));
    EXPECT_EQ(call.replaces, 0u);
    show(2, "dm-2", "Боб", "", false);
    EXPECT_EQ(notified(2).hints, (std::map<std::string, std::string>{{"desktop-entry", app_id}})) << "sound allowed";
    TearDown();
  }
}

TEST_F(ToastsOnTheBus, ARepeatedTagReplacesTheNoticeItShows) {
  start();
  show(1, "dm-1");
  const auto first = notified(1);
  show(2, "dm-1", "Алиса снова");
  EXPECT_EQ(notified(2).replaces, first.id);
  show(3, "");
  show(4, "");
  EXPECT_EQ(notified(3).replaces, 0u);
  EXPECT_EQ(notified(4).replaces, 0u) << "untagged toasts differ by their ids";
  show(5, "dm-1");
  EXPECT_EQ(notified(5).replaces, first.id);
}

TEST_F(ToastsOnTheBus, AChosenToastGivesOneClickAndStrangersChangeNothing) {
  start();
  show(7, "dm-1");
  show(8, "dm-2");
  const auto first = notified(1);
  const auto second = notified(2);

  FakeNotificationServer::invoke_action_as_stranger(bus->address, first.id, "default");
  server->invoke_action(first.id, "evil");
  server->invoke_action(4242, "default");
  server->close_with(first.id, 99);
  server->invoke_action(second.id, "default");
  ASSERT_TRUE(spin_until([&] { return !clicked().empty(); }));
  ASSERT_EQ(clicked().size(), 1u);
  EXPECT_EQ(clicked()[0].serialize(), (records::ToastClick{8, "dm-2", "p.0", "/channels/1"}).serialize());
  EXPECT_TRUE(tracked("dm-1")) << "nothing the strangers sent touched the first toast";
  EXPECT_FALSE(tracked("dm-2"));

  // The same click again at once (a server that sends it twice): dropped.
  server->invoke_action(second.id, "default");
  server->invoke_action(first.id, "default");
  ASSERT_TRUE(spin_until([&] { return clicked().size() >= 2; }));
  EXPECT_EQ(clicked().size(), 2u);
  EXPECT_EQ(clicked()[1].id, 7u);
  EXPECT_EQ(forward, 2);
}

TEST_F(ToastsOnTheBus, CloseReasonsTwoAndThreeEndTheTrackingOneKeepsIt) {
  start();
  show(1, "expired");
  show(2, "dismissed");
  show(3, "hidden");
  show(4, "last");
  server->close_with(notified(1).id, 1);
  server->close_with(notified(2).id, 2);
  server->close_with(notified(3).id, 3);
  server->invoke_action(notified(4).id, "default");
  ASSERT_TRUE(spin_until([&] { return !clicked().empty(); }));
  EXPECT_TRUE(tracked("expired"));
  EXPECT_FALSE(tracked("dismissed"));
  EXPECT_FALSE(tracked("hidden"));
}

TEST_F(ToastsOnTheBus, The65thToastEvictsTheOldestWhoseRemovalStillClosesItAndClearClosesEveryOne) {
  start();
  for (std::uint32_t i = 0; i < 65; ++i) show(i, "t" + std::to_string(i));
  const auto oldest = notified(1);
  notified(65);
  // The server has the 65th call before the worker has its answer: the eviction is in once the
  // 65th is tracked (the 64th alone already fills the registry).
  ASSERT_TRUE(spin_until([&] { return tracked("t64"); }));
  {
    std::lock_guard lock(worker->registry->mutex);
    EXPECT_EQ(worker->registry->entries.size(), toasts::registry_limit);
  }
  EXPECT_FALSE(tracked("t0"));

  requests->send(toasts::Remove{"t0"});
  requests->send(toasts::Remove{""});
  requests->send(toasts::Remove{"never-shown"});
  ASSERT_TRUE(spin_until([&] { return !server->closed().empty(); }));
  EXPECT_EQ(server->closed(), std::vector<std::uint32_t>{oldest.id});

  requests->send(toasts::Clear{});
  ASSERT_TRUE(spin_until([&] { return server->closed().size() == 65; })) << server->closed().size();
  auto closed = server->closed();
  std::ranges::sort(closed);
  EXPECT_EQ(std::ranges::adjacent_find(closed), closed.end()) << "each id closed once";
  std::lock_guard lock(worker->registry->mutex);
  EXPECT_TRUE(worker->registry->entries.empty());
}

TEST_F(ToastsOnTheBus, WithoutABusOrAServiceTheWorkerSaysSoAndTakesTheNextRequest) {
  testing::LogCapture log;
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quorin-bus", 1);
  start_worker();
  show(1, "a");
  ASSERT_TRUE(spin_until([&] { return log.all().find("тост не показан: no session bus") != std::string::npos; }))
      << log.all();
  setenv("DBUS_SESSION_BUS_ADDRESS", bus->address.c_str(), 1);
  show(2, "b");
  ASSERT_TRUE(spin_until([&] {
    return log.all().find("тост не показан: org.freedesktop.DBus.Error.ServiceUnknown") != std::string::npos;
  })) << log.all();
  server = std::make_unique<FakeNotificationServer>(bus->address, std::vector<std::string>{"actions"});
  show(3, "c", "Вера");
  EXPECT_EQ(notified(1).summary, "Вера") << "the next request finds the bus and the service";
}

TEST_F(ToastsOnTheBus, AServerThatNeverAnswersFailsTheShowWithinItsLimit) {
  testing::LogCapture log;
  start();
  server->answer(false);
  show(1, "a");
  ASSERT_TRUE(spin_until([&] { return log.all().find("тост не показан: ") != std::string::npos; })) << log.all();
  EXPECT_TRUE(server->notified().empty());
  server->answer(true);
  show(2, "b");
  EXPECT_EQ(notified(1).replaces, 0u);
}

TEST_F(ToastsOnTheBus, ActivateToastOverTheBusReachesTheClickHandler) {
  start();
  testing::LogCapture log("app_lib::toasts::активатор");
  const auto data_home = std::filesystem::temp_directory_path() / ("quorin-toast-bus-" + std::to_string(::getpid()));
  toasts::activator_thread_main(
      {app_id, "ru.dravonite.quoval", "QUORIN", "/nonexistent/quorin", data_home, face.get(),
       [this](std::optional<records::ToastClick> click) { toasts::on_toast_click(*clicks, std::move(click)); }},
      toasts::test_class_id);
  EXPECT_NE(log.all().find("ярлыка «Пуска» на /nonexistent/quorin с AUMID ru.dravonite.quoval.test нет"),
            std::string::npos)
      << log.all();
  EXPECT_EQ(log.all().find("класс не заведён"), std::string::npos) << log.all();

  const auto name = toasts::activator_name(app_id);
  ASSERT_TRUE(FakeNotificationServer::activate_as_stranger(bus->address, name,
                                                           toasts::launch_argument({9, "dm-9", "p.1", "/u"})));
  ASSERT_TRUE(spin_until([&] { return !clicked().empty(); }));
  EXPECT_EQ(clicked()[0].serialize(), (records::ToastClick{9, "dm-9", "p.1", "/u"}).serialize());

  ASSERT_TRUE(FakeNotificationServer::activate_as_stranger(bus->address, name, "quorin-toast?id=1&"));
  ASSERT_TRUE(spin_until([&] { return forward == 2; })) << "an undecodable argument only brings the window forward";
  EXPECT_EQ(clicked().size(), 1u);
}

}  // namespace
}  // namespace quorin
