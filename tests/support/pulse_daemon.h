#pragma once
// A private PulseAudio daemon for tests, started in a temporary folder with null devices.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio_devices/pulse.h"

extern char** environ;

namespace test_support {

using namespace std::chrono_literals;
using quorin::audio_devices::Direction;
namespace fs = std::filesystem;

// A daemon of its own: no configuration read, its socket and state under a temporary folder, a
// null sink "Колонки" and a null source "Микрофон".
class PulseDaemon {
 public:
  PulseDaemon() {
    char pattern[] = "/tmp/quorin-pulse-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
      failure_ = "no temporary folder";
      return;
    }
    dir_ = pattern;
    fs::create_directories(dir_ / "run");
    fs::create_directories(dir_ / "home");
    fs::permissions(dir_ / "run", fs::perms::owner_all, fs::perm_options::replace);
    server_ = "unix:" + (dir_ / "run" / "native").string();
    env_ = {"HOME=" + (dir_ / "home").string(), "XDG_RUNTIME_DIR=" + (dir_ / "run").string(),
            "XDG_CONFIG_HOME=" + (dir_ / "home").string(), "PULSE_RUNTIME_PATH=" + (dir_ / "run").string(),
            std::string("PATH=") + (getenv("PATH") != nullptr ? getenv("PATH") : "/usr/bin:/bin")};
    const std::string log = (dir_ / "daemon.log").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const int spawned =
        spawn({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "--log-target=stderr",
               "-L", "module-native-protocol-unix auth-anonymous=1 socket=" + server_.substr(5), "-L",
               "module-null-sink rate=48000 sink_name=quorin_out sink_properties=device.description=Колонки", "-L",
               "module-null-source rate=48000 source_name=quorin_in "
               "description=Микрофон"},
              &actions);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      failure_ = std::string("pulseaudio could not be run: ") + strerror(spawned);
      return;
    }
    for (auto deadline = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < deadline;) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = 0;
        failure_ = "pulseaudio exited at start: " + read(log);
        return;
      }
      if (auto backend = quorin::audio_devices::PulseBackend::connect(server_)) {
        backend_ = std::move(*backend);
        keep_running(Direction::Playout, "playout:quorin_out");
        keep_running(Direction::Recording, "recording:quorin_in");
        return;
      }
      std::this_thread::sleep_for(50ms);
    }
    failure_ = "pulseaudio did not answer within 10 s: " + read(log);
  }

  ~PulseDaemon() {
    keepers_.clear();
    backend_.reset();
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  const std::string& failure() const { return failure_; }
  const std::string& server() const { return server_; }
  quorin::audio_devices::PulseBackend& backend() const { return *backend_; }
  const std::shared_ptr<quorin::audio_devices::PulseBackend>& shared_backend() const { return backend_; }

  // A null device that wakes from idle makes up to two seconds of sound at once and then stands
  // still until the clock has caught up. A silent stream that has flowed keeps it awake.
  void keep_running(Direction direction, const std::string& id) {
    auto frames = std::make_shared<std::atomic<int>>(0);
    auto keeper = direction == Direction::Playout
                      ? backend_->open_playout(id, {48000, 2}, {[frames](auto) { ++*frames; }, {}})
                      : backend_->open_recording(id, {48000, 2}, {[frames](auto) { ++*frames; }, {}});
    if (!keeper) {
      failure_ = id + " takes no stream: " + keeper.error();
      return;
    }
    for (auto deadline = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < deadline;) {
      const int before = frames->load();
      std::this_thread::sleep_for(100ms);
      const int flowed = frames->load() - before;
      if (flowed >= 5 && flowed <= 15) break;
    }
    keepers_.push_back(std::move(*keeper));
  }

  // Runs pactl against this daemon and answers what it printed.
  std::string pactl(const std::vector<std::string>& args) const {
    std::string command = "pactl -s '" + server_ + "'";
    for (const auto& arg : args) command += " '" + arg + "'";
    std::string out;
    if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
      std::array<char, 256> chunk{};
      while (fgets(chunk.data(), chunk.size(), pipe) != nullptr) out += chunk.data();
      pclose(pipe);
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }

 private:
  int spawn(const std::vector<std::string>& args, posix_spawn_file_actions_t* actions) {
    std::vector<char*> argv;
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& entry : env_) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    return posix_spawnp(&pid_, argv[0], actions, nullptr, argv.data(), envp.data());
  }
  static std::string read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path dir_;
  std::string server_;
  std::vector<std::string> env_;
  pid_t pid_ = 0;
  std::shared_ptr<quorin::audio_devices::PulseBackend> backend_;
  // Declared after the backend: they end first.
  std::vector<std::unique_ptr<quorin::audio_devices::Stream>> keepers_;
  std::string failure_;
};

}  // namespace test_support

#define START_DAEMON(daemon)        \
  test_support::PulseDaemon daemon; \
  if (!daemon.failure().empty()) GTEST_SKIP() << "no PulseAudio daemon: " << daemon.failure()
