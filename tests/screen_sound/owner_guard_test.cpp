/*
 * Checks which process trees may be captured, with live processes on one side and a made-up window
 * table and epoch on the other. The fixture packs the table, the epoch and this process's pid into
 * an environment, check_capture_owner turns it into a watch holding the target, and
 * recheck_capture_owner is asked about that watch after the test has changed something. Results
 * are compared by exact error text, since that text tells one refusal from another.
 */
#include "src/screen_sound/owner_guard.h"

#include <unistd.h>

#include <atomic>
#include <thread>

#include "platform/desktop/process_tree.h"
#include "tests/screen_sound/sound_fixture.h"
#include "tests/support/child_process.h"

namespace quorin::screen_sound::testing {
namespace {

using test_support::ChildProcess;

std::uint32_t pid_of(const Sleeper& child) { return child.pid(); }
std::uint32_t self_pid() { return static_cast<std::uint32_t>(getpid()); }

// Returns null after recording a failure, because a function with a result cannot use ASSERT;
// callers assert the pointers before dereferencing them.
std::shared_ptr<desktop::Process> open(std::uint32_t pid) {
  auto process = desktop::probe_process(pid);
  EXPECT_TRUE(process) << pid;
  return process ? *process : nullptr;
}

// A process outside this one's tree: a grandchild whose parent ended, so it is nobody's child here.
class Stranger {
 public:
  // The shell puts sleep in the background, prints its pid and ends. The redirections keep sleep
  // from holding the shell's output pipe open.
  Stranger() : shell_({"sh", "-c", "sleep 60 </dev/null >/dev/null 2>&1 & echo $!"}, true) {
    auto line = shell_.read_line(std::chrono::seconds(10));
    if (line) pid_ = static_cast<std::uint32_t>(std::stoul(*line));
  }
  ~Stranger() {
    // A pid of 0 means no line arrived, and kill(0, ...) would signal this whole process group.
    if (pid_ != 0) kill(static_cast<pid_t>(pid_), SIGKILL);
  }
  std::uint32_t pid() const { return pid_; }

 private:
  ChildProcess shell_;
  std::uint32_t pid_ = 0;
};

class OwnerGuard : public ::testing::Test {
 protected:
  OwnerEnvironment env() {
    // The epoch goes in as a function, so a later change is seen; it captures the fixture, which
    // must outlive the environment.
    return {windows, [this] { return epoch.load(); }, self_pid()};
  }
  // The two false values stand for an unconfirmed page mute and an even epoch, in the same order
  // as in the whole-output test below.
  std::expected<CaptureOwnerWatch, std::string> window_check(std::uint32_t output, std::uint32_t owner,
                                                             const std::string& source = "window:77") {
    return check_capture_owner(env(), output, true, owner, source, false, false, epoch.load());
  }

  std::shared_ptr<PlacedWindows> windows = std::make_shared<PlacedWindows>();
  std::atomic<std::uint64_t> epoch{0};
};

TEST_F(OwnerGuard, TheProgramsOwnTreeAndThePagesTreeAreRefusedBothWays) {
  Sleeper engine;
  Sleeper renderer;  // a child of the program, as the engine's helpers are
  Stranger stranger;
  ASSERT_NE(stranger.pid(), 0u);
  const std::uint32_t parent = static_cast<std::uint32_t>(getppid());
  const std::vector<std::pair<std::string, std::uint32_t>> refused = {
      {"the program itself", self_pid()},
      {"a child of the program", pid_of(renderer)},
      {"an ancestor of the program", parent},
      {"the page engine", pid_of(engine)},
  };
  for (const auto& [what, owner] : refused) {
    // The window really belongs to the claimed pid, so a mismatch between the two cannot be the
    // cause of the refusal.
    windows->place(77, owner);
    auto checked = window_check(pid_of(engine), owner);
    ASSERT_FALSE(checked) << what;
    EXPECT_EQ(checked.error(), "звук QUORIN нельзя отправить в демонстрацию") << what;
  }
  windows->place(77, stranger.pid());
  auto allowed = window_check(pid_of(engine), stranger.pid());
  ASSERT_TRUE(allowed) << allowed.error();
  EXPECT_EQ(allowed->target, (lb::LoopbackTarget{stranger.pid(), lb::kIncludeTree}));
  EXPECT_EQ(recheck_capture_owner(env(), *allowed), std::nullopt);
}

TEST_F(OwnerGuard, AReusedPidOfAYoungerProcessIsNoParent) {
  Sleeper elder;
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // start times count in 10 ms ticks
  Sleeper child;
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  Sleeper younger;
  auto e = open(pid_of(elder)), c = open(pid_of(child)), y = open(pid_of(younger));
  ASSERT_TRUE(e && c && y);
  // The map claims the younger process is the child's parent, as a pid reused after the parent ended would.
  EXPECT_FALSE(desktop::is_same_or_descendant(*c, *e, {{c->pid(), y->pid()}, {y->pid(), e->pid()}}));
  // Here each parent is older than its child, so the walk from younger through child to elder
  // holds.
  EXPECT_TRUE(desktop::is_same_or_descendant(*y, *e, {{y->pid(), c->pid()}, {c->pid(), e->pid()}}));
  // A process counts as its own descendant even with an empty parent map.
  EXPECT_TRUE(desktop::is_same_or_descendant(*c, *c, {}));
}

TEST_F(OwnerGuard, ACyclicParentMapEndsFalse) {
  Sleeper a;
  Sleeper b;
  auto pa = open(pid_of(a)), pb = open(pid_of(b));
  ASSERT_TRUE(pa && pb);
  // The map makes the first process its own parent, so a walk without an end condition would hang
  // here.
  EXPECT_FALSE(desktop::is_same_or_descendant(*pa, *pb, {{pa->pid(), pa->pid()}}));
}

TEST_F(OwnerGuard, ASourceThatIsNoWindowIsUnconfirmed) {
  Sleeper engine;
  Stranger stranger;
  windows->place(77, stranger.pid());
  // Zero, another kind, no digits, a trailing letter and a bare sign. Window 77 has an acceptable
  // owner throughout, so just the source text is at fault.
  for (const std::string source : {"window:0", "screen:1", "window:", "window:7x", "window:-"}) {
    auto checked = window_check(pid_of(engine), stranger.pid(), source);
    ASSERT_FALSE(checked) << source;
    EXPECT_EQ(checked.error(), "окно звука не подтверждено") << source;
  }
}

TEST_F(OwnerGuard, AClosedWindowIsGoneAndAnEndedEngineGoesFirst) {
  Sleeper engine;
  Stranger stranger;
  windows->place(77, stranger.pid());
  auto watch = window_check(pid_of(engine), stranger.pid());
  ASSERT_TRUE(watch) << watch.error();
  windows->place(77, self_pid());
  EXPECT_EQ(recheck_capture_owner(env(), *watch), "window-gone");  // another owner now
  windows->close(77);
  EXPECT_EQ(recheck_capture_owner(env(), *watch), "window-gone");
  // Read before the end, so the last check can name a process that has already gone.
  const std::uint32_t engine_pid = engine.pid();
  engine.end();
  // The window is closed as well by now, so this answer shows that the engine is looked at first.
  EXPECT_EQ(recheck_capture_owner(env(), *watch), "output-owner-gone");
  EXPECT_EQ(window_check(engine_pid, stranger.pid()).error(), "процесс звука недоступен");
}

TEST_F(OwnerGuard, WholeOutputWantsAConfirmedMuteWhileNativeVoiceHoldsTheDevices) {
  Sleeper engine;
  auto whole = [&](bool confirmed) {
    // One read gives both the value and its parity, so the two arguments cannot disagree.
    const std::uint64_t now = epoch.load();
    return check_capture_owner(env(), pid_of(engine), false, 0, std::nullopt, confirmed, now % 2 == 1, now);
  };
  auto even = whole(false);
  ASSERT_TRUE(even) << even.error();
  // With an even epoch the engine's tree is left out; with an odd one, below, it is the tree of
  // the whole program.
  EXPECT_EQ(even->target, (lb::LoopbackTarget{pid_of(engine), lb::kExcludeTree}));
  epoch = 1;
  EXPECT_EQ(whole(false).error(), "page-mute-unconfirmed");
  auto odd = whole(true);
  ASSERT_TRUE(odd) << odd.error();
  EXPECT_EQ(odd->target, (lb::LoopbackTarget{self_pid(), lb::kExcludeTree}));
  EXPECT_EQ(recheck_capture_owner(env(), *odd), std::nullopt);
  epoch = 2;
  // The watch was made at epoch 1, so moving to 2 outdates it although both processes still live.
  EXPECT_EQ(recheck_capture_owner(env(), *odd), "output-owner-changed");
}

}  // namespace
}  // namespace quorin::screen_sound::testing
