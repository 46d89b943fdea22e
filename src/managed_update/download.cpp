#include "src/managed_update/download.h"

#include <condition_variable>
#include <limits>
#include <mutex>

#include "records/updates.h"
#include "src/managed_update/status.h"

namespace quorin::managed_update {

namespace {

using records::kMaxUpdatePackageBytes;

void send(const shell::PageChannel& channel, const records::DownloadEvent& event) {
  // A message the page cannot take is dropped; the download goes on.
  (void)channel.push(shell::Json::parse(records::serialize(event)));
}

void flush_progress(const DownloadRun& run, ManagedUpdateState::Fields& fields) {
  if (fields.pending_progress == 0) return;
  send(run.channel, records::download_event::Progress{fields.pending_progress});
  fields.pending_progress = 0;
  fields.progress_sent = true;
}

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// Decided by the status the server answered, never by digits somewhere in a text.
std::string error_text(const updater::Failure& failure) {
  if (failure.status == 429) return kRateLimited;
  if (failure.text == updater::kCancelledText) return kCancelled;
  return kDownloadFailed;
}

// The remainder keeps the 250 ms spacing from the Progress before it: it waits out what is left.
void wait_for_progress_turn(const DownloadRun& run) {
  updater::Instant turn;
  {
    std::lock_guard lock(run.state->mutex);
    const auto& fields = run.state->fields;
    if (fields.pending_progress == 0 || !fields.progress_sent) return;
    turn = fields.last_progress + kProgressEvery;
    if (run.clock.now() >= turn) return;
  }
  struct Turn {
    std::mutex mutex;
    std::condition_variable rang;
    bool came = false;
  };
  auto waiting = std::make_shared<Turn>();
  auto alarm = run.clock.alarm(turn, [waiting] {
    std::lock_guard lock(waiting->mutex);
    waiting->came = true;
    waiting->rang.notify_all();
  });
  std::unique_lock lock(waiting->mutex);
  waiting->rang.wait(lock, [&] { return waiting->came; });
}

}  // namespace

void request_cancel(CancelHandle& cancel) {
  std::function<void()> wake;
  {
    std::lock_guard lock(cancel.mutex);
    cancel.cancelled = true;
    wake = std::move(cancel.wake);
    cancel.wake = nullptr;
  }
  if (wake) wake();
}

std::expected<updater::Package, std::string> download_update(const DownloadRun& run, updater::Updater& component,
                                                             const updater::Update& update) {
  bool started = false;
  updater::DownloadHooks hooks;
  hooks.drive = [&run](std::function<void()> wake) {
    std::lock_guard lock(run.cancel->mutex);
    if (run.cancel->cancelled) return false;
    run.cancel->wake = std::move(wake);
    return true;
  };
  hooks.on_chunk = [&run, &started](std::size_t chunk, std::optional<std::uint64_t> announced) {
    bool over_limit = false;
    {
      std::lock_guard lock(run.state->mutex);
      auto& fields = run.state->fields;
      fields.downloaded_bytes = saturating_add(fields.downloaded_bytes, chunk);
      if (announced && *announced >= 1 && *announced <= kMaxUpdatePackageBytes) {
        fields.total_bytes =
            *announced >= fields.downloaded_bytes ? std::optional<std::uint64_t>(*announced) : std::nullopt;
      } else {
        fields.total_bytes.reset();
        if (announced && *announced > kMaxUpdatePackageBytes) over_limit = true;
      }
      if (fields.downloaded_bytes > kMaxUpdatePackageBytes) over_limit = true;
      if (over_limit) fields.too_large = true;
      if (!started) {
        started = true;
        send(run.channel, records::download_event::Started{fields.total_bytes});
      }
      fields.pending_progress = saturating_add(fields.pending_progress, chunk);
      const auto now = run.clock.now();
      if (now - fields.last_progress >= kProgressEvery) {
        fields.last_progress = now;
        if (fields.pending_progress != 0) {
          flush_progress(run, fields);
          emit_state(run.app, fields);
        }
      }
    }
    if (over_limit) request_cancel(*run.cancel);
  };
  hooks.on_finished = [&run] {
    wait_for_progress_turn(run);
    std::lock_guard lock(run.state->mutex);
    auto& fields = run.state->fields;
    if (fields.pending_progress != 0) fields.last_progress = run.clock.now();
    flush_progress(run, fields);
    fields.phase = records::UpdatePhase::verifying;
    send(run.channel, records::download_event::Finished{});
    emit_state(run.app, fields);
  };
  auto package = component.download(update, hooks, kDownloadLimit);
  if (!package) return std::unexpected(error_text(package.error()));
  return std::move(*package);
}

std::expected<void, std::string> finish_download(const DownloadRun& run, ManagedUpdateState::Fields& fields,
                                                 std::expected<updater::Package, std::string> result) {
  flush_progress(run, fields);
  fields.cancel.reset();
  bool cancelled = false;
  {
    std::lock_guard lock(run.cancel->mutex);
    cancelled = run.cancel->cancelled;
    run.cancel->wake = nullptr;
  }
  fields.package.reset();
  if (fields.too_large) {
    fields.phase = records::UpdatePhase::download_failed;
    return std::unexpected(kDownloadFailed);
  }
  if (cancelled) {
    fields.phase = records::UpdatePhase::paused;
    return std::unexpected(kCancelled);
  }
  if (!result) {
    fields.phase = records::UpdatePhase::download_failed;
    return std::unexpected(result.error());
  }
  fields.package = std::move(*result);
  fields.phase = records::UpdatePhase::ready;
  return {};
}

}  // namespace quorin::managed_update
