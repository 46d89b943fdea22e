// The other participant of a benchmark's call: this benchmark program started again with a flag,
// the number of its end of a stream socket pair and any further arguments, as a client meets its
// peer across the network. This side speaks to it over the other end and waits for its exit when
// it goes (the other side ends once its end of the channel closes).
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/message_channel.h"

namespace bench_other_side {

class OtherSide {
 public:
  // None when it could not start.
  static std::unique_ptr<OtherSide> start(const char* flag, const std::vector<std::string>& extra = {}) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return nullptr;
    fcntl(ends[1], F_SETFD, 0);  // the other side's end outlives the exec
    std::vector<std::string> texts{"/proc/self/exe", flag, std::to_string(ends[1])};
    texts.insert(texts.end(), extra.begin(), extra.end());
    std::vector<char*> arguments;
    for (auto& text : texts) arguments.push_back(text.data());
    arguments.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, texts[0].c_str(), nullptr, nullptr, arguments.data(), environ);
    close(ends[1]);
    if (spawned != 0) {
      close(ends[0]);
      return nullptr;
    }
    return std::unique_ptr<OtherSide>(new OtherSide(pid, ends[0]));
  }
  ~OtherSide() {
    channel_.reset();
    waitpid(pid_, nullptr, 0);
  }
  OtherSide(const OtherSide&) = delete;
  OtherSide& operator=(const OtherSide&) = delete;

  bench_channel::Channel& channel() { return *channel_; }

 private:
  OtherSide(pid_t pid, int fd) : pid_(pid), channel_(std::make_unique<bench_channel::Channel>(fd)) {}

  pid_t pid_;
  std::unique_ptr<bench_channel::Channel> channel_;
};

// The other side's part of a call's measurement: answers each "heard" with how many packets it
// has heard, until the measuring side goes.
template <class Heard>
void answer_heard_until_gone(bench_channel::Channel& channel, Heard heard) {
  while (auto message = channel.receive(std::chrono::milliseconds(-1))) {
    if (message->kind == "heard") channel.send("heard", std::to_string(heard()));
  }
}

// How many packets the other side has heard, by asking it; 0 when it does not answer.
inline int64_t heard_there(bench_channel::Channel& channel) {
  if (!channel.send("heard")) return 0;
  return std::stoll(channel.receive_kind("heard", std::chrono::seconds(5)).value_or("0"));
}

}  // namespace bench_other_side
