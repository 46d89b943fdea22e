#pragma once
// Players of distinct tones on a sound server: pacat processes started through a shell that ends
// at once, so that no player is a descendant of the process that listens.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <string>

#include "tests/support/child_process.h"

namespace test_support {

// `seconds` of a tone as raw 32-bit float stereo at 48 kHz, amplitude 0.25.
inline std::string tone_file(const std::string& dir, double hz, int seconds) {
  const std::string path =
      dir + "/quorin-tone-" + std::to_string(getpid()) + "-" + std::to_string(static_cast<int>(hz)) + ".raw";
  std::ofstream out(path, std::ios::binary);
  for (std::uint64_t i = 0; i < 48000ull * seconds; ++i) {
    const float s = static_cast<float>(0.25 * std::sin(2 * std::numbers::pi * hz * double(i) / 48000.0));
    out.write(reinterpret_cast<const char*>(&s), sizeof s);
    out.write(reinterpret_cast<const char*>(&s), sizeof s);
  }
  return path;
}

class TonePlayer {
 public:
  TonePlayer(const std::string& server, const std::string& dir, double hz, int seconds = 20)
      : file_(tone_file(dir, hz, seconds)),
        shell_({"sh", "-c",
                "pacat -s '" + server + "' --playback --raw --format=float32le --rate=48000 --channels=2 '" + file_ +
                    "' </dev/null >/dev/null 2>&1 & echo $!"},
               true) {
    if (auto line = shell_.read_line(std::chrono::seconds(10))) pid_ = static_cast<std::uint32_t>(std::stoul(*line));
  }
  ~TonePlayer() {
    if (pid_ != 0) kill(static_cast<pid_t>(pid_), SIGKILL);
    std::remove(file_.c_str());
  }
  TonePlayer(const TonePlayer&) = delete;
  TonePlayer& operator=(const TonePlayer&) = delete;
  // 0 when the player did not start.
  std::uint32_t pid() const { return pid_; }

 private:
  std::string file_;
  ChildProcess shell_;
  std::uint32_t pid_ = 0;
};

}  // namespace test_support
