#pragma once
// The cancellable download of the update package, with its progress toward the page coalesced to
// one message and one state event per 250 ms, and the settling of its outcome into the next phase.
#include <expected>
#include <memory>
#include <string>

#include "platform/shell/app.h"
#include "platform/shell/page_channel.h"
#include "platform/shell/updater/updater.h"
#include "src/managed_update/state.h"

namespace quorin::managed_update {

inline constexpr auto kProgressEvery = std::chrono::milliseconds(250);
inline constexpr auto kDownloadLimit = std::chrono::seconds(60);

inline constexpr const char* kCancelled = "managed-update-cancelled";
inline constexpr const char* kDownloadFailed = "managed-update-download-failed";
inline constexpr const char* kRateLimited = "managed-update-rate-limited";

struct DownloadRun {
  shell::App& app;
  std::shared_ptr<ManagedUpdateState> state;
  std::shared_ptr<CancelHandle> cancel;
  shell::PageChannel channel;
  updater::Clock& clock;
};

// Sets the cancelled flag and wakes the waiting download after letting go of the handle's lock.
void request_cancel(CancelHandle& cancel);

// The verified package, or the error text the page gets.
std::expected<updater::Package, std::string> download_update(const DownloadRun& run, updater::Updater& component,
                                                             const updater::Update& update);

// Under the state's lock, once the download ended: flushes the pending progress, settles the phase
// and the package, and answers the command's outcome. The caller then emits the state.
std::expected<void, std::string> finish_download(const DownloadRun& run, ManagedUpdateState::Fields& fields,
                                                 std::expected<updater::Package, std::string> result);

}  // namespace quorin::managed_update
