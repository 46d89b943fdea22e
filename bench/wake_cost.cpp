// What this machine charges for the least a two-way voice call must do, without libwebrtc: the
// same wake-ups and loopback UDP packets as bench_rtc's TwoWayCallCpuPerSecond, measured the same
// way (median 1 s window of process CPU, switches, load, per thread group), so that the call's
// figure can be read against the floor of the machine it ran on. Both sides of the call live in
// this one process, as in bench_rtc:
//   - one feeder pushes 2 x 10 ms of tone into each side's source every 20 ms;
//   - each side's source thread wakes on its timer every 20 ms and hands 20 ms to its encoder;
//   - each side's encoder thread wakes on a condition variable and sends one packet (50 a second);
//   - one network thread waits on every socket and takes the packets in; with reports and
//     feedback that makes 140 sends and 140 receives a second, as many datagrams as strace counts
//     in bench_rtc's call (100 RTP, the rest RTCP and STUN);
//   - one playout thread wakes every 20 ms and takes a packet of each side.
// WakeFloor moves the samples only; WakeFloorWithOpus also encodes and decodes them with libopus
// as libwebrtc's voice engine configures it (48 kHz mono, 32 kbps, complexity 9, in-band FEC).
// The OneSide variants leave the second participant's threads to a forked process and measure the
// first's, beside bench_rtc's OneSideOfTwoWayCallCpuPerSecond.
// Compare as a desktop user:  capsh --drop=cap_sys_nice -- -c build-bench/bench/bench_wake_cost
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <opus/opus.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <new>
#include <stop_token>
#include <thread>
#include <vector>

#include "bench/process_usage.h"
#include "bench/tone_second.h"

namespace {

using namespace std::chrono_literals;
constexpr size_t kSamples20ms = 960;
// Beside its media, each side sends a short report with every fifth packet and its listener
// answers every fifth packet with feedback, as RTCP does in a call.
constexpr uint8_t kControlTag = 0xfe;
constexpr int kReportEvery = 5;
constexpr std::array<uint8_t, 20> kReport{kControlTag};

class UdpSocket {
 public:
  UdpSocket() : fd_(socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    (void)bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address_;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&address_), &length);
  }
  ~UdpSocket() { close(fd_); }
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;

  int fd() const { return fd_; }
  void send_to(const UdpSocket& to, const uint8_t* data, size_t size) const {
    (void)sendto(fd_, data, size, 0, reinterpret_cast<const sockaddr*>(&to.address_), sizeof to.address_);
  }
  // One datagram, or -1 when none waits.
  ssize_t receive(uint8_t* data, size_t size) const { return recv(fd_, data, size, 0); }

 private:
  int fd_;
  sockaddr_in address_{};
};

void name_thread(const char* name) { pthread_setname_np(pthread_self(), name); }

// Sleeps to each 20 ms tick until stopped.
template <class Tick>
void every_20ms(const std::stop_token& stop, Tick tick) {
  auto next = std::chrono::steady_clock::now();
  while (!stop.stop_requested()) {
    tick();
    next += 20ms;
    std::this_thread::sleep_until(next);
  }
}

// One direction of the call: what its sender captures, encodes and sends, and what its listener
// has received and not yet played.
struct Side {
  std::mutex lock;
  std::condition_variable_any encoder_wake;
  std::vector<int16_t> captured;  // pushed by the feeder, taken by the source
  std::vector<int16_t> to_encode;
  bool frame_ready = false;
  std::deque<std::vector<uint8_t>> received;
  UdpSocket sender, listener;
  OpusEncoder* encoder = nullptr;
  OpusDecoder* decoder = nullptr;

  explicit Side(bool with_opus) {
    if (!with_opus) return;
    int error = 0;
    encoder = opus_encoder_create(48000, 1, OPUS_APPLICATION_VOIP, &error);
    opus_encoder_ctl(encoder, OPUS_SET_BITRATE(32000));
    opus_encoder_ctl(encoder, OPUS_SET_COMPLEXITY(9));
    opus_encoder_ctl(encoder, OPUS_SET_INBAND_FEC(1));
    decoder = opus_decoder_create(48000, 1, &error);
  }
  ~Side() {
    if (encoder) opus_encoder_destroy(encoder);
    if (decoder) opus_decoder_destroy(decoder);
  }
};

// Which sides' threads a process runs: the senders' (feeder, source, encoder) and the
// listeners' (network, playout).
struct Role {
  std::array<bool, 2> sends, hears;
};
constexpr Role kBothParticipants{{true, true}, {true, true}};
constexpr Role kFirstParticipant{{true, false}, {false, true}};
constexpr Role kSecondParticipant{{false, true}, {true, false}};

// The sockets and codecs of the call's two sides, made before any thread so that a forked
// process shares them, and the threads of one role; they stop and join when it goes.
class FloorCall {
 public:
  explicit FloorCall(bool with_opus)
      : sides_{std::make_unique<Side>(with_opus), std::make_unique<Side>(with_opus)},
        played_(static_cast<std::atomic<int64_t>*>(mmap(nullptr, 2 * sizeof(std::atomic<int64_t>),
                                                        PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0))) {
    for (size_t side = 0; side < 2; ++side) new (&played_[side]) std::atomic<int64_t>(0);
  }
  ~FloorCall() {
    stop();
    munmap(played_, 2 * sizeof(std::atomic<int64_t>));
  }
  FloorCall(const FloorCall&) = delete;
  FloorCall& operator=(const FloorCall&) = delete;

  void start(Role role) {
    role_ = role;
    threads_.emplace_back([this](std::stop_token stop) { feed(stop); });
    for (size_t side = 0; side < sides_.size(); ++side) {
      if (!role.sends[side]) continue;
      threads_.emplace_back([&side = *sides_[side]](std::stop_token stop) { run_source(stop, side); });
      threads_.emplace_back([&side = *sides_[side]](std::stop_token stop) { run_encoder(stop, side); });
    }
    threads_.emplace_back([this](std::stop_token stop) { run_network(stop); });
    threads_.emplace_back([this](std::stop_token stop) { run_playout(stop); });
  }
  void stop() { threads_.clear(); }

  // Packets the side's listener has played, in whichever process it runs.
  int64_t played(size_t side) const { return played_[side]; }

 private:
  void feed(const std::stop_token& stop) {
    name_thread("feeder");
    const auto second = bench_tone::second_of_tone();
    size_t offset = 0;
    every_20ms(stop, [&] {
      for (size_t side = 0; side < sides_.size(); ++side) {
        if (!role_.sends[side]) continue;
        std::lock_guard lock(sides_[side]->lock);
        sides_[side]->captured.insert(sides_[side]->captured.end(), second.begin() + long(offset),
                                      second.begin() + long(offset + kSamples20ms));
      }
      offset = (offset + kSamples20ms) % second.size();
    });
  }

  static void run_source(const std::stop_token& stop, Side& side) {
    name_thread("source");
    every_20ms(stop, [&] {
      {
        std::lock_guard lock(side.lock);
        side.to_encode.assign(kSamples20ms, 0);
        const size_t taken = std::min(side.captured.size(), kSamples20ms);
        std::copy_n(side.captured.begin(), taken, side.to_encode.begin());
        side.captured.erase(side.captured.begin(), side.captured.begin() + long(taken));
        side.frame_ready = true;
      }
      side.encoder_wake.notify_one();
    });
  }

  static void run_encoder(const std::stop_token& stop, Side& side) {
    name_thread("encoder");
    std::array<uint8_t, 1500> packet{};
    for (int sent = 1;; ++sent) {
      std::vector<int16_t> frame;
      {
        std::unique_lock lock(side.lock);
        if (!side.encoder_wake.wait(lock, stop, [&] { return side.frame_ready; })) return;
        side.frame_ready = false;
        frame.swap(side.to_encode);
      }
      size_t size = 80;  // a 32 kbps Opus packet's size when nothing encodes
      if (side.encoder) {
        size = size_t(std::max(
            1, opus_encode(side.encoder, frame.data(), int(kSamples20ms), packet.data() + 1, int(packet.size() - 1))));
      }
      packet[0] = 0;
      side.sender.send_to(side.listener, packet.data(), size + 1);
      if (sent % kReportEvery == 0) side.sender.send_to(side.listener, kReport.data(), kReport.size());
    }
  }

  void run_network(const std::stop_token& stop) {
    name_thread("network");
    const int poller = epoll_create1(0);
    const auto watch = [poller](const UdpSocket& socket) {
      epoll_event event{EPOLLIN, {}};
      event.data.ptr = const_cast<UdpSocket*>(&socket);
      epoll_ctl(poller, EPOLL_CTL_ADD, socket.fd(), &event);
    };
    for (size_t side = 0; side < sides_.size(); ++side) {
      if (role_.sends[side]) watch(sides_[side]->sender);  // its feedback
      if (role_.hears[side]) watch(sides_[side]->listener);
    }
    std::array<epoll_event, 4> events{};
    std::array<uint8_t, 1500> packet{};
    std::array<int64_t, 2> media_heard{};
    while (!stop.stop_requested()) {
      const int ready = epoll_wait(poller, events.data(), int(events.size()), 100);
      for (int n = 0; n < ready; ++n) {
        const auto* socket = static_cast<const UdpSocket*>(events[size_t(n)].data.ptr);
        for (ssize_t size; (size = socket->receive(packet.data(), packet.size())) > 0;) {
          if (packet[0] == kControlTag) continue;  // reports and feedback are read and dropped
          for (size_t side = 0; side < sides_.size(); ++side) {
            if (socket != &sides_[side]->listener) continue;
            {
              std::lock_guard lock(sides_[side]->lock);
              sides_[side]->received.emplace_back(packet.begin() + 1, packet.begin() + size);
            }
            if (++media_heard[side] % kReportEvery == 0) {
              sides_[side]->listener.send_to(sides_[side]->sender, kReport.data(), kReport.size());
            }
          }
        }
      }
    }
    close(poller);
  }

  void run_playout(const std::stop_token& stop) {
    name_thread("playout");
    std::vector<int16_t> pcm(kSamples20ms);
    every_20ms(stop, [&] {
      for (size_t heard = 0; heard < sides_.size(); ++heard) {
        if (!role_.hears[heard]) continue;
        auto& side = sides_[heard];
        std::vector<uint8_t> packet;
        {
          std::lock_guard lock(side->lock);
          if (side->received.empty()) continue;
          packet = std::move(side->received.front());
          side->received.pop_front();
        }
        const bool decoded = !side->decoder || opus_decode(side->decoder, packet.data(), int(packet.size()), pcm.data(),
                                                           int(kSamples20ms), 0) == int(kSamples20ms);
        if (decoded) ++played_[heard];
      }
    });
  }

  std::array<std::unique_ptr<Side>, 2> sides_;
  std::atomic<int64_t>* played_;  // shared with a forked process
  Role role_{};
  std::vector<std::jthread> threads_;  // last: stopped and joined before the sides go
};

void measure_floor(benchmark::State& state, bool with_opus) {
  FloorCall call(with_opus);
  call.start(kBothParticipants);
  bench_usage::measure_call(state, 2, [&](size_t n) { return call.played(n); });
}

// One participant's share, as bench_rtc's OneSideOfTwoWayCallCpuPerSecond: the other participant
// runs in a forked process until this one has measured.
void measure_floor_of_one_side(benchmark::State& state, bool with_opus) {
  FloorCall call(with_opus);
  int measured[2];
  if (pipe(measured) != 0) return state.SkipWithError("no pipe");
  const pid_t other = fork();
  if (other == 0) {
    close(measured[1]);
    call.start(kSecondParticipant);
    char byte;
    (void)read(measured[0], &byte, 1);
    call.stop();
    _exit(0);
  }
  close(measured[0]);
  call.start(kFirstParticipant);
  bench_usage::measure_call(state, 2, [&](size_t n) { return call.played(n); });
  close(measured[1]);
  waitpid(other, nullptr, 0);
}

void WakeFloor(benchmark::State& state) { measure_floor(state, false); }
BENCHMARK(WakeFloor)->Unit(benchmark::kMillisecond)->Iterations(7);

void WakeFloorWithOpus(benchmark::State& state) { measure_floor(state, true); }
BENCHMARK(WakeFloorWithOpus)->Unit(benchmark::kMillisecond)->Iterations(7);

void OneSideWakeFloor(benchmark::State& state) { measure_floor_of_one_side(state, false); }
BENCHMARK(OneSideWakeFloor)->Unit(benchmark::kMillisecond)->Iterations(7);

void OneSideWakeFloorWithOpus(benchmark::State& state) { measure_floor_of_one_side(state, true); }
BENCHMARK(OneSideWakeFloorWithOpus)->Unit(benchmark::kMillisecond)->Iterations(7);

}  // namespace

BENCHMARK_MAIN();
