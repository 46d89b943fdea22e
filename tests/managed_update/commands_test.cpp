#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "platform/shell/headless/headless_shell.h"
#include "tests/shell/shell_fixture.h"
#include "src/lib/commands/registry.h"
#include "src/lib/webview/navigation_guard.h"
#include "src/managed_update/commands.h"
#include "src/managed_update/download.h"
#include "src/managed_update/origin.h"
#include "src/managed_update/status.h"
#include "tests/managed_update/release_fixture.h"
#include "tests/managed_update/tar_writer.h"

namespace quorin::managed_update {
namespace {

using namespace std::chrono_literals;
using shell::Json;
using shell::Reply;
using updater::testing::Releases;
using updater::testing::Route;

constexpr const char* kPage = "quorin://localhost/channels/1";
constexpr const char* kChannel = "__CHANNEL__:7";
const std::string kPackage = "#!/bin/sh\necho quorin-update\n";  // 29 bytes

Reply refused(const std::string& text) { return Reply{false, Json(text)}; }
Reply ok(Json value = nullptr) { return Reply{true, std::move(value)}; }
void expect_reply(const Reply& got, const Reply& want, const std::string& what = "") {
  EXPECT_EQ(got.ok, want.ok) << what << ": " << got.value.dump();
  EXPECT_EQ(got.value, want.value) << what;
}

// The real component, with its installer step replaceable.
class Installing final : public updater::Updater {
 public:
  using Install = std::function<std::expected<void, std::string>()>;
  Installing(std::unique_ptr<updater::Updater> inner, Install install)
      : inner_(std::move(inner)), install_(std::move(install)) {}
  std::expected<std::optional<updater::Update>, std::string> check() override { return inner_->check(); }
  std::expected<updater::Package, updater::Failure> download(const updater::Update& update,
                                                             const updater::DownloadHooks& hooks,
                                                             updater::Duration limit) override {
    return inner_->download(update, hooks, limit);
  }
  std::expected<void, std::string> install(const updater::Update& update,
                                           std::span<const std::uint8_t> package) override {
    return install_ ? install_() : inner_->install(update, package);
  }

 private:
  std::unique_ptr<updater::Updater> inner_;
  Install install_;
};

// A component that fails by throwing, as an allocation running out of memory would.
class Throwing final : public updater::Updater {
 public:
  std::expected<std::optional<updater::Update>, std::string> check() override { throw std::runtime_error("check"); }
  std::expected<updater::Package, updater::Failure> download(const updater::Update&, const updater::DownloadHooks&,
                                                             updater::Duration) override {
    throw std::runtime_error("download");
  }
  std::expected<void, std::string> install(const updater::Update&, std::span<const std::uint8_t>) override {
    throw std::runtime_error("install");
  }
};

shell::WindowOptions page_window(const char* label) {
  shell::WindowOptions window;
  window.label = label;
  window.url = "index.html";
  return window;
}

class UpdaterCommands : public ::testing::Test {
 protected:
  UpdaterCommands() {
    Environment env;
    env.clock = &releases.clock;
    env.own_page = is_shell_page_url;
    env.build = [this](updater::Duration limit) -> std::expected<std::unique_ptr<updater::Updater>, std::string> {
      if (throwing) return std::make_unique<Throwing>();
      auto settings = releases.settings();
      auto built = updater::build_updater(settings, limit);
      if (!built) return built;
      return std::make_unique<Installing>(std::move(*built), install_override);
    };
    register_commands(registry_, std::move(env));
    main_ = registry_.table(commands::Dispatcher::main);
    shell::ShellSpec spec;
    spec.managed = {[](shell::StateRegistry& r) { r.manage_once(std::make_shared<ManagedUpdateState>()); }};
    spec.invoke = [this](shell::Invocation& call) { return commands::run_chain(media_, main_, call); };
    spec.access = [](const shell::AccessRequest&) { return true; };
    host = shell::testing::started(std::move(spec));
    for (const char* label : {"main", "overlay"}) EXPECT_TRUE(host->create_window(page_window(label)));
    host->listen_in_page("main", kStateEvent);
  }
  // A test that failed midway leaves no download or installer behind to outlive the fixture.
  ~UpdaterCommands() override {
    releases.server.release(1000);
    releases.clock.advance(std::chrono::hours(1));
    wait_until([](const auto& f) {
      return !f.checking && f.phase != records::UpdatePhase::downloading &&
             f.phase != records::UpdatePhase::verifying && f.phase != records::UpdatePhase::installing;
    });
  }

  std::future<Reply> start(const std::string& command, Json args = Json::object(), const std::string& window = "main",
                           const std::string& page = kPage) {
    return host->invoke(window, page, command, std::move(args));
  }
  Reply finish(std::future<Reply>& reply) {
    if (reply.wait_for(20s) != std::future_status::ready) return Reply{false, "no reply"};
    return reply.get();
  }
  Reply call(const std::string& command, Json args = Json::object(), const std::string& window = "main",
             const std::string& page = kPage) {
    auto reply = start(command, std::move(args), window, page);
    return finish(reply);
  }
  std::future<Reply> start_download(std::uint64_t generation, const char* channel = kChannel) {
    return start("managed_update_download", {{"generation", generation}, {"onEvent", channel}});
  }

  // The "managed-update-state" payloads that reached the main page so far.
  std::vector<Json> events() {
    host->run_pending();
    std::vector<Json> out;
    for (const auto& event : host->window("main")->received)
      if (event.name == kStateEvent) out.push_back(Json::parse(event.payload));
    return out;
  }
  std::vector<Json> channel(std::uint32_t id = 7) {
    host->run_pending();
    std::vector<Json> out;
    for (const auto& delivery : host->window("main")->channel_messages)
      if (delivery.id == id && delivery.message) out.push_back(std::get<Json>(*delivery.message));
    return out;
  }
  ManagedUpdateState& state() { return *host->state().get<ManagedUpdateState>(); }
  template <class Condition>
  bool wait_until(Condition condition) {
    for (int i = 0; i < 20'000; ++i) {
      {
        std::lock_guard lock(state().mutex);
        if (condition(state().fields)) return true;
      }
      std::this_thread::sleep_for(1ms);
    }
    return false;
  }
  // A download of a package that comes piece by piece as the test lets it, its first piece in.
  std::future<Reply> download_under_way(std::uint64_t generation) {
    releases.publish(releases_version, kPackage, Route{200, "", std::nullopt, 3, true});
    auto download = start_download(generation);
    EXPECT_TRUE(releases.server.wait_requests("/pkg.bin", 1));
    releases.server.release();
    EXPECT_TRUE(wait_until([](const auto& f) { return f.downloaded_bytes > 0; }));
    return download;
  }
  std::uint64_t checked(const std::string& version) {
    releases_version = version;
    releases.publish(version, package_text);
    auto status = call("managed_update_check");
    EXPECT_TRUE(status.ok) << status.value.dump();
    return status.value.value("generation", std::uint64_t{0});
  }
  std::uint64_t ready(const std::string& version) {
    const auto generation = checked(version);
    expect_reply(call("managed_update_download", {{"generation", generation}, {"onEvent", kChannel}}), ok(),
                 "download");
    return generation;
  }

  Releases releases;
  std::string releases_version;
  std::string package_text = kPackage;
  bool throwing = false;
  Installing::Install install_override;
  commands::Registry registry_;
  commands::CommandTable media_, main_;
  std::unique_ptr<shell::headless::HeadlessShell> host;
};

Json status_of(std::uint64_t generation, const char* phase, Json version, Json body, std::uint64_t downloaded = 0,
               Json total = nullptr) {
  return Json{{"controlVersion", 1}, {"generation", generation},      {"phase", phase},     {"version", version},
              {"body", body},        {"downloadedBytes", downloaded}, {"totalBytes", total}};
}

TEST_F(UpdaterCommands, ANewUpdateAdvancesTheGenerationAndTheSameOneEmitsNothing) {
  expect_reply(call("managed_update_status"), ok(status_of(0, "idle", nullptr, nullptr)), "before any check");
  releases.publish("1.1.0", kPackage);
  expect_reply(call("managed_update_check"), ok(status_of(1, "idle", "1.1.0", "Что нового")), "first");
  expect_reply(call("managed_update_check"), ok(status_of(1, "idle", "1.1.0", "Что нового")), "same");
  releases.publish("1.2.0", kPackage);
  expect_reply(call("managed_update_check"), ok(status_of(2, "idle", "1.2.0", "Что нового")), "other");
  releases.publish("1.0.0", kPackage);
  expect_reply(call("managed_update_check"), ok(status_of(3, "idle", nullptr, nullptr)), "none any more");
  const auto seen = events();
  ASSERT_EQ(seen.size(), 3u);
  for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i]["sequence"], i + 1);
  EXPECT_EQ(seen[2]["status"], status_of(3, "idle", nullptr, nullptr));
}

TEST_F(UpdaterCommands, AFailedCheckIsAnErrorOnlyWithoutAStoredUpdate) {
  expect_reply(call("managed_update_check"), refused("managed-update-check-failed"), "nothing served");
  releases.publish("1.1.0", kPackage);
  const auto generation = checked("1.1.0");
  releases.server.route("/latest.json", Route{500, "down"});
  expect_reply(call("managed_update_check"), ok(status_of(generation, "idle", "1.1.0", "Что нового")), "stored");
}

TEST_F(UpdaterCommands, TwoChecksAtOnceMakeOneRequest) {
  releases.publish("1.1.0", kPackage);
  auto manifest = releases.server.url("/latest.json");
  Route slow{200, updater::testing::manifest_text("1.1.0", releases.server.url("/pkg.bin"), "x"), std::nullopt, 1,
             true};
  releases.publish("1.1.0", kPackage);
  auto served = slow;
  served.body = updater::testing::manifest_text(
      "1.1.0", releases.server.url("/pkg.bin"),
      releases.key.sign(updater::testing::bytes_of(kPackage), updater::testing::release_comment("1.1.0")));
  releases.server.route("/latest.json", served);
  auto first = start("managed_update_check");
  ASSERT_TRUE(releases.server.wait_requests("/latest.json", 1));
  expect_reply(call("managed_update_check"), ok(status_of(0, "idle", nullptr, nullptr)), "second at once");
  releases.server.release();
  expect_reply(finish(first), ok(status_of(1, "idle", "1.1.0", "Что нового")), "first");
  EXPECT_EQ(releases.server.requests("/latest.json"), 1u);
}

TEST_F(UpdaterCommands, DownloadReportsCoalescedProgressOnTheVirtualClock) {
  const auto generation = checked("1.1.0");
  releases.publish("1.1.0", kPackage, Route{200, "", std::nullopt, 3, true});
  const std::size_t piece = (kPackage.size() + 2) / 3;
  const std::size_t before = events().size();
  auto download = start_download(generation);
  ASSERT_TRUE(releases.server.wait_requests("/pkg.bin", 1));
  releases.server.release();
  ASSERT_TRUE(wait_until([&](const auto& f) { return f.downloaded_bytes == piece; }));
  releases.clock.advance(100ms);
  releases.server.release();
  ASSERT_TRUE(wait_until([&](const auto& f) { return f.downloaded_bytes == 2 * piece; }));
  EXPECT_EQ(channel().size(), 1u) << "nothing but Started within 250 ms";
  releases.clock.advance(200ms);
  releases.server.release();
  expect_reply(finish(download), ok(), "download");

  const Json size = kPackage.size();
  EXPECT_EQ(channel(), (std::vector<Json>{{{"event", "Started"}, {"data", {{"contentLength", size}}}},
                                          {{"event", "Progress"}, {"data", {{"chunkLength", size}}}},
                                          {{"event", "Finished"}}}));
  auto seen = events();
  seen.erase(seen.begin(), seen.begin() + static_cast<std::ptrdiff_t>(before));
  std::vector<std::string> phases;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    phases.push_back(seen[i]["status"]["phase"]);
    EXPECT_EQ(seen[i]["sequence"], before + i + 1);
  }
  EXPECT_EQ(phases, (std::vector<std::string>{"downloading", "downloading", "verifying", "ready"}));
  EXPECT_EQ(seen.back()["status"], status_of(generation, "ready", "1.1.0", "Что нового", kPackage.size(), size));

  const auto now = channel().size();
  expect_reply(call("managed_update_download", {{"generation", generation}, {"onEvent", "__CHANNEL__:8"}}), ok(),
               "again while ready");
  EXPECT_EQ(channel(8).size(), 0u);
  EXPECT_EQ(channel().size(), now);
}

TEST_F(UpdaterCommands, TheLastProgressKeepsTheSpacingBeforeFinished) {
  const auto generation = checked("1.1.0");
  releases.publish("1.1.0", kPackage, Route{200, "", std::nullopt, 3, true});
  const std::size_t piece = (kPackage.size() + 2) / 3;
  auto download = start_download(generation);
  ASSERT_TRUE(releases.server.wait_requests("/pkg.bin", 1));
  releases.server.release();
  ASSERT_TRUE(wait_until([&](const auto& f) { return f.downloaded_bytes == piece; }));
  releases.clock.advance(250ms);
  releases.server.release();
  ASSERT_TRUE(wait_until([&](const auto& f) { return f.downloaded_bytes == 2 * piece; }));
  releases.clock.advance(100ms);
  const auto made = releases.clock.made();
  releases.server.release();
  ASSERT_TRUE(wait_until([&](const auto&) { return releases.clock.made() > made; }))
      << "the remainder went out 100 ms after the last Progress";
  EXPECT_EQ(channel().size(), 2u) << "Started and the first Progress only";
  releases.clock.advance(150ms);
  expect_reply(finish(download), ok(), "download");
  EXPECT_EQ(channel(),
            (std::vector<Json>{{{"event", "Started"}, {"data", {{"contentLength", kPackage.size()}}}},
                               {{"event", "Progress"}, {"data", {{"chunkLength", 2 * piece}}}},
                               {{"event", "Progress"}, {"data", {{"chunkLength", kPackage.size() - 2 * piece}}}},
                               {{"event", "Finished"}}}));
}

TEST_F(UpdaterCommands, FailedDownloadsEndInTheirOwnTexts) {
  struct Case {
    const char* name;
    Route route;
    const char* path;
    const char* error;
  };
  const Case cases[] = {
      {"rate limited", Route{429, "slow down"}, "/pkg.bin", "managed-update-rate-limited"},
      {"missing, with 429 in its address", Route{404, "gone"}, "/pkg-429.bin", "managed-update-download-failed"},
      {"server failure", Route{500, "down"}, "/pkg.bin", "managed-update-download-failed"},
      {"cut short", Route{200, "", std::nullopt, 1, false, 4}, "/pkg.bin", "managed-update-download-failed"},
  };
  std::uint64_t patch = 0;
  for (const auto& c : cases) {
    const std::string version = "1.1." + std::to_string(++patch);
    releases.publish(version, kPackage, c.route, c.path);
    const auto status = call("managed_update_check");
    ASSERT_EQ(status.value["version"], version) << c.name;
    expect_reply(call("managed_update_download", {{"generation", status.value["generation"]}, {"onEvent", kChannel}}),
                 refused(c.error), c.name);
    EXPECT_EQ(call("managed_update_status").value["phase"], "download-failed") << c.name;
  }
}

TEST_F(UpdaterCommands, ABadSignatureIsFoundAfterFinished) {
  const auto generation = checked("1.1.0");
  releases.server.route("/pkg.bin", Route{200, kPackage + "tampered"});
  expect_reply(call("managed_update_download", {{"generation", generation}, {"onEvent", kChannel}}),
               refused("managed-update-download-failed"));
  const auto messages = channel();
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back(), Json({{"event", "Finished"}}));
  EXPECT_EQ(events().back()["status"]["phase"], "download-failed");
}

TEST_F(UpdaterCommands, AnAnnouncedSizeAboveTheLimitStopsAfterTheFirstChunk) {
  const auto generation = checked("1.1.0");
  releases.server.route("/pkg.bin", Route{200, std::string(1000, 'x'), "300000000", 2, true});
  auto download = start_download(generation);
  ASSERT_TRUE(releases.server.wait_requests("/pkg.bin", 1));
  releases.server.release();
  expect_reply(finish(download), refused("managed-update-download-failed"));
  EXPECT_EQ(call("managed_update_status").value["phase"], "download-failed");
  EXPECT_EQ(call("managed_update_status").value["downloadedBytes"], 500);
}

TEST_F(UpdaterCommands, ADownloadOverSixtySecondsFails) {
  const auto generation = checked("1.1.0");
  auto download = download_under_way(generation);
  releases.clock.advance(59s);
  EXPECT_EQ(download.wait_for(100ms), std::future_status::timeout);
  releases.clock.advance(2s);
  expect_reply(finish(download), refused("managed-update-download-failed"));
}

TEST_F(UpdaterCommands, ACancelPausesAndTheNextDownloadStartsFromByteZero) {
  const auto generation = checked("1.1.0");
  auto download = download_under_way(generation);
  expect_reply(call("managed_update_cancel", {{"generation", generation + 1}}), refused("managed-update-original-lost"),
               "older generation");
  EXPECT_EQ(download.wait_for(100ms), std::future_status::timeout) << "a refused cancel leaves the download running";
  expect_reply(call("managed_update_cancel", {{"generation", generation}}), ok(), "cancel");
  expect_reply(finish(download), refused("managed-update-cancelled"));
  EXPECT_EQ(call("managed_update_status").value["phase"], "paused");
  const auto messages = channel();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1]["event"], "Progress") << "the remainder before the final state";

  releases.publish("1.1.0", kPackage);
  const auto before = events().size();
  expect_reply(call("managed_update_download", {{"generation", generation}, {"onEvent", "__CHANNEL__:8"}}), ok(),
               "again");
  EXPECT_EQ(events()[before]["status"]["downloadedBytes"], 0);
  EXPECT_EQ(channel(8).front()["data"]["contentLength"], kPackage.size());
  EXPECT_EQ(releases.server.requests("/pkg.bin"), 2u);
}

TEST_F(UpdaterCommands, ACheckWhileDownloadingTouchesNoNetwork) {
  const auto generation = checked("1.1.0");
  auto download = download_under_way(generation);
  EXPECT_EQ(call("managed_update_check").value["phase"], "downloading");
  EXPECT_EQ(releases.server.requests("/latest.json"), 1u);
  expect_reply(call("managed_update_download", {{"generation", generation}, {"onEvent", "__CHANNEL__:8"}}),
               refused("managed-update-busy"), "second download");
  releases.server.release(2);
  expect_reply(finish(download), ok());
}

TEST_F(UpdaterCommands, ADifferentUpdateWhileReadyDropsThePackage) {
  const auto old = ready("1.1.0");
  const auto newer = checked("1.2.0");
  EXPECT_EQ(newer, old + 1);
  EXPECT_EQ(call("managed_update_status").value, status_of(newer, "idle", "1.2.0", "Что нового"));
  {
    std::lock_guard lock(state().mutex);
    EXPECT_FALSE(state().fields.package);
  }
  for (const char* command : {"managed_update_install", "managed_update_cancel"})
    expect_reply(call(command, {{"generation", old}}), refused("managed-update-original-lost"), command);
  expect_reply(call("managed_update_download", {{"generation", old}, {"onEvent", kChannel}}),
               refused("managed-update-original-lost"), "download");
}

TEST_F(UpdaterCommands, InstallPutsTheVerifiedTreeInPlaceAsTheCurrentVersion) {
  const auto tree = updater::testing::tar_of({{"quorin", '0', updater::testing::answering("1.1.0"), 0755}});
  package_text.assign(tree.begin(), tree.end());
  const auto generation = ready("1.1.0");
  expect_reply(call("managed_update_install", {{"generation", generation}}), ok());
  const auto seen = events();
  EXPECT_EQ(seen[seen.size() - 2]["status"]["phase"], "installing");
  EXPECT_EQ(seen.back()["status"]["phase"], "installed");
  EXPECT_EQ(std::filesystem::read_symlink(releases.versions / "current"), "1.1.0");
  EXPECT_TRUE(std::filesystem::is_regular_file(releases.versions / "1.1.0" / "quorin"));
  expect_reply(call("managed_update_install", {{"generation", generation}}), refused("managed-update-not-ready"),
               "the package was taken");
}

TEST_F(UpdaterCommands, AFailedInstallerIsAnUnknownOutcome) {
  // kPackage is a script, no install tree.
  auto generation = ready("1.1.0");
  expect_reply(call("managed_update_install", {{"generation", generation}}), refused("managed-update-install-unknown"));
  EXPECT_EQ(events().back()["status"]["phase"], "install-unknown");
  EXPECT_FALSE(std::filesystem::exists(releases.versions / "current"));
}

TEST_F(UpdaterCommands, AnInstallerPastItsDeadlineIsAnUnknownOutcome) {
  auto gate = std::make_shared<std::promise<void>>();
  auto opened = gate->get_future().share();
  install_override = [opened]() -> std::expected<void, std::string> {
    opened.wait();
    return {};
  };
  auto generation = ready("1.1.0");
  const auto waiting = releases.clock.waiting();
  auto install = start("managed_update_install", {{"generation", generation}});
  ASSERT_TRUE(wait_until([&](const auto&) { return releases.clock.waiting() > waiting; }));
  releases.clock.advance(kInstallLimit + 1s);
  expect_reply(finish(install), refused("managed-update-install-unknown"));
  EXPECT_EQ(call("managed_update_status").value["phase"], "install-unknown");
  gate->set_value();
}

TEST_F(UpdaterCommands, InstallNeedsAReadyPackageOfTheCurrentGeneration) {
  auto generation = checked("1.1.0");
  expect_reply(call("managed_update_install", {{"generation", generation}}), refused("managed-update-not-ready"),
               "idle");
  expect_reply(call("managed_update_install", {{"generation", generation + 1}}),
               refused("managed-update-original-lost"), "other generation");
  auto download = download_under_way(generation);
  expect_reply(call("managed_update_install", {{"generation", generation}}), refused("managed-update-not-ready"),
               "downloading");
  expect_reply(call("managed_update_cancel", {{"generation", generation}}), ok());
  expect_reply(finish(download), refused("managed-update-cancelled"));
  expect_reply(call("managed_update_install", {{"generation", generation}}), refused("managed-update-not-ready"),
               "paused");
}

TEST_F(UpdaterCommands, CancelAndBackgroundStatusChangeNothing) {
  expect_reply(call("managed_update_cancel", {{"generation", 0}}), refused("managed-update-original-lost"),
               "no update");
  const auto generation = checked("1.1.0");
  const auto before = events().size();
  expect_reply(call("managed_update_cancel", {{"generation", generation}}), ok(), "nothing running");
  const auto first = call("managed_update_background_status");
  const auto second = call("managed_update_background_status");
  EXPECT_EQ(first.value, second.value);
  EXPECT_EQ(first.value["sequence"], events().back()["sequence"]);
  EXPECT_EQ(first.value["status"], call("managed_update_status").value);
  EXPECT_EQ(events().size(), before);
  expect_reply(call("managed_update_background_supported"), ok(true));
}

TEST_F(UpdaterCommands, OnlyTheMainWindowOnTheShellsOwnPageDrivesTheUpdater) {
  const Json args{{"generation", 0}, {"onEvent", kChannel}};
  for (const char* command :
       {"managed_update_status", "managed_update_background_status", "managed_update_background_supported",
        "managed_update_cancel", "managed_update_check", "managed_update_download", "managed_update_install"}) {
    expect_reply(call(command, args, "overlay"), refused("managed-update-forbidden"), command);
    expect_reply(call(command, args, "main", "https://elsewhere.example/"), refused("managed-update-forbidden"),
                 command);
  }
  EXPECT_EQ(releases.server.requests("/latest.json"), 0u);

  shell::Invocation call;
  call.window = call.webview = "main";
  EXPECT_EQ(check_origin(call, is_shell_page_url), std::unexpected(std::string(kOrigin)));
  call.window = call.webview = "overlay";
  EXPECT_EQ(check_origin(call, is_shell_page_url), std::unexpected(std::string(kForbidden)));
}

TEST_F(UpdaterCommands, AComponentThatThrowsLeavesNoCheckOrInstallStuck) {
  const auto generation = ready("1.1.0");
  throwing = true;
  expect_reply(call("managed_update_check"),
               ok(status_of(generation, "ready", "1.1.0", "Что нового", kPackage.size(), kPackage.size())), "check");
  throwing = false;
  releases.publish("1.2.0", kPackage);
  EXPECT_EQ(call("managed_update_check").value["generation"], generation + 1) << "the next check asks again";

  const auto second = ready("1.3.0");
  throwing = true;
  expect_reply(call("managed_update_install", {{"generation", second}}), refused("managed-update-install-unknown"));
  EXPECT_EQ(call("managed_update_status").value["phase"], "install-unknown");
}

TEST_F(UpdaterCommands, ADownloadWhoseComponentThrowsSettlesAsFailed) {
  const auto generation = checked("1.1.0");
  throwing = true;
  expect_reply(call("managed_update_download", {{"generation", generation}, {"onEvent", kChannel}}),
               refused("managed-update-download-failed"));
  throwing = false;
  EXPECT_EQ(call("managed_update_status").value["phase"], "download-failed");
  expect_reply(call("managed_update_download", {{"generation", generation}, {"onEvent", kChannel}}), ok(), "again");
}

TEST_F(UpdaterCommands, TheSnapshotCapsReceivedBytes) {
  std::lock_guard lock(state().mutex);
  state().fields.downloaded_bytes = 300'000'000;
  EXPECT_EQ(status_snapshot(state().fields).downloadedBytes, 268'435'456u);
}

// Chunks told to the download as a component would: more bytes than the length it announced.
class Overlong final : public updater::Updater {
 public:
  std::expected<std::optional<updater::Update>, std::string> check() override { return std::nullopt; }
  std::expected<updater::Package, updater::Failure> download(const updater::Update&,
                                                             const updater::DownloadHooks& hooks,
                                                             updater::Duration) override {
    hooks.on_chunk(6, 10);
    totals.push_back(total());
    hooks.on_chunk(6, 10);
    totals.push_back(total());
    return std::unexpected(updater::Failure{"stop", {}});
  }
  std::expected<void, std::string> install(const updater::Update&, std::span<const std::uint8_t>) override {
    return {};
  }
  std::function<std::optional<std::uint64_t>()> total;
  std::vector<std::optional<std::uint64_t>> totals;
};

TEST_F(UpdaterCommands, MoreBytesThanAnnouncedLeaveTheTotalUnknown) {
  auto shared = host->state().get<ManagedUpdateState>();
  Overlong component;
  component.total = [&] {
    std::lock_guard lock(shared->mutex);
    return shared->fields.total_bytes;
  };
  DownloadRun run{*host, shared, std::make_shared<CancelHandle>(), shell::PageChannel(), releases.clock};
  EXPECT_EQ(download_update(run, component, updater::Update{}), std::unexpected(std::string(kDownloadFailed)));
  EXPECT_EQ(component.totals, (std::vector<std::optional<std::uint64_t>>{10, std::nullopt}));
}

}  // namespace
}  // namespace quorin::managed_update
