#include "src/native_voice/glue.h"

#include <thread>

#include "base/log.h"
#include "src/lib/commands/command_runtime.h"
#include "src/native_voice/capture_guards.h"
#include "src/native_voice/glue/event_stream.h"
#include "src/native_voice/glue/jobs.h"
#include "src/native_voice/glue/glue_log.h"

namespace quorin::native_voice_glue {

namespace {

using native_voice::DetachOutcome;
using голос_натив::Running;
using голос_натив::Starting;

// Serves pending requests until none is left.
void session_closed(const std::shared_ptr<голос_натив::ГолосНатив>& voice, const std::string& reason) {
  for (;;) {
    std::uint64_t up_to = 0;
    {
      std::lock_guard guard(voice->shell_stop->lock);
      if (!voice->shell_stop->up_to) {
        voice->shell_stop->worker_running = false;
        return;
      }
      up_to = *std::exchange(voice->shell_stop->up_to, std::nullopt);
    }
    const auto outcome = end_entry(*voice, [up_to](std::uint64_t number) { return number <= up_to; });
    if (outcome != DetachOutcome::AlreadyGone) {
      logger()->warn("[натив-голос] сеанс погашен оболочкой ({}): {}", reason,
                     outcome == DetachOutcome::Clean ? "Clean" : "Detached");
    }
  }
}

}  // namespace

void on_exit(shell::App& app, std::string_view reason) {
  auto voice = app.state().try_get<голос_натив::ГолосНатив>();
  if (voice) on_exit(voice, reason);
}

void on_exit(const std::shared_ptr<голос_натив::ГолосНатив>& voice, std::string_view reason) {
  const std::uint64_t n = voice->session_counter->load();
  voice->start_generation->fetch_add(1);
  std::shared_ptr<EventStream> stream;
  {
    std::lock_guard guard(voice->event_stream->lock);
    if (voice->event_stream->stream && voice->event_stream->stream->session() <= n)
      stream = voice->event_stream->stream;
  }
  if (stream) stream->close();
  {
    std::lock_guard guard(voice->slot->lock);
    if (auto* starting = std::get_if<Starting>(&voice->slot->state); starting && starting->session <= n) {
      starting->cancel->store(true);
      native_voice::capture_output_owner::silence_current();
    } else if (auto* running = std::get_if<Running>(&voice->slot->state); running && running->session <= n) {
      running->cancel->store(true);
      native_voice::request_stop(*running->handle);
    }
  }
  {
    std::lock_guard guard(voice->shell_stop->lock);
    voice->shell_stop->up_to = std::max(voice->shell_stop->up_to.value_or(n), n);
    if (voice->shell_stop->worker_running) return;
    voice->shell_stop->worker_running = true;
  }
  auto worker = [voice, reason = std::string(reason)] { session_closed(voice, reason); };
  // Once the runtime has stopped (the program is ending) the stop still runs, on a thread of its own.
  if (!command_runtime().spawn_blocking(worker)) std::thread(worker).detach();
}

}  // namespace quorin::native_voice_glue
