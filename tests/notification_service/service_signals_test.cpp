// What the session's notification service sends and gets, through a private bus and a server of the
// test's own: its two signals with every wrong type are skipped and logged while the right ones are
// still heard, and the page's own notification carries its body escaped only where the server reads
// markup. A process of its own: the session bus's default connection is bound to this test's bus.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "platform/shell/qt/notification_bus.h"
#include "tests/support/fake_notification_server.h"
#include "tests/support/log_capture.h"

namespace quorin {
namespace {

using namespace std::chrono_literals;
using test_support::FakeNotificationServer;

class NotificationService : public test_support::SessionBusSuite {
 protected:
  static void SetUpTestSuite() {
    SessionBusSuite::SetUpTestSuite();
    test_support::BusThread::register_odd_maps();
  }
};

TEST_F(NotificationService, SignalsOfTheWrongTypesAreSkippedAndLoggedAndTheRightOnesHeard) {
  FakeNotificationServer server(bus->address, {"actions", "body"});
  ASSERT_TRUE(server.ready());
  shell::qt::NotificationBus notices("QUORIN");
  std::vector<std::string> heard;
  notices.watch({[&](std::uint32_t id, const std::string& action) {
                   heard.push_back("action " + std::to_string(id) + " " + action);
                 },
                 [&](std::uint32_t id, std::uint32_t reason) {
                   heard.push_back("closed " + std::to_string(id) + " " + std::to_string(reason));
                 }});
  // The watch listens from the first call on.
  ASSERT_TRUE(notices.reads_body_markup());

  const QVariant strings = QVariant::fromValue(QMap<QString, QString>{{"default", "Открыть"}});
  struct Case {
    const char* member;
    QVariantList arguments;
    const char* signature;
  };
  const std::vector<Case> cases{
      {"ActionInvoked", {uint{1}, strings}, "ua{ss}"},
      {"ActionInvoked", {uint{1}}, "u"},
      {"ActionInvoked", {}, ""},
      {"ActionInvoked", {QStringLiteral("1"), QStringLiteral("default")}, "ss"},
      {"ActionInvoked", {1, QStringLiteral("default")}, "is"},
      {"ActionInvoked", {uint{1}, QStringLiteral("default"), QStringLiteral("x")}, "uss"},
      {"NotificationClosed", {uint{1}, strings}, "ua{ss}"},
      {"NotificationClosed", {uint{1}}, "u"},
      {"NotificationClosed", {}, ""},
      {"NotificationClosed", {uint{1}, QStringLiteral("2")}, "us"},
      {"NotificationClosed", {QVariant::fromValue<qulonglong>(1), uint{2}}, "tu"},
      {"NotificationClosed", {uint{1}, uint{2}, uint{3}}, "uuu"},
  };
  quorin::testing::LogCapture log("app_lib::toasts");
  for (const auto& c : cases) server.send(c.member, c.arguments);
  // The signals come in order: once the right ones are heard, every wrong one before them was.
  server.invoke_action(7, "default");
  server.close_with(7, 2);
  ASSERT_TRUE(FakeNotificationServer::pump_until([&] { return heard.size() >= 2; }));
  EXPECT_EQ(heard, (std::vector<std::string>{"action 7 default", "closed 7 2"})) << "no wrong signal was heard";
  for (const auto& c : cases) {
    EXPECT_NE(log.all().find(std::string(c.member) + " службы уведомлений с типами «" + c.signature + "»"),
              std::string::npos)
        << c.member << " " << c.signature << ": " << log.all();
  }
}

TEST_F(NotificationService, ThePagesBodyIsEscapedOnlyWhereTheServerReadsMarkup) {
  struct Case {
    std::vector<std::string> capabilities;
    std::string body;
  };
  const std::vector<Case> cases{
      {{"actions", "body", "body-markup"}, "&lt;a href=&quot;x&quot;&gt;ссылка&lt;/a&gt; &amp; &lt;"},
      {{"actions", "body"}, "<a href=\"x\">ссылка</a> & <"},
  };
  for (const auto& c : cases) {
    FakeNotificationServer server(bus->address, c.capabilities);
    ASSERT_TRUE(server.ready());
    shell::qt::NotificationBus notices("QUORIN");
    shell::Notification notification{1, "Алиса & <Боб>", "<a href=\"x\">ссылка</a> & <", "", [] {}};
    auto shown = shell::qt::notify_from_page(notices, "QUORIN", 0, notification);
    ASSERT_TRUE(shown) << shown.error();
    ASSERT_EQ(server.notified().size(), 1u);
    const auto call = server.notified().front();
    EXPECT_EQ(call.id, *shown);
    EXPECT_EQ(call.summary, "Алиса & <Боб>") << "the summary is plain text on every server";
    EXPECT_EQ(call.body, c.body);
    EXPECT_EQ(call.actions, (std::vector<std::string>{"default", "Открыть"}));
  }
}

}  // namespace
}  // namespace quorin
