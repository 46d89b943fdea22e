#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "src/net_probe/probe.h"

namespace quorin::net_probe {
namespace {

using namespace std::chrono_literals;
using records::DiagnosisStepKind;

const IpAddress first = IpAddress::v4({192, 0, 2, 1});
const IpAddress second = IpAddress::v4({192, 0, 2, 2});
const IpAddress v6 = IpAddress::v6({0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});

// Each port check runs on its own thread, so each thread keeps its own virtual time: a step's
// milliseconds are what its own attempts spent.
thread_local std::chrono::milliseconds virtual_elapsed{0};
const std::chrono::steady_clock::time_point epoch{};

struct Attempt {
  std::chrono::milliseconds takes;
  std::expected<void, NetworkError> outcome;
};

// A network of scripted answers, per address and port, that records what was tried.
struct ScriptedNetwork {
  std::expected<std::vector<IpAddress>, NetworkError> resolved;
  std::map<std::pair<std::uint8_t, std::uint16_t>, Attempt> attempts;  // last address byte, port
  std::mutex mutex;
  std::vector<std::pair<IpAddress, std::uint16_t>> tried;

  Network network() {
    return {.resolve = [this](std::string_view, std::uint16_t) { return resolved; },
            .connect =
                [this](const IpAddress& address, std::uint16_t port, std::chrono::milliseconds limit) {
                  EXPECT_EQ(limit, kConnectLimit);
                  {
                    std::lock_guard lock(mutex);
                    tried.emplace_back(address, port);
                  }
                  auto found = attempts.find({address.bytes[address.family == AF_INET ? 3 : 15], port});
                  if (found == attempts.end()) throw std::runtime_error("no script");
                  virtual_elapsed += found->second.takes;
                  return found->second.outcome;
                },
            .now = [] { return epoch + virtual_elapsed; }};
  }
};

const NetworkError timed_out{ErrorKind::timed_out, std::nullopt};
const NetworkError refused{ErrorKind::connection_refused, ECONNREFUSED};

TEST(NetProbe, TwoTimedOutAddressesTakeEightSecondsOnTheRoad) {
  ScriptedNetwork scripted;
  scripted.resolved = std::vector{first, second};
  scripted.attempts = {{{1, 443}, {4s, std::unexpected(timed_out)}},
                       {{2, 443}, {4s, std::unexpected(NetworkError{ErrorKind::timed_out, ETIMEDOUT})}},
                       {{1, 80}, {0s, {}}},
                       {{2, 80}, {0s, {}}}};
  auto diagnosis = run_probe("1.2.3", scripted.network(), "quoval.test");
  ASSERT_EQ(diagnosis.layers.size(), 3u);
  const auto& https = diagnosis.layers[1];
  EXPECT_EQ(https.name, kHttpsStep);
  EXPECT_FALSE(https.ok);
  EXPECT_EQ(https.ms, 8000u);
  EXPECT_EQ(https.род, DiagnosisStepKind::road);
  EXPECT_EQ(https.detail, "Ошибка соединения (TimedOut; код ОС Some(110))");
  EXPECT_TRUE(diagnosis.layers[2].ok);
  EXPECT_EQ(diagnosis.layers[2].ms, 0u);
  EXPECT_EQ(diagnosis.host, "quoval.test");
  EXPECT_EQ(diagnosis.version, "1.2.3");
}

TEST(NetProbe, AFailedFirstAndAConnectingSecondAddressAreOk) {
  ScriptedNetwork scripted;
  scripted.resolved = std::vector{first, second};
  scripted.attempts = {{{1, 443}, {1500ms, std::unexpected(refused)}},
                       {{2, 443}, {300ms, {}}},
                       {{1, 80}, {10ms, std::unexpected(refused)}},
                       {{2, 80}, {20ms, std::unexpected(refused)}}};
  auto diagnosis = run_probe("1", scripted.network());
  EXPECT_EQ(diagnosis.host, kProbedHost);
  const auto& https = diagnosis.layers[1];
  EXPECT_TRUE(https.ok);
  EXPECT_EQ(https.ms, 1800u);
  EXPECT_EQ(https.detail, "порт ответил");
  EXPECT_EQ(https.род, DiagnosisStepKind::other);
  const auto& http = diagnosis.layers[2];
  EXPECT_EQ(http.name, kHttpStep);
  EXPECT_FALSE(http.ok);
  EXPECT_EQ(http.ms, 30u);
  EXPECT_EQ(http.род, DiagnosisStepKind::service);
  EXPECT_EQ(http.detail, "Ошибка соединения (ConnectionRefused; код ОС Some(111))");
}

TEST(NetProbe, AFailedResolutionLeavesThePortsNothingToTry) {
  ScriptedNetwork scripted;
  scripted.resolved = std::unexpected(NetworkError{ErrorKind::not_found, std::nullopt});
  auto diagnosis = run_probe("1", scripted.network());
  const auto& dns = diagnosis.layers[0];
  EXPECT_EQ(dns.name, kDnsStep);
  EXPECT_FALSE(dns.ok);
  EXPECT_EQ(dns.род, DiagnosisStepKind::other);
  EXPECT_EQ(dns.detail, "Ошибка разрешения имени (NotFound; код ОС None)");
  for (std::size_t i : {1u, 2u}) {
    EXPECT_FALSE(diagnosis.layers[i].ok);
    EXPECT_EQ(diagnosis.layers[i].ms, 0u);
    EXPECT_EQ(diagnosis.layers[i].detail, kNothingToTry);
    EXPECT_EQ(diagnosis.layers[i].род, DiagnosisStepKind::other);
  }
  EXPECT_TRUE(scripted.tried.empty());

  scripted.resolved = std::vector<IpAddress>{};
  auto empty = run_probe("1", scripted.network());
  EXPECT_FALSE(empty.layers[0].ok);
  EXPECT_EQ(empty.layers[0].detail, "имя не разрешилось ни в один адрес.");
  EXPECT_EQ(empty.layers[1].detail, kNothingToTry);
}

TEST(NetProbe, ARepeatedAddressIsTriedOnceAndAtMostTwoAreKept) {
  ScriptedNetwork scripted;
  scripted.resolved = std::vector{first, first, first, v6, second};
  // The IPv6 address ends in 1 as well: the script answers both alike.
  scripted.attempts = {{{1, 443}, {0s, std::unexpected(refused)}}, {{1, 80}, {0s, std::unexpected(refused)}}};
  auto diagnosis = run_probe("1", scripted.network());
  EXPECT_TRUE(diagnosis.layers[0].ok);
  EXPECT_EQ(diagnosis.layers[0].detail, "имя разрешено");
  std::vector<IpAddress> tried_443;
  for (const auto& [address, port] : scripted.tried)
    if (port == 443) tried_443.push_back(address);
  EXPECT_EQ(tried_443, (std::vector{first, v6}));
  EXPECT_EQ(scripted.tried.size(), 4u);
}

TEST(NetProbe, ACheckThatBreaksIsTheApplicationsFault) {
  ScriptedNetwork scripted;
  scripted.resolved = std::vector{first};
  scripted.attempts = {{{1, 443}, {0s, {}}}};  // port 80 has no script: its check throws
  auto diagnosis = run_probe("1", scripted.network());
  EXPECT_TRUE(diagnosis.layers[1].ok);
  EXPECT_EQ(diagnosis.layers[2].name, kHttpStep);
  EXPECT_FALSE(diagnosis.layers[2].ok);
  EXPECT_EQ(diagnosis.layers[2].ms, 0u);
  EXPECT_EQ(diagnosis.layers[2].detail, kStepBroke);
  EXPECT_EQ(diagnosis.layers[2].род, DiagnosisStepKind::other);
}

// A port of this machine that nothing listens on: bound, then let go.
std::uint16_t closed_local_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
  socklen_t size = sizeof(address);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(fd);
  return ntohs(address.sin_port);
}

TEST(NetProbe, AClosedLocalPortIsTheServicesSide) {
  const auto port = closed_local_port();
  auto step = probe_port(kHttpsStep, {IpAddress::v4({127, 0, 0, 1})}, port, system_network());
  EXPECT_FALSE(step.ok);
  EXPECT_EQ(step.род, DiagnosisStepKind::service);
  EXPECT_EQ(step.detail, "Ошибка соединения (ConnectionRefused; код ОС Some(111))");
}

TEST(NetProbe, AListeningLocalPortAnswers) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  ASSERT_EQ(::listen(fd, 1), 0);
  socklen_t size = sizeof(address);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  auto step = probe_port(kHttpStep, {IpAddress::v4({127, 0, 0, 1})}, ntohs(address.sin_port), system_network());
  ::close(fd);
  EXPECT_TRUE(step.ok);
  EXPECT_EQ(step.detail, "порт ответил");
}

TEST(NetProbe, TheSystemResolverAnswersForThisMachine) {
  auto found = system_network().resolve("localhost", 443);
  ASSERT_TRUE(found);
  EXPECT_FALSE(found->empty());
  auto missing = system_network().resolve("no-such-host.invalid", 443);
  ASSERT_FALSE(missing);
}

TEST(NetProbe, ErrorKindsAndCodesAreWrittenInTheFixedForms) {
  EXPECT_EQ(kind_name(from_errno(ECONNREFUSED).kind), "ConnectionRefused");
  EXPECT_EQ(kind_name(from_errno(ETIMEDOUT).kind), "TimedOut");
  EXPECT_EQ(kind_name(from_errno(EHOSTUNREACH).kind), "HostUnreachable");
  EXPECT_EQ(kind_name(from_errno(ENETUNREACH).kind), "NetworkUnreachable");
  EXPECT_EQ(kind_name(from_errno(EIO).kind), "Uncategorized");
  EXPECT_EQ(from_errno(EHOSTUNREACH).os_code, EHOSTUNREACH);
  EXPECT_EQ(os_code_text(11001), "Some(11001)");
  EXPECT_EQ(os_code_text(std::nullopt), "None");
}

}  // namespace
}  // namespace quorin::net_probe
