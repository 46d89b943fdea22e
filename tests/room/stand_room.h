#pragma once
// The local media room in a process of its own, for tests: started on demand, spoken to through
// its admin interface with the token it printed, stopped at the end.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include "base/json.h"
#include <optional>
#include <stdexcept>
#include <string>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include "tests/support/child_process.h"

namespace room_test {

using nlohmann::json;

// The stand-room's folder, checked to be installed.
inline std::filesystem::path stand_room_dir() {
  const char* source = std::getenv("QUORIN_SOURCE_DIR");
  if (!source) throw std::runtime_error("QUORIN_SOURCE_DIR is not set: run the tests through ctest");
  const auto dir = std::filesystem::path(source) / "tools/stand-room";
  if (!std::filesystem::is_directory(dir / "node_modules")) {
    throw std::runtime_error(dir.string() + " has no node_modules: run make setup");
  }
  return dir;
}

class StandRoom {
 public:
  explicit StandRoom(std::vector<std::string> extra = {}) : process_(command(std::move(extra))) {
    auto line = process_.read_line(std::chrono::seconds(30));
    if (!line) throw std::runtime_error("the media room did not start");
    info_ = json::parse(*line);
  }

  std::string ws() const { return info_["ws"]; }
  std::string wss() const { return info_["wss"]; }
  std::string ca_file() const { return info_["caFile"]; }
  // The TLS listener as a media host setting names it: "localhost:" and its port.
  std::string tls_host() const { return "localhost:" + std::to_string(int(info_["tlsPort"])); }
  // What a service needs to mint tokens this room accepts.
  std::string api_key() const { return info_["apiKey"]; }
  std::string api_secret() const { return info_["apiSecret"]; }

  // GET without a body, POST with one; the answer's JSON, or an exception for a refusal.
  json admin(const std::string& action, const std::optional<json>& body = std::nullopt) const {
    namespace http = boost::beast::http;
    boost::asio::io_context io;
    boost::asio::ip::tcp::socket socket(io);
    boost::asio::ip::tcp::resolver resolver(io);
    boost::asio::connect(socket, resolver.resolve("127.0.0.1", std::to_string(int(info_["port"]))));
    http::request<http::string_body> request{body ? http::verb::post : http::verb::get, "/admin/" + action, 11};
    request.set(http::field::host, "127.0.0.1");
    request.set("x-admin-token", info_["adminToken"].get<std::string>());
    if (body) request.body() = body->dump();
    request.prepare_payload();
    http::write(socket, request);
    boost::beast::flat_buffer buffer;
    http::response<http::string_body> response;
    http::read(socket, buffer, response);
    if (response.result_int() != 200) throw std::runtime_error(action + ": " + response.body());
    return json::parse(response.body());
  }

  std::string token(const std::string& identity, const std::string& room, json grants = json::object()) const {
    grants["identity"] = identity;
    grants["room"] = room;
    return admin("token", grants)["token"];
  }

  // The participant as the room's state shows it; null when absent.
  json participant(const std::string& room, const std::string& identity) const {
    const json state = admin("state");
    for (const auto& r : state["rooms"]) {
      if (r["name"] != room) continue;
      for (const auto& p : r["participants"]) {
        if (p["identity"] == identity) return p;
      }
    }
    return nullptr;
  }

 private:
  static std::vector<std::string> command(std::vector<std::string> extra) {
    std::vector<std::string> argv{"node", (stand_room_dir() / "src/main.js").string()};
    argv.insert(argv.end(), extra.begin(), extra.end());
    return argv;
  }

  test_support::ChildProcess process_;
  json info_;
};

// A test peer's next record that has `key`; lines of the SDK's own output are passed over.
inline std::optional<json> next_record(test_support::ChildProcess& peer, const char* key,
                                       std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    const auto line =
        peer.read_line(std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()));
    if (!line) return std::nullopt;
    auto record = json::parse(*line, nullptr, false);
    if (record.is_object() && record.contains(key)) return record;
  }
  return std::nullopt;
}

}  // namespace room_test
