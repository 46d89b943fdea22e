#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <future>
#include <set>
#include <thread>

#include "platform/shell/updater/version_query.h"
#include "platform/shell/updater/versions.h"
#include "src/managed_update/relaunch.h"
#include "tests/managed_update/release_fixture.h"
#include "tests/managed_update/tar_writer.h"

namespace quorin::updater::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const config::SemVer kRunning{1, 0, 0};

// What the folder holds, links with their targets, so that a refused install can be shown to leave
// it exactly as it was.
std::set<std::string> listing(const fs::path& folder) {
  std::set<std::string> out;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(folder, error); it != fs::recursive_directory_iterator(); ++it) {
    auto name = it->path().lexically_relative(folder).string();
    if (it->is_symlink()) name += " -> " + fs::read_symlink(it->path()).string();
    out.insert(name);
  }
  return out;
}

std::string text_of(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Runs `work` away from the test's thread, moving the virtual clock on once it waits on it.
template <class Work>
auto past_the_limit(VirtualClock& clock, Work work) {
  auto running = std::async(std::launch::async, std::move(work));
  for (int i = 0; i < 20'000 && clock.waiting() == 0; ++i) std::this_thread::sleep_for(1ms);
  clock.advance(kStartLimit);
  EXPECT_EQ(running.wait_for(20s), std::future_status::ready);
  return running.get();
}

class Versions : public ::testing::Test {
 protected:
  ~Versions() override {
    std::error_code ignored;
    fs::remove_all(releases.data, ignored);
  }
  VersionStore store() { return VersionStore{releases.versions, &releases.clock}; }
  std::vector<std::uint8_t> tree(const std::string& version, const std::string& program = "") {
    return tar_of({{"quorin", '0', program.empty() ? answering(version) : program, 0755},
                   {"lib", '5', "", 0755},
                   {"lib/libquorin_voice.so.1", '0',
                    "\x7f"
                    "ELF",
                    0644},
                   {"lib/libquorin_voice.so", '2', "libquorin_voice.so.1"},
                   {"assets/store.bin", '0', "assets of " + version}});
  }
  void install(const std::string& version) { ASSERT_TRUE(install_version(store(), version, tree(version))); }

  Releases releases;
};

TEST_F(Versions, AnInstalledTreeBecomesCurrentAndTheNextStartRunsIt) {
  const std::string program = "#!/bin/sh\necho 2.0.0\necho \"started as ${QUORIN_STARTED_VERSION:-}\"\n";
  auto installed = install_version(store(), "2.0.0", tree("2.0.0", program));
  ASSERT_TRUE(installed) << installed.error();
  const fs::path folder = releases.versions / "2.0.0";
  EXPECT_EQ(fs::read_symlink(releases.versions / "current"), "2.0.0");
  EXPECT_EQ(text_of(folder / "assets/store.bin"), "assets of 2.0.0");
  EXPECT_EQ(fs::read_symlink(folder / "lib/libquorin_voice.so"), "libquorin_voice.so.1");
  EXPECT_EQ(fs::status(folder / "quorin").permissions() & fs::perms::all,
            fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                fs::perms::others_exec);
  EXPECT_EQ(listing(releases.versions),
            (std::set<std::string>{"2.0.0", "2.0.0/quorin", "2.0.0/lib", "2.0.0/lib/libquorin_voice.so.1",
                                   "2.0.0/lib/libquorin_voice.so -> libquorin_voice.so.1", "2.0.0/assets",
                                   "2.0.0/assets/store.bin", "current -> 2.0.0"}))
      << "the tree, current and nothing half-made";

  // The restart: the old program starts, finds the newer version and becomes it.
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::dup2(out[1], 1);
    ::unsetenv(managed_update::kStartedVariable);
    std::string name = "quorin";
    char* argv[] = {name.data(), nullptr};
    managed_update::start_installed_version(argv, store(), kRunning);
    ::_exit(3);  // only when nothing was started
  }
  ::close(out[1]);
  std::string answer;
  char buffer[256];
  for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, got);
  ::close(out[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(answer, "2.0.0\nstarted as 2.0.0\n");

  // The new version itself starts nothing: nothing installed is newer than it.
  EXPECT_EQ(program_to_start(store(), config::SemVer{2, 0, 0}), std::nullopt);
  EXPECT_EQ(program_to_start(store(), kRunning), folder / "quorin");
}

TEST_F(Versions, OnlyTheNewestAndTheOneBeforeAreKept) {
  for (const char* version : {"1.1.0", "1.2.0", "1.3.0"}) install(version);
  EXPECT_TRUE(fs::exists(releases.versions / "1.2.0"));
  EXPECT_TRUE(fs::exists(releases.versions / "1.3.0"));
  EXPECT_FALSE(fs::exists(releases.versions / "1.1.0"));
  EXPECT_EQ(fs::read_symlink(releases.versions / "current"), "1.3.0");
}

TEST_F(Versions, EveryBadPackageIsRefusedAndLeavesTheCurrentVersionAsItWas) {
  install("1.5.0");
  const auto before = listing(releases.versions);
  const std::string program = answering("2.0.0");
  const fs::path outside = releases.data / "escaped";
  auto truncated = tree("2.0.0");
  truncated.resize(700);
  auto bad_sum = tree("2.0.0");
  bad_sum[0] ^= 1;
  struct Case {
    const char* name;
    std::vector<std::uint8_t> archive;
    WriteFile write = nullptr;
  };
  const std::vector<Case> cases = {
      {"a path outside the folder", tar_of({{"quorin", '0', program, 0755}, {"../../escaped", '0', "x"}})},
      {"an absolute path", tar_of({{"quorin", '0', program, 0755}, {outside.string(), '0', "x"}})},
      {"a link out of the folder", tar_of({{"quorin", '0', program, 0755}, {"lib/out", '2', "../../escaped"}})},
      {"an absolute link", tar_of({{"quorin", '0', program, 0755}, {"passwd", '2', "/etc/passwd"}})},
      {"a link climbing back out through another",
       tar_of({{"quorin", '0', program, 0755}, {"up", '2', "."}, {"lib/out", '2', "../up/up/../.."}})},
      {"a path through a link", tar_of({{"quorin", '0', program, 0755}, {"up", '2', "."}, {"up/x", '0', "x"}})},
      {"a character device", tar_of({{"quorin", '0', program, 0755}, {"tty", '3', ""}})},
      {"a block device", tar_of({{"quorin", '0', program, 0755}, {"disk", '4', ""}})},
      {"a fifo", tar_of({{"quorin", '0', program, 0755}, {"pipe", '6', ""}})},
      {"a hard link", tar_of({{"quorin", '0', program, 0755}, {"again", '1', ""}})},
      {"the same path twice", tar_of({{"quorin", '0', program, 0755}, {"quorin", '0', program, 0755}})},
      {"a tree without the program", tar_of({{"bin/other", '0', program, 0755}})},
      {"a program that cannot run", tar_of({{"quorin", '0', program, 0644}})},
      {"a program answering another version", tree("2.0.0", answering("9.9.9"))},
      {"a program that fails its version query", tree("2.0.0", "#!/bin/sh\nexit 1\n")},
      {"an archive cut short", truncated},
      {"a header whose checksum fails", bad_sum},
      {"no archive at all", bytes_of(std::string(2048, 'x'))},
      {"a disk that fills up mid-way", tree("2.0.0"),
       [](int fd, std::span<const std::uint8_t> bytes) {
         (void)::write(fd, bytes.data(), bytes.size() / 2);
         errno = ENOSPC;
         return false;
       }},
  };
  for (const auto& c : cases) {
    auto store_of_case = store();
    store_of_case.write = c.write;
    auto refused = install_version(store_of_case, "2.0.0", c.archive);
    EXPECT_FALSE(refused) << c.name;
    EXPECT_EQ(listing(releases.versions), before) << c.name;
    EXPECT_FALSE(fs::exists(fs::symlink_status(outside))) << c.name;
  }
  EXPECT_EQ(program_to_start(store(), kRunning), releases.versions / "1.5.0" / "quorin");
}

TEST_F(Versions, AProgramThatDoesNotAnswerInTimeIsNotInstalled) {
  install("1.5.0");
  const auto before = listing(releases.versions);
  auto refused = past_the_limit(
      releases.clock, [&] { return install_version(store(), "2.0.0", tree("2.0.0", "#!/bin/sh\nsleep 600\n")); });
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find("in time"), std::string::npos) << refused.error();
  EXPECT_EQ(listing(releases.versions), before);
}

TEST_F(Versions, AVersionThatFailsToStartFallsBackOnceAndIsNeverOfferedAgain) {
  install("1.5.0");
  install("2.0.0");
  // Broken after its install, as a lost library would break it.
  { std::ofstream(releases.versions / "2.0.0" / "quorin", std::ios::trunc) << "#!/bin/sh\nsleep 600\n"; }
  auto chosen = past_the_limit(releases.clock, [&] { return program_to_start(store(), kRunning); });
  EXPECT_EQ(chosen, releases.versions / "1.5.0" / "quorin");
  EXPECT_TRUE(is_bad(releases.versions, "2.0.0"));

  // The next start goes straight to the one before: the bad version is not tried again.
  auto again = std::async(std::launch::async, [&] { return program_to_start(store(), kRunning); });
  ASSERT_EQ(again.wait_for(20s), std::future_status::ready);
  EXPECT_EQ(again.get(), releases.versions / "1.5.0" / "quorin");

  releases.publish("2.0.0", "package");
  auto offered = releases.updater()->check();
  ASSERT_TRUE(offered) << offered.error();
  EXPECT_EQ(*offered, std::nullopt) << "a version that failed to start is offered again";
  releases.publish("2.0.1", "package");
  auto newer = releases.updater()->check();
  EXPECT_TRUE(newer && newer->has_value()) << "a newer one is";
}

TEST(VersionQuery, ReadsTheFirstLineOfAProgramThatExitsWell) {
  VirtualClock clock;
  const fs::path program = fs::temp_directory_path() / ("quorin-query-" + std::to_string(::getpid()));
  struct Case {
    const char* script;
    std::optional<std::string> answer;
  };
  for (const Case& c : {Case{"echo 3.1.4", "3.1.4"}, Case{"printf 3.1.4", {}}, Case{"echo 3.1.4; exit 2", {}},
                        Case{"head -c 100000 /dev/zero", {}}}) {
    { std::ofstream(program, std::ios::trunc) << "#!/bin/sh\n" << c.script << "\n"; }
    fs::permissions(program, fs::perms::owner_all);
    auto answer = ask_version(program, clock, kStartLimit);
    EXPECT_EQ(answer ? std::optional(*answer) : std::nullopt, c.answer) << c.script;
  }
  fs::remove(program);
  EXPECT_FALSE(ask_version(program, clock, kStartLimit)) << "a missing program";
}

}  // namespace
}  // namespace quorin::updater::testing
