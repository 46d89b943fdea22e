#pragma once
// The way to the service, layer by layer: the name resolved to at most two addresses, then ports
// 443 and 80 tried in parallel, each address for at most 4 s. Every failure becomes its row's
// detail, with the side it points to.
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "config/hosts.h"
#include "records/updates.h"
#include "src/net_probe/network.h"

namespace quorin::net_probe {

// The service's main web host; never taken from a page.
inline constexpr std::string_view kProbedHost = config::hosts::web_host;
inline constexpr std::chrono::milliseconds kConnectLimit{4000};
inline constexpr std::size_t kMostAddresses = 2;

inline constexpr std::string_view kDnsStep = "Имя в адрес (DNS)";
inline constexpr std::string_view kHttpsStep = "Соединение с портом 443 (HTTPS)";
inline constexpr std::string_view kHttpStep = "Соединение с портом 80 (HTTP)";
inline constexpr std::string_view kNothingToTry = "адрес неизвестен — проверять нечего";
inline constexpr std::string_view kStepBroke = "проверка не отработала — это ошибка приложения, а не сети";

records::DiagnosisStep probe_port(std::string_view name, const std::vector<IpAddress>& addresses, std::uint16_t port,
                                  const Network& network);

records::Diagnosis run_probe(const std::string& version, const Network& network = system_network(),
                             std::string_view host = kProbedHost);

}  // namespace quorin::net_probe
