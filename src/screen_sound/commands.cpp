#include "src/screen_sound/commands.h"

#include <unistd.h>

#include "records/screen_share.h"
#include "src/lib/commands/reply.h"
#include "src/lib/webview/page_mute.h"
#include "src/screen_capture/command_steps.h"
#include "src/screen_capture/commands.h"
#include "src/screen_capture/gate.h"
#include "src/screen_capture/page_watch.h"
#include "src/screen_capture/sound_worker.h"
#include "src/screen_capture/states.h"
#include "src/screen_sound/start_args.h"
#include "src/screen_sound/start_wait.h"

namespace quorin::screen_sound {

namespace {

using commands::Outcome;
using screen_capture::main_window;
using screen_capture::on_pool;
using shell::Json;

Outcome supported(const shell::Invocation& call, const SoundEnvironment& env) {
  if (auto checked = main_window(call); !checked) return records::fail(checked.error());
  return Json(env.loopback && env.loopback->available());
}

void start(shell::Invocation& call, const SoundEnvironment& env) {
  auto refuse = [&](const std::string& text) { commands::answer(call.responder, records::fail(text)); };
  if (auto checked = main_window(call); !checked) return refuse(checked.error());
  auto args = SoundStartArgs::read(call);
  if (!args) return refuse(args.error());

  auto slot = commands::managed<screen_capture::ЗвукПоказа>(call)->slot;
  auto queue = commands::managed<screen_capture::ОчередьЗвука>(call)->queue;
  auto generation = screen_capture::capture_slot::begin_request(slot->gate, args->stream.request_id);
  if (!generation) return refuse(generation.error());

  SoundStartRequest request;
  shell::App* app = call.app;
  request.page_mute = [app, epoch = *generation](bool mute) -> std::expected<bool, std::string> {
    auto answer = std::make_shared<OneAnswer<std::expected<bool, std::string>>>();
    app->post([app, answer, epoch, mute] { answer->send(webview::set_page_muted(*app, "main", epoch, mute)); });
    auto came = answer->wait(kPageMuteLimit);
    if (!came) return std::unexpected(kPageMuteUnconfirmed);
    return *came;
  };
  request.loopback = env.loopback;
  request.slot = slot;
  request.queue = queue;
  request.generation = *generation;
  request.request_id = args->stream.request_id;
  request.window_pid = args->window_pid;
  request.window_source_id = args->window_source_id;
  request.stream = std::move(args->stream.stream);
  request.status = std::move(args->status);
  request.owner = {env.windows, env.device_epoch, static_cast<std::uint32_t>(::getpid())};
  on_pool(call.responder,
          [app, request = std::move(request), watch = args->stream.heartbeat, link = app->link()]() mutable -> Outcome {
            auto held = request.slot;
            const std::uint64_t admitted = request.generation;
            if (screen_capture::capture_slot::current_generation(held->gate) != admitted) {
              return records::fail(screen_capture::kStartCancelled);
            }
            auto answer = std::make_shared<EngineAnswer>();
            app->post([app, answer] { answer->send(app->engine_process_id("main")); });
            if (auto started = screen_audio_start_wait(std::move(request), answer); !started) {
              return records::fail(started.error());
            }
            if (watch) {
              screen_capture::start_page_watch(std::weak_ptr<screen_capture::SoundSlot>(held), admitted, [link](auto) {
                link->reach([](shell::App& shell) { (void)shell.emit("native-screen-page-ended", Json()); });
              });
            }
            return Json();
          });
}

void stop(shell::Invocation& call) {
  auto refuse = [&](const std::string& text) { commands::answer(call.responder, records::fail(text)); };
  if (auto checked = main_window(call); !checked) return refuse(checked.error());
  auto request_id = commands::arguments(call).optional_text("requestId");
  if (!request_id) return refuse(request_id.error());
  auto slot = commands::managed<screen_capture::ЗвукПоказа>(call)->slot;
  auto [matched, generation] = screen_capture::capture_slot::stop_request(slot->gate, *request_id);
  if (!matched) return commands::answer(call.responder, Json());
  on_pool(call.responder, [slot, generation]() -> Outcome {
    if (auto released = screen_capture::sound_slot::release(*slot, generation); !released) {
      return records::fail(released.error());
    }
    return Json();
  });
}

Outcome ack(const shell::Invocation& call) {
  if (auto checked = main_window(call); !checked) return records::fail(checked.error());
  auto args = screen_capture::AckArgs::read(call);
  if (!args) return records::fail(args.error());
  auto slot = commands::managed<screen_capture::ЗвукПоказа>(call)->slot;
  screen_capture::acknowledge(slot->gate, commands::managed<screen_capture::ОчередьЗвука>(call)->queue->parsed,
                              args->request_id, args->parsed);
  return Json();
}

records::ScreenSoundStats stats_of(const screen_capture::SoundSlot& slot) {
  if (!slot.worker) return records::ScreenSoundStopped{};
  const auto& counters = *slot.worker->counters;
  return records::ScreenSoundRunning{slot.worker->running->load(), counters.packets.load(),
                                     counters.silence_inserted.load(), counters.silent_packets.load()};
}

}  // namespace

void register_commands(commands::Registry& registry, SoundEnvironment environment) {
  auto env = std::make_shared<const SoundEnvironment>(std::move(environment));
  registry.add("screen_audio_supported",
               [env](shell::Invocation& call) { commands::answer(call.responder, supported(call, *env)); });
  registry.add("screen_audio_start", [env](shell::Invocation& call) { start(call, *env); });
  registry.add("screen_audio_stop", stop);
  registry.add("screen_audio_ack", [](shell::Invocation& call) { commands::answer(call.responder, ack(call)); });
  registry.add("screen_audio_alive", [](shell::Invocation& call) {
    auto slot = commands::managed<screen_capture::ЗвукПоказа>(call)->slot;
    commands::answer(call.responder,
                     screen_capture::on_idle_slot(call, *slot, [](screen_capture::SoundSlot& held) -> Outcome {
                       return Json(held.worker && held.worker->running->load());
                     }));
  });
  registry.add("screen_audio_stats", [](shell::Invocation& call) {
    auto slot = commands::managed<screen_capture::ЗвукПоказа>(call)->slot;
    commands::answer(call.responder,
                     screen_capture::on_idle_slot(call, *slot, [](screen_capture::SoundSlot& held) -> Outcome {
                       return Json::parse(records::serialize(stats_of(held)));
                     }));
  });
}

}  // namespace quorin::screen_sound
