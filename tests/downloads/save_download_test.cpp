#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <new>

#include "platform/shell/headless/headless_shell.h"
#include "src/downloads/commands.h"
#include "src/lib/session/download_entry.h"
#include "src/lib/commands/registry.h"
#include "src/lib/webview/permissions.h"
#include "tests/support/scratch_home.h"

namespace quorin::downloads {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Headers = std::map<std::string, std::string>;

constexpr const char* app_page = "quorin://localhost/channels/1";
constexpr std::size_t body_limit = 41'943'040;

// The real file system; a test may run something when the body is flushed or written.
class WatchedDisk : public Disk {
 public:
  std::expected<void, int> sync(int fd) override {
    if (on_sync) on_sync();
    return Disk::sync(fd);
  }
  std::expected<std::size_t, int> write(int fd, const std::uint8_t* bytes, std::size_t size) override {
    if (throw_on_write) throw std::bad_alloc();
    return Disk::write(fd, bytes, size);
  }
  std::function<void()> on_sync;
  bool throw_on_write = false;
};

// A desktop tool that answers only once the test lets it: the call waits in the folder question.
class GatedTool {
 public:
  explicit GatedTool(const fs::path& root) : bin_(root / "bin"), gate_(root / "gate") {
    fs::create_directories(bin_);
    const fs::path tool = bin_ / "xdg-user-dir";
    std::ofstream(tool)
        << "#!/bin/sh\nwhile [ ! -e \"$QUORIN_TEST_GATE\" ]; do sleep 0.01; done\necho \"$HOME/Gated\"\n";
    fs::permissions(tool, fs::perms::owner_all);
    path_ = std::getenv("PATH");
    ::setenv("PATH", (bin_.string() + ":" + path_).c_str(), 1);
    ::setenv("QUORIN_TEST_GATE", gate_.c_str(), 1);
  }
  ~GatedTool() {
    open();
    ::setenv("PATH", path_.c_str(), 1);
  }
  void open() { std::ofstream(gate_) << "open"; }

 private:
  fs::path bin_, gate_;
  std::string path_;
};

class SaveDownload : public ::testing::Test {
 protected:
  explicit SaveDownload(bool with_state = true) : home_dir(scratch.root() / "home") {
    fs::create_directories(home_dir);
    ::setenv("HOME", home_dir.c_str(), 1);
    register_commands(registry_, webview::is_local_build_url, disk);
    main_ = registry_.table(commands::Dispatcher::main);
    shell::ShellSpec spec;
    if (with_state) spec.managed = {[](shell::StateRegistry& r) { r.manage_once(std::make_shared<DownloadState>()); }};
    spec.invoke = [this](shell::Invocation& call) { return commands::run_chain(media_, main_, call); };
    spec.access = [](const shell::AccessRequest&) { return true; };
    host = std::make_unique<shell::headless::HeadlessShell>(std::move(spec));
    EXPECT_TRUE(host->start([](shell::App&, shell::RunEvent&) {}));
    for (const char* label : {"main", "overlay"}) {
      shell::WindowOptions window;
      window.label = label;
      window.url = "index.html";
      EXPECT_TRUE(host->create_window(window));
    }
  }

  std::future<shell::Reply> start(shell::Body body, Headers headers = {}, const std::string& window = "main",
                                  const std::string& page = app_page) {
    return host->invoke(window, page, "save_download", std::move(body), std::move(headers));
  }
  shell::Reply call(shell::Body body, Headers headers = {}, const std::string& window = "main",
                    const std::string& page = app_page) {
    auto future = start(std::move(body), std::move(headers), window, page);
    EXPECT_EQ(future.wait_for(20s), std::future_status::ready);
    return future.get();
  }
  std::shared_ptr<DownloadState> state() { return host->state().get<DownloadState>(); }
  // Files in the folder, hidden ones included.
  std::size_t files_in(const fs::path& folder) {
    if (!fs::exists(folder)) return 0;
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
  }

  testing::ScratchHome scratch;
  fs::path home_dir;
  WatchedDisk disk;
  commands::Registry registry_;
  commands::CommandTable media_, main_;
  std::unique_ptr<shell::headless::HeadlessShell> host;
  const shell::Bytes hello{'h', 'i'};
};

shell::Reply refused(std::string code) { return shell::Reply{false, shell::Json(std::move(code))}; }

void expect_reply(const shell::Reply& reply, const shell::Reply& expected, const std::string& what) {
  EXPECT_EQ(reply.ok, expected.ok) << what << ": " << reply.value.dump();
  EXPECT_EQ(reply.value, expected.value) << what;
}

TEST_F(SaveDownload, SavesIntoTheDesktopsDownloadsFolder) {
  // Without a desktop setting: $HOME/Downloads, under the default name.
  auto reply = call(hello);
  expect_reply(reply, {true, (home_dir / "Downloads" / "quorin-файл").string()}, "no name");

  const fs::path chosen = home_dir / "Загрузки";
  fs::create_directories(scratch.root() / "config");
  std::ofstream(scratch.root() / "config" / "user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"$HOME/Загрузки\"\n";
  reply = call(hello, {{"X-Quoval-Name", "%D0%BE%D1%82%D1%87%D1%91%D1%82.txt"},
                       {"x-quoval-source", "https://cdn.quoval.ru/f/\xC3\xA9"}});
  expect_reply(reply, {true, (chosen / "отчёт.txt").string()}, "named");
  char origin[64] = {};
  EXPECT_LT(::getxattr((chosen / "отчёт.txt").c_str(), "user.xdg.origin.url", origin, sizeof origin), 0)
      << "a source outside printable ASCII counts as absent";
}

TEST_F(SaveDownload, RefusesBadRequestsAndGivesTheSlotBack) {
  const std::string name_limit(4096, 'n');
  struct Case {
    std::string what;
    shell::Body body;
    Headers headers;
    std::string window = "main";
    std::string page = app_page;
    shell::Reply reply;
  };
  const std::vector<Case> cases{
      {"window", hello, {}, "overlay", app_page, refused("QUOVAL_SAVE_REFUSED:window")},
      {"origin", hello, {}, "main", "https://quoval.ru/", refused("QUOVAL_SAVE_REFUSED:origin")},
      {"user in origin", hello, {}, "main", "quorin://u@localhost/", refused("QUOVAL_SAVE_REFUSED:origin")},
      {"json", shell::Json::object({{"bytes", "hi"}}), {}, "main", app_page, refused("QUOVAL_SAVE_REFUSED:body-kind")},
      {"empty", shell::Bytes{}, {}, "main", app_page, refused("QUOVAL_SAVE_REFUSED:empty")},
      {"size", shell::Bytes(body_limit + 1, 1), {}, "main", app_page, refused("QUOVAL_SAVE_REFUSED:size")},
      {"name", hello, {{"x-quoval-name", name_limit + "n"}}, "main", app_page, refused("QUOVAL_SAVE_REFUSED:name")},
      {"control", hello, {{"x-quoval-name", "a\x01"}}, "main", app_page, refused("QUOVAL_SAVE_REFUSED:name-format")},
      {"raw utf-8",
       hello,
       {{"x-quoval-name", "\xD0\xB6"}},
       "main",
       app_page,
       refused("QUOVAL_SAVE_REFUSED:name-format")},
      {"longest name",
       hello,
       {{"x-quoval-name", name_limit}},
       "main",
       app_page,
       {true, (home_dir / "Downloads" / std::string(200, 'n')).string()}},
      {"largest body",
       shell::Bytes(body_limit, 1),
       {{"x-quoval-name", "big.bin"}},
       "main",
       app_page,
       {true, (home_dir / "Downloads" / "big.bin").string()}},
  };
  for (const auto& c : cases) {
    expect_reply(call(c.body, c.headers, c.window, c.page), c.reply, c.what);
    EXPECT_FALSE(state()->busy.load()) << c.what;
  }
  EXPECT_EQ(fs::file_size(home_dir / "Downloads" / "big.bin"), body_limit);
}

TEST_F(SaveDownload, OneSaveAtATimeAndOnlyForItsOwner) {
  state()->busy.store(true);
  expect_reply(call(hello), refused("QUOVAL_SAVE_BUSY"), "slot held");
  state()->busy.store(false);
  state()->entry.store(0);
  expect_reply(call(hello), refused("QUOVAL_SAVE_REVOKED:entry"), "no owner");
  EXPECT_FALSE(state()->busy.load());
  state()->entry.store(5);

  GatedTool tool(scratch.root());
  auto first = start(hello);
  expect_reply(call(hello), refused("QUOVAL_SAVE_BUSY"), "second while the first runs");
  tool.open();
  ASSERT_EQ(first.wait_for(20s), std::future_status::ready);
  expect_reply(first.get(), {true, (home_dir / "Gated" / "quorin-файл").string()}, "first");
  expect_reply(call(hello), {true, (home_dir / "Gated" / "quorin-файл (2)").string()}, "after the first");
}

TEST_F(SaveDownload, AnOwnerChangeRevokesOrDropsTheSave) {
  {
    GatedTool tool(scratch.root());
    auto waiting = start(hello);
    advance_entry(*state());
    tool.open();
    ASSERT_EQ(waiting.wait_for(20s), std::future_status::ready);
    expect_reply(waiting.get(), refused("QUOVAL_SAVE_REVOKED:before-copy"), "sign-in before the copy");
    // Answered only once the slot is free: the next save may start at once.
    EXPECT_FALSE(state()->busy.load());
  }
  disk.on_sync = [this] { advance_entry(*state()); };
  expect_reply(call(hello), refused("QUOVAL_SAVE_OUTCOME_UNKNOWN:late-receipt"), "sign-in while saving");
  EXPECT_EQ(files_in(home_dir / "Gated"), 0u);
  disk.on_sync = nullptr;
  disk.throw_on_write = true;
  expect_reply(call(hello), refused("QUOVAL_SAVE_OUTCOME_UNKNOWN:worker"), "worker failed");
  EXPECT_EQ(files_in(home_dir / "Gated"), 0u);
  EXPECT_FALSE(state()->busy.load());
}

class SaveDownloadWithoutState : public SaveDownload {
 protected:
  SaveDownloadWithoutState() : SaveDownload(false) {}
};

TEST_F(SaveDownloadWithoutState, RefusesForWantOfOwnerState) {
  expect_reply(call(hello), refused("QUOVAL_SAVE_REFUSED:owner-state"), "no state");
}

}  // namespace
}  // namespace quorin::downloads
