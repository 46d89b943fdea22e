/*
 * Emits page events into an in-process shell and checks the answers, the files and the shell
 * actions that follow. The fixture starts the shell with its managed states, subscribes the
 * session and input listeners, and then creates the main window. emit() sends an event, runs the
 * pending work and returns what the main window received because of it. Several tests put a login
 * window in front with main hidden, a state in which many requests are ignored. Tokens and vault
 * texts pass through the real store, inside a scratch home.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/shell/headless/headless_shell.h"
#include "src/lib/session/download_entry.h"
#include "src/lib/windows/state.h"
#include "src/app/page_listeners.h"
#include "src/lib/login/window.h"
#include "src/lib/session/events.h"
#include "src/lib/session/store.h"
#include "tests/support/scratch_home.h"

namespace quorin {
namespace {

// Wraps the registration of one default-built state in a function, the form the shell takes its
// managed states in.
template <class T>
std::function<void(shell::StateRegistry&)> managed() {
  return [](shell::StateRegistry& registry) { registry.manage_once(std::make_shared<T>()); };
}

// Subscribing needs the Boot state, which the listeners take from the started host, so start comes
// first. The main page then listens for the four answers that the tests read.
class SessionEvents : public ::testing::Test {
 protected:
  SessionEvents() {
    shell::ShellSpec spec;
    spec.managed = {managed<LoginState>(), managed<downloads::DownloadState>(), managed<Boot>()};
    host = std::make_unique<shell::headless::HeadlessShell>(std::move(spec));
    EXPECT_TRUE(host->start({}));
    page_listeners::subscribe(*host, page_listeners::session_listeners({host->state().get<Boot>()}));
    page_listeners::subscribe(*host, page_listeners::input_listeners({host->state().get<Boot>()}));
    EXPECT_TRUE(host->create_window({.label = "main", .url = "index.html"}));
    for (auto event : {"app-token", "app-vault", "app-auth-stored", "hid-state"}) host->listen_in_page("main", event);
  }

  // The page emits; the answers that reached the main page since the last call.
  std::vector<shell::PageEvent> emit(const std::string& event, const shell::Json& payload,
                                     const std::string& from = "main") {
    // Remembers a count and not an iterator, since the list may grow and move while the event is
    // handled.
    auto before = host->window("main")->received.size();
    host->emit_from_page(from, event, payload);
    host->run_pending();
    const auto& received = host->window("main")->received;
    // Returns a copy of the new part, so a later emit does not disturb answers a test still holds.
    // Answers are read from main even when another window was the sender.
    return {received.begin() + static_cast<long>(before), received.end()};
  }

  void show_login() {
    // The login window is created before main is hidden; tests that go on afterwards have to undo
    // both.
    ASSERT_TRUE(host->create_window({.label = "login", .url = "https://quoval.ru/?app=1"}));
    ASSERT_TRUE(host->hide_window("main"));
  }

  // Declared before the host, so the scratch folders exist before the shell starts and outlast it.
  testing::ScratchHome home;
  std::unique_ptr<shell::headless::HeadlessShell> host;
};

TEST_F(SessionEvents, TokenStoreAndGet) {
  // Storing gives no answer, and the token's form is not checked.
  EXPECT_TRUE(emit("app-token-store", "not-even-a-well-formed token").empty());
  auto answers = emit("app-token-get", nullptr);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].name, "app-token");
  // Payloads are compared as JSON text, so the quotes belong to the expected value.
  EXPECT_EQ(answers[0].payload, "\"not-even-a-well-formed token\"");

  // An empty string, null and a value of the wrong type all count as removal. The file is stored
  // afresh and confirmed each time, so that every removal has something to remove.
  for (shell::Json removal : {shell::Json(""), shell::Json(nullptr), shell::Json(12)}) {
    emit("app-token-store", "some-token-again-xyz");
    ASSERT_TRUE(std::filesystem::exists(*session::token_path()));
    emit("app-token-store", removal);
    EXPECT_FALSE(std::filesystem::exists(*session::token_path())) << removal.dump();
  }
  answers = emit("app-token-get", nullptr);
  ASSERT_EQ(answers.size(), 1u);
  // A missing token is answered with an empty string, so the page is not left waiting.
  EXPECT_EQ(answers[0].payload, "\"\"");
}

TEST_F(SessionEvents, ReadsWaitForTheLoginWindowButStoresDoNot) {
  show_login();
  EXPECT_TRUE(emit("app-token-get", nullptr).empty());
  EXPECT_TRUE(emit("app-vault-get", nullptr).empty());
  // The combined store is ignored in this state as well: no answer, and no vault file.
  EXPECT_TRUE(emit("app-auth-store", {{"n", 3}, {"vault", "v"}}).empty());
  EXPECT_FALSE(std::filesystem::exists(*session::vault_path()));
  // A plain token store from the login window does go through, and it is read back once main is in
  // front again.
  emit("app-token-store", "stored-while-login-in-front", "login");
  ASSERT_TRUE(host->destroy_window("login"));
  ASSERT_TRUE(host->show_window("main"));
  auto answers = emit("app-token-get", nullptr);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].payload, "\"stored-while-login-in-front\"");
}

TEST_F(SessionEvents, SignOutForgetsTheLoginCookiesButNotASignInUnderWay) {
  emit("app-token-store", "signed-in-token");
  EXPECT_TRUE(host->cleared_cookie_origins.empty());
  emit("app-token-store", "");
  // Removing the token also clears the cookies of the login origins; storing one, just above,
  // cleared none.
  EXPECT_EQ(host->cleared_cookie_origins, login::login_origins());

  host->cleared_cookie_origins.clear();
  emit("app-login", "");
  ASSERT_TRUE(host->window_exists("login"));
  // While the login window is open its cookies are kept, because clearing them would break the
  // sign-in in progress.
  for (shell::Json removal : {shell::Json(""), shell::Json(nullptr)}) emit("app-token-store", removal);
  EXPECT_TRUE(host->cleared_cookie_origins.empty());

  host->request_close("login");
  host->run_pending();
  // No token has been stored since the first removal, so the cookies are cleared even when there
  // is no token to remove.
  emit("app-token-store", nullptr);
  EXPECT_EQ(host->cleared_cookie_origins, login::login_origins());
}

TEST_F(SessionEvents, AuthStoreAnswersWithItsNumber) {
  auto downloads = host->state().get<downloads::DownloadState>();
  // With neither a vault nor a token the request still succeeds, writes no file and leaves the
  // entry at 1.
  auto answers = emit("app-auth-store", {{"n", 7}});
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].name, "app-auth-stored");
  EXPECT_EQ(answers[0].payload, R"({"n":7,"ok":true})");
  EXPECT_EQ(downloads->entry.load(), 1u);
  EXPECT_TRUE(std::filesystem::is_empty(session::token_path()->parent_path()));

  answers = emit("app-auth-store", {{"n", 8}, {"vault", "vault text"}, {"token", "token-text-0123456"}});
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].payload, R"({"n":8,"ok":true})");
  EXPECT_EQ(session::read_vault(), "vault text");
  EXPECT_EQ(session::read_token(nullptr), "token-text-0123456");
  // Storing a token moves the entry from 1 to 2.
  EXPECT_EQ(downloads->entry.load(), 2u);

  // An empty vault removes its file, but a null token here means "leave it alone", unlike null in
  // app-token-store. The token survives, and the entry stays at 2.
  answers = emit("app-auth-store", {{"n", 9}, {"vault", ""}, {"token", nullptr}});
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].payload, R"({"n":9,"ok":true})");
  EXPECT_FALSE(std::filesystem::exists(*session::vault_path()));
  EXPECT_EQ(session::read_token(nullptr), "token-text-0123456");
  EXPECT_EQ(downloads->entry.load(), 2u);

  answers = emit("app-vault-get", nullptr);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].payload, "\"\"");

  // The number must be a non-negative integer inside an object. Without a usable one there is
  // nothing to address an answer to, so none is sent.
  for (shell::Json bad : {shell::Json{{"vault", "v"}}, shell::Json{{"n", -1}}, shell::Json{{"n", "1"}},
                          shell::Json{{"n", 1.5}}, shell::Json("text")}) {
    EXPECT_TRUE(emit("app-auth-store", bad).empty()) << bad.dump();
  }
}

TEST_F(SessionEvents, ExternalLinksAndDocuments) {
  emit("open-external", "https://example.org/");
  // Differs from the line before only in the case of the scheme and is not opened: the expected
  // list holds this address once.
  emit("open-external", "HTTPS://example.org/");
  emit("open-external", "ftp://example.org/");
  emit("open-external", "mailto:a@example.org");
  emit("open-external", "tel:+7000");
  emit("open-external", 5);
  emit("open-document", "https://quoval.ru/terms");
  // The document address must match exactly, so a longer path under it is refused.
  emit("open-document", "https://quoval.ru/terms/x");
  show_login();
  // External links are ignored while the login window is in front, but a document asked for by
  // that window still opens.
  emit("open-external", "https://example.org/while-login");
  emit("open-document", "https://quoval.ru/privacy", "login");
  EXPECT_EQ(host->opened_urls(), (std::vector<std::string>{"https://example.org/", "mailto:a@example.org", "tel:+7000",
                                                           "https://quoval.ru/terms", "https://quoval.ru/privacy"}));
}

TEST_F(SessionEvents, RelaunchAndMicResetRestart) {
  auto prefs = *session::data_folder() / "QtWebEngine" / "ru.dravonite.quoval" / "user_prefs.json";
  emit("mic-reset", nullptr);  // no preferences file: restarts anyway
  EXPECT_EQ(host->restarts(), 1);
  std::filesystem::create_directories(prefs.parent_path());
  { std::ofstream(prefs) << "{}"; }
  emit("mic-reset", nullptr);
  EXPECT_FALSE(std::filesystem::exists(prefs));
  emit("relaunch-app", nullptr);
  // Two microphone resets and one relaunch make three.
  EXPECT_EQ(host->restarts(), 3);
  show_login();
  emit("relaunch-app", nullptr);
  emit("mic-reset", nullptr);
  // With the login window in front neither event restarts, so the count stays at three.
  EXPECT_EQ(host->restarts(), 3);
}

TEST_F(SessionEvents, HidStateKeysInByteOrder) {
  // The third argument becomes "ready" and the fourth "armed". The payload is compared as exact
  // text, so the order of its keys matters: armed, bindings, ready.
  session_events::emit_hid_state(*host, {{"H:1:2", true}, {"K:F1", false}}, true, false);
  host->run_pending();
  const auto& received = host->window("main")->received;
  ASSERT_FALSE(received.empty());
  EXPECT_EQ(received.back().name, "hid-state");
  EXPECT_EQ(
      received.back().payload,
      R"({"armed":false,"bindings":[{"binding":"H:1:2","connected":true},{"binding":"K:F1","connected":false}],"ready":true})");
}

}  // namespace
}  // namespace quorin
