#pragma once
// A loopback stand-in of the service's sign-in page: serves one page on 127.0.0.1 and collects the
// reports the page sends back ("GET /report?<JSON>").
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/json.h"

namespace quorin::testing {

class SignInStandIn {
 public:
  SignInStandIn();
  SignInStandIn(const SignInStandIn&) = delete;
  SignInStandIn& operator=(const SignInStandIn&) = delete;
  ~SignInStandIn();

  std::uint16_t port() const { return port_; }
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

  // Reports that arrived, in order.
  std::vector<nlohmann::json> reports() const;
  // The first report whose "step" is `step`; none when none came in time. The caller spins the
  // engine's loop between tries.
  std::optional<nlohmann::json> report_of(const std::string& step) const;

 private:
  void serve();
  void answer(int client);

  int listener_ = -1;
  std::uint16_t port_ = 0;
  bool stopping_ = false;
  mutable std::mutex mutex_;
  std::vector<nlohmann::json> reports_;
  std::thread thread_;
};

}  // namespace quorin::testing
