#include "base/log.h"

#include <mutex>
#include <unordered_map>
#include <vector>

#include <spdlog/details/log_msg.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/null_sink.h>
#include <spdlog/sinks/rotating_file_sink.h>

namespace quorin::log {

namespace {

// The levels the program writes its lines at for the file's readers (support, the diagnostics);
// below it lie libwebrtc's chatter and the debug lines.
constexpr auto kFileLevel = spdlog::level::info;

// Upper-case level words, as the log readers of this program expect ("WARN", "ERROR").
class LevelWord final : public spdlog::custom_flag_formatter {
 public:
  void format(const spdlog::details::log_msg& msg, const std::tm&, spdlog::memory_buf_t& dest) override {
    static constexpr std::string_view words[] = {"TRACE", "DEBUG", "INFO", "WARN", "ERROR", "ERROR", "OFF"};
    auto word = words[static_cast<int>(msg.level)];
    dest.append(word.data(), word.data() + word.size());
  }
  std::unique_ptr<spdlog::custom_flag_formatter> clone() const override { return std::make_unique<LevelWord>(); }
};

std::unique_ptr<spdlog::formatter> make_formatter() {
  auto formatter = std::make_unique<spdlog::pattern_formatter>(spdlog::pattern_time_type::utc);
  formatter->add_flag<LevelWord>('*').set_pattern("[%Y-%m-%d][%H:%M:%S][%*][%n] %v");
  return formatter;
}

struct Registry {
  std::mutex mutex;
  spdlog::sink_ptr sink = std::make_shared<spdlog::sinks::null_sink_mt>();
  std::unordered_map<std::string, std::shared_ptr<spdlog::logger>> loggers;
};

Registry& registry() {
  static Registry instance;
  return instance;
}

}  // namespace

std::expected<void, std::string> init(const Settings& settings) {
  std::error_code ec;
  std::filesystem::create_directories(settings.folder, ec);
  if (ec) return std::unexpected("log folder " + settings.folder.string() + ": " + ec.message());
  spdlog::sink_ptr sink;
  try {
    sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>((settings.folder / settings.file_name).string(),
                                                                  settings.max_file_size, settings.rotated_files);
  } catch (const spdlog::spdlog_ex& e) {
    return std::unexpected(std::string(e.what()));
  }
  sink->set_formatter(make_formatter());
  sink->set_level(kFileLevel);
  auto& reg = registry();
  std::lock_guard lock(reg.mutex);
  reg.sink = sink;
  for (auto& [name, logger] : reg.loggers) logger->sinks() = {sink};
  return {};
}

std::shared_ptr<spdlog::logger> to(std::string_view target) {
  auto& reg = registry();
  std::lock_guard lock(reg.mutex);
  auto [it, inserted] = reg.loggers.try_emplace(std::string(target));
  if (inserted) {
    it->second = std::make_shared<spdlog::logger>(std::string(target), reg.sink);
    it->second->set_level(kFileLevel);
    // Every kept line is on disk at once, for a reader of the live file and after a crash.
    it->second->flush_on(kFileLevel);
  }
  return it->second;
}

std::string format_line(spdlog::level::level_enum level, std::string_view target, std::string_view message,
                        std::chrono::system_clock::time_point when) {
  spdlog::details::log_msg msg(when, spdlog::source_loc{}, spdlog::string_view_t(target.data(), target.size()), level,
                               spdlog::string_view_t(message.data(), message.size()));
  spdlog::memory_buf_t out;
  make_formatter()->format(msg, out);
  return std::string(out.data(), out.size());
}

}  // namespace quorin::log
