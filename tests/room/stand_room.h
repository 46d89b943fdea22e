#pragma once
// The local media room in a process of its own, for tests: started on demand, spoken to through
// its admin interface, stopped at the end.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <thread>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

namespace room_test {

using nlohmann::json;

class StandRoom {
 public:
  explicit StandRoom(std::vector<std::string> extra = {}) {
    const std::filesystem::path source = std::getenv("QUORIN_SOURCE_DIR");
    std::vector<std::string> argv{"node", (source / "tools/stand-room/src/main.js").string()};
    argv.insert(argv.end(), extra.begin(), extra.end());
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
      // A test that dies must not leave the room running (nor hold the test runner's output open).
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      dup2(out[1], 1);
      close(out[0]);
      std::vector<char*> args;
      for (auto& a : argv) args.push_back(a.data());
      args.push_back(nullptr);
      execvp(args[0], args.data());
      _exit(127);
    }
    close(out[1]);
    std::string line;
    for (char c; line.find('\n') == std::string::npos;) {
      pollfd descriptor{out[0], POLLIN, 0};
      if (poll(&descriptor, 1, 30000) <= 0 || read(out[0], &c, 1) != 1) {
        close(out[0]);
        throw std::runtime_error("the media room did not start");
      }
      line.push_back(c);
    }
    close(out[0]);
    info_ = json::parse(line);
  }
  ~StandRoom() {
    kill(pid_, SIGTERM);
    for (int i = 0; i < 100; ++i) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  StandRoom(const StandRoom&) = delete;
  StandRoom& operator=(const StandRoom&) = delete;

  std::string ws() const { return info_["ws"]; }
  std::string wss() const { return info_["wss"]; }
  std::string ca_file() const { return info_["caFile"]; }

  // GET without a body, POST with one; the answer's JSON, or an exception for a refusal.
  json admin(const std::string& action, const std::optional<json>& body = std::nullopt) const {
    namespace http = boost::beast::http;
    boost::asio::io_context io;
    boost::asio::ip::tcp::socket socket(io);
    boost::asio::ip::tcp::resolver resolver(io);
    boost::asio::connect(socket, resolver.resolve("127.0.0.1", std::to_string(int(info_["port"]))));
    http::request<http::string_body> request{body ? http::verb::post : http::verb::get, "/admin/" + action, 11};
    request.set(http::field::host, "127.0.0.1");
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
  pid_t pid_ = -1;
  json info_;
};

}  // namespace room_test
