// libwebrtc's log lines at or above a severity while the recorder lives, each with its severity.
#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "rtc_base/logging.h"

namespace rtc_glue_test {

class LogLines final : public rtc::LogSink {
 public:
  explicit LogLines(rtc::LoggingSeverity floor = rtc::LS_WARNING) { rtc::LogMessage::AddLogToStream(this, floor); }
  ~LogLines() override { rtc::LogMessage::RemoveLogToStream(this); }
  void OnLogMessage(const std::string& message, rtc::LoggingSeverity severity) override {
    std::string text = message;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    // A line reads "(file.cc:123): text"; keep the text.
    if (const size_t end = text.find("): "); !text.empty() && text.front() == '(' && end != std::string::npos) {
      text = text.substr(end + 3);
    }
    std::lock_guard guard(lock_);
    lines_.emplace_back(severity, std::move(text));
  }
  void OnLogMessage(const std::string& message) override { OnLogMessage(message, rtc::LS_INFO); }

  bool contains(const std::string& text) {
    std::lock_guard guard(lock_);
    for (const auto& line : lines_) {
      if (line.second.find(text) != std::string::npos) return true;
    }
    return false;
  }
  // How many lines are exactly `text` at `severity`.
  int count(rtc::LoggingSeverity severity, const std::string& text) {
    std::lock_guard guard(lock_);
    int found = 0;
    for (const auto& line : lines_) found += line.first == severity && line.second == text;
    return found;
  }
  size_t size() {
    std::lock_guard guard(lock_);
    return lines_.size();
  }
  void clear() {
    std::lock_guard guard(lock_);
    lines_.clear();
  }

 private:
  std::mutex lock_;
  std::vector<std::pair<rtc::LoggingSeverity, std::string>> lines_;
};

}  // namespace rtc_glue_test
