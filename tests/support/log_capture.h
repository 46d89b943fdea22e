#pragma once
// Collects what one log target writes while it lives (the levels the file gets).
#include <memory>
#include <string>
#include <vector>

#include <spdlog/sinks/ringbuffer_sink.h>

#include "base/log.h"

namespace quorin::testing {

class LogCapture {
 public:
  explicit LogCapture(std::string target = "app_lib")
      : logger_(log::to(target)), sink_(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(256)) {
    sink_->set_pattern("%v");
    logger_->sinks().push_back(sink_);
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  ~LogCapture() { std::erase(logger_->sinks(), sink_); }

  std::vector<std::string> lines() const { return sink_->last_formatted(); }
  std::string all() const {
    std::string text;
    for (const auto& line : lines()) text += line;
    return text;
  }

 private:
  std::shared_ptr<spdlog::logger> logger_;
  std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink_;
};

}  // namespace quorin::testing
