#pragma once
// The standard statistics of the publisher and the subscriber connection, each a list of entries
// with their standard type and field names, in the order libwebrtc reports them.
#include <nlohmann/json.hpp>

namespace quorin::room {

struct StatsReport {
  nlohmann::json publisher = nlohmann::json::array();
  nlohmann::json subscriber = nlohmann::json::array();
};

}  // namespace quorin::room
