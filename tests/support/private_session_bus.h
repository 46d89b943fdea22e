#pragma once
// A D-Bus session bus of the test's own, in a temporary folder; `address` is empty, with the reason
// in `failure`, when dbus-daemon cannot start here.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "tests/support/child_process.h"

namespace test_support {

class PrivateSessionBus {
 public:
  PrivateSessionBus() : dir_(std::filesystem::temp_directory_path() / ("quorin-bus-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(dir_);
    std::ofstream(dir_ / "bus.conf")
        << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig><type>session</type><listen>unix:path="
        << (dir_ / "bus").string()
        << "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\"/>"
           "<allow receive_sender=\"*\"/><allow own=\"*\"/></policy></busconfig>\n";
    try {
      daemon_ = std::make_unique<ChildProcess>(std::vector<std::string>{
          "dbus-daemon", "--config-file=" + (dir_ / "bus.conf").string(), "--nofork", "--print-address"});
      address = daemon_->read_line(std::chrono::seconds(30)).value_or("");
    } catch (const std::exception& e) {
      failure = e.what();
    }
    if (address.empty() && failure.empty()) failure = "dbus-daemon printed no address";
  }
  ~PrivateSessionBus() {
    daemon_.reset();
    std::filesystem::remove_all(dir_);
  }

  std::string address;
  std::string failure;

 private:
  std::filesystem::path dir_;
  std::unique_ptr<ChildProcess> daemon_;
};

}  // namespace test_support
