#include "src/lib/webview/page_mute.h"

#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace quorin::webview {

namespace {

constexpr const char* revoked = "epoch-revoked";
constexpr const char* unconfirmed = "page-mute-unconfirmed";

struct Entry {
  std::uint64_t epoch = 0;
  std::optional<bool> prior;  // the page's own state before the first request
};

struct Registry {
  std::mutex mutex;
  std::map<std::string, Entry, std::less<>> entries;
};

Registry& registry() {
  static Registry instance;
  return instance;
}

}  // namespace

std::expected<bool, std::string> set_page_muted(shell::App& app, const std::string& label, std::uint64_t epoch,
                                                bool mute) {
  auto& reg = registry();
  std::lock_guard lock(reg.mutex);
  auto& entry = reg.entries[label];
  if (epoch < entry.epoch) return std::unexpected(revoked);
  auto current = app.page_muted(label);
  if (!current) return std::unexpected(unconfirmed);
  if (!entry.prior) entry.prior = *current;
  entry.epoch = epoch;
  const bool target = mute || *entry.prior;
  if (!app.set_page_muted(label, target)) return std::unexpected(unconfirmed);
  auto after = app.page_muted(label);
  if (!after || *after != target) return std::unexpected(unconfirmed);
  return *after;
}

std::expected<bool, std::string> request_page_mute(shell::App& app, const std::string& label, std::uint64_t epoch,
                                                   bool mute, std::chrono::milliseconds limit) {
  auto reply = std::make_shared<std::promise<std::expected<bool, std::string>>>();
  auto answer = reply->get_future();
  app.post([&app, label, epoch, mute, reply] { reply->set_value(set_page_muted(app, label, epoch, mute)); });
  if (answer.wait_for(limit) != std::future_status::ready) return std::unexpected(unconfirmed);
  return answer.get();
}

void restore_page_mute(shell::App& app, const std::string& label, std::uint64_t epoch) {
  auto& reg = registry();
  std::lock_guard lock(reg.mutex);
  auto found = reg.entries.find(label);
  if (found == reg.entries.end() || found->second.epoch != epoch) return;
  auto prior = std::exchange(found->second.prior, std::nullopt);
  if (prior) (void)app.set_page_muted(label, *prior);
}

}  // namespace quorin::webview
