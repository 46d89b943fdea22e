// The page's desktop clients in the program's own Qt shell, signed in at the stand-in service: a
// message that comes while the window is out of sight reaches the session bus's notification
// service (masked in streamer mode), a click on a notification of an earlier presenter session is
// recognised as such, and when the updater reaches no manifest of its own the title bar offers the
// manual update the service's manifest names.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/fake_notification_server.h"
#include "tests/support/signed_in_program.h"

namespace quorin {

namespace {

using namespace std::chrono_literals;
using Json = shell::Json;

class DesktopClients : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    home = std::filesystem::temp_directory_path() / ("quorin-desktop-qt-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home);
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    // A private session bus: the program talks to our recorder there and nowhere else.
    std::ofstream(home / "bus.conf")
        << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig><type>session</type><listen>unix:path="
        << (home / "bus").string()
        << "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\"/>"
           "<allow receive_sender=\"*\"/><allow own=\"*\"/></policy></busconfig>\n";
    bus = std::make_unique<test_support::ChildProcess>(std::vector<std::string>{
        "dbus-daemon", "--config-file=" + (home / "bus.conf").string(), "--nofork", "--print-address"});
    auto address = bus->read_line(30s);
    ASSERT_TRUE(address) << "the session bus did not start";
    bus_address = *address;
    setenv("DBUS_SESSION_BUS_ADDRESS", bus_address.c_str(), 1);

    signed_in = std::make_unique<testing::SignedInProgram>();
    auto failure = signed_in->start(".desktop-test", {"0.9.0"});
    ASSERT_FALSE(failure) << *failure;
    program = signed_in->program.get();
    qt = program->shell.get();

    recorder = std::make_unique<test_support::FakeNotificationServer>(bus_address,
                                                                      std::vector<std::string>{"actions", "body"});
    ASSERT_TRUE(recorder->ready());

    failure = signed_in->sign_in();
    ASSERT_FALSE(failure) << *failure;
  }

  static void TearDownTestSuite() {
    recorder.reset();
    signed_in.reset();
    bus.reset();
    std::filesystem::remove_all(home);
  }

  static std::string step(const std::string& line) { return signed_in->step(line); }
  static Json probe(const std::string& expression) { return signed_in->probe(expression); }

  // The main page again with streamer mode of Alice's account on ("1") or off ("0"), signed in,
  // out of focus and linked to the gateway: the title bar comes before the link, and what Boris
  // writes in between reaches no page.
  static void reload_with_streamer_mode(const std::string& on) {
    const int loads = program->main_loads();
    const auto before = step("clock");
    ASSERT_TRUE(qt->app().eval("main", "localStorage.setItem('quoval_streamer:76561198000000001', '" + on + "')"));
    ASSERT_TRUE(qt->app().reload("main"));
    ASSERT_TRUE(qt->spin_until([&] { return program->main_loads() > loads; }, 60s));
    ASSERT_TRUE(qt->spin_until([] { return probe("!!document.querySelector('.title-bar')") == true; }, 90s));
    // A page loaded into the hidden window takes the focus; hiding the window again takes it away.
    ASSERT_TRUE(qt->app().show_window("main"));
    ASSERT_TRUE(qt->app().hide_window("main"));
    ASSERT_TRUE(qt->spin_until([] { return probe("document.hasFocus()") == false; }, 30s)) << "the page kept the focus";
    ASSERT_TRUE(qt->spin_until([&] { return step("linked-after " + before) == "yes"; }, 60s))
        << "the reloaded page opened no gateway link";
  }

  static std::optional<test_support::NotifyCall> shown_with(const std::string& body) {
    for (const auto& item : recorder->notified()) {
      if (item.body == body) return item;
    }
    return std::nullopt;
  }

  // Everything the program's log files hold (the page's warnings land there at once).
  static std::string logged() {
    std::string all;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home)) {
      if (entry.path().extension() != ".log") continue;
      std::ifstream file(entry.path());
      std::stringstream text;
      text << file.rdbuf();
      all += text.str();
    }
    return all;
  }

  static inline std::filesystem::path home;
  static inline std::string bus_address;
  static inline std::unique_ptr<test_support::ChildProcess> bus;
  static inline std::unique_ptr<testing::SignedInProgram> signed_in;
  static inline testing::QtProgram* program = nullptr;
  static inline shell::qt::QtShell* qt = nullptr;
  static inline std::unique_ptr<test_support::FakeNotificationServer> recorder;
};

TEST_F(DesktopClients, WhenTheUpdaterReachesNoManifestTheTitleBarOffersTheServicesVersion) {
  ASSERT_TRUE(qt->spin_until([] { return probe("!!document.querySelector('.title-update button')") == true; }, 60s))
      << "no update button in the title bar";
  auto banner = probe(
      "(async () => { document.querySelector('.title-update button').click();"
      " await new Promise(r => setTimeout(r, 200));"
      " return document.querySelector('.title-update-banner')?.textContent ?? ''; })()");
  ASSERT_TRUE(banner.is_string());
  EXPECT_NE(banner.get<std::string>().find("Нужно обновить QUORIN до 0.9.0"), std::string::npos) << banner.dump();
  EXPECT_NE(banner.get<std::string>().find("Автообновление появится после этой установки"), std::string::npos);
  auto managed =
      probe("window.__QUORIN_INTERNALS__.invoke('managed_update_check').then(() => 'answered', e => String(e))");
  EXPECT_EQ(managed, "managed-update-check-failed");
}

TEST_F(DesktopClients, AMessageOutOfSightReachesTheServiceMaskedInStreamerModeAndAnOldClickIsKnown) {
  const auto direct = step("direct");
  ASSERT_FALSE(direct.empty());
  ASSERT_TRUE(qt->app().hide_window("main"));

  // Streamer mode of this account: the service sees only the masked words.
  reload_with_streamer_mode("1");
  ASSERT_EQ(step("send " + direct + " тайное слово"), "sent");
  ASSERT_TRUE(qt->spin_until([] { return !recorder->notified().empty(); }, 30s))
      << "no notification reached the service; the page shows it: "
      << probe("document.body.innerText.includes('тайное слово')").dump();
  auto masked = recorder->notified().back();
  EXPECT_EQ(masked.summary, "QUORIN");
  EXPECT_EQ(masked.body, "Новое уведомление");

  reload_with_streamer_mode("0");
  ASSERT_EQ(step("send " + direct + " привет из тестов"), "sent");
  ASSERT_TRUE(qt->spin_until([] { return shown_with("привет из тестов").has_value(); }, 30s));
  auto plain = *shown_with("привет из тестов");
  EXPECT_NE(plain.summary, "QUORIN");
  EXPECT_EQ(plain.actions, (std::vector<std::string>{"default", "Открыть"})) << "a click comes back to the page";

  // The sign-out reloads the page into a later presenter session: the click on the earlier toast is
  // known for what it is and opens nothing.
  // Sign-out sits in the own mini profile the identity button opens, once its part has loaded.
  ASSERT_EQ(probe("(async () => { document.querySelector('.user-identity').click();"
                  " const out = () => document.querySelector('button[aria-label=\"Выйти\"]');"
                  " for (let i = 0; i < 200 && !out(); i++) await new Promise(r => setTimeout(r, 50));"
                  " out().click(); return true; })()"),
            true);
  ASSERT_TRUE(qt->spin_until([] { return probe("!document.querySelector('.title-bar')") == true; }, 60s));
  recorder->invoke_action(plain.id, "default");
  EXPECT_TRUE(qt->spin_until(
      [] { return logged().find("[уведомления] щелчок по уведомлению прежнего сеанса: прежний") != std::string::npos; },
      30s));
  EXPECT_EQ(qt->app().page_url("main").value_or("").find(direct), std::string::npos) << "nothing was opened";
}

}  // namespace
}  // namespace quorin
