#include "src/net_probe/probe.h"

#include <algorithm>
#include <optional>
#include <system_error>
#include <thread>

namespace quorin::net_probe {

namespace {

using records::DiagnosisStep;
using records::DiagnosisStepKind;

constexpr std::uint16_t kResolvePort = 443;

std::uint64_t elapsed_ms(const Network& network, std::chrono::steady_clock::time_point since) {
  const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(network.now() - since).count();
  return static_cast<std::uint64_t>(std::max<std::int64_t>(0, spent));
}

std::string error_text(std::string_view opening, const NetworkError& error) {
  return std::string(opening) + std::string(kind_name(error.kind)) + "; код ОС " + os_code_text(error.os_code) + ")";
}

DiagnosisStepKind side_of(ErrorKind kind) {
  if (kind == ErrorKind::connection_refused) return DiagnosisStepKind::service;
  if (kind == ErrorKind::timed_out || kind == ErrorKind::would_block) return DiagnosisStepKind::road;
  return DiagnosisStepKind::other;
}

DiagnosisStep resolve_step(std::string_view host, const Network& network, std::vector<IpAddress>& kept) {
  const auto start = network.now();
  auto found = network.resolve(host, kResolvePort);
  if (found) {
    for (const auto& address : *found) {
      if (kept.size() == kMostAddresses) break;
      if (std::ranges::find(kept, address) == kept.end()) kept.push_back(address);
    }
  }
  DiagnosisStep step{.name = std::string(kDnsStep),
                     .ok = !kept.empty(),
                     .ms = elapsed_ms(network, start),
                     .detail = {},
                     .род = DiagnosisStepKind::other};
  if (!found)
    step.detail = error_text("Ошибка разрешения имени (", found.error());
  else
    step.detail = kept.empty() ? "имя не разрешилось ни в один адрес." : "имя разрешено";
  return step;
}

DiagnosisStep broken_step(std::string_view name) {
  return {.name = std::string(name),
          .ok = false,
          .ms = 0,
          .detail = std::string(kStepBroke),
          .род = DiagnosisStepKind::other};
}

// A check that failed inside gives the application's own row, never a lost one.
DiagnosisStep guarded_port(std::string_view name, const std::vector<IpAddress>& addresses, std::uint16_t port,
                           const Network& network) {
  try {
    return probe_port(name, addresses, port, network);
  } catch (...) {
    return broken_step(name);
  }
}

}  // namespace

DiagnosisStep probe_port(std::string_view name, const std::vector<IpAddress>& addresses, std::uint16_t port,
                         const Network& network) {
  DiagnosisStep step{.name = std::string(name),
                     .ok = false,
                     .ms = 0,
                     .detail = std::string(kNothingToTry),
                     .род = DiagnosisStepKind::other};
  if (addresses.empty()) return step;
  const auto start = network.now();
  NetworkError last;
  for (const auto& address : addresses) {
    auto connected = network.connect(address, port, kConnectLimit);
    if (connected) {
      step.ok = true;
      step.ms = elapsed_ms(network, start);
      step.detail = "порт ответил";
      return step;
    }
    last = connected.error();
  }
  step.ms = elapsed_ms(network, start);
  step.detail = error_text("Ошибка соединения (", last);
  step.род = side_of(last.kind);
  return step;
}

records::Diagnosis run_probe(const std::string& version, const Network& network, std::string_view host) {
  std::vector<IpAddress> addresses;
  records::Diagnosis diagnosis{.host = std::string(host), .version = version, .layers = {}};
  diagnosis.layers.push_back(resolve_step(host, network, addresses));
  std::optional<DiagnosisStep> https;
  std::optional<DiagnosisStep> http;
  try {
    std::jthread https_check([&] { https = guarded_port(kHttpsStep, addresses, 443, network); });
    std::jthread http_check([&] { http = guarded_port(kHttpStep, addresses, 80, network); });
  } catch (const std::system_error&) {
    // A check whose thread could not start has no row of its own.
  }
  diagnosis.layers.push_back(https.value_or(broken_step(kHttpsStep)));
  diagnosis.layers.push_back(http.value_or(broken_step(kHttpStep)));
  return diagnosis;
}

}  // namespace quorin::net_probe
