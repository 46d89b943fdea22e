#include "src/screen_capture/picker_commands.h"

#include <unistd.h>

#include "records/screen_share.h"
#include "src/screen_capture/command_steps.h"
#include "src/screen_capture/gate.h"
#include "src/screen_capture/shots.h"
#include "src/screen_capture/sources_list.h"
#include "src/screen_capture/states.h"

namespace quorin::screen_capture {

namespace {

using commands::Outcome;
using shell::Json;

void sources_list(shell::Invocation& call, const std::shared_ptr<Platform>& platform) {
  if (auto checked = main_window(call); !checked) {
    return commands::answer(call.responder, records::fail(checked.error()));
  }
  on_pool(call.responder, [platform]() -> Outcome {
    auto sources = list_sources(*platform->desktop, static_cast<std::uint32_t>(getpid()));
    if (!sources) return records::fail(sources.error());
    return Json::parse(records::serialize_sources(*sources));
  });
}

void shots(shell::Invocation& call, const std::shared_ptr<Platform>& platform) {
  auto refuse = [&](const std::string& text) { commands::answer(call.responder, records::fail(text)); };
  if (auto checked = main_window(call); !checked) return refuse(checked.error());
  auto args = commands::arguments(call);
  auto ids = args.texts("ids");
  if (!ids) return refuse(ids.error());
  auto max_side = args.u32("maxSide");
  if (!max_side) return refuse(max_side.error());
  auto request_id = args.optional_text("requestId");
  if (!request_id) return refuse(request_id.error());
  if (ids->size() > kMostSources) return refuse(kTooManySources);
  auto state = commands::managed<МастерскаяПревью>(call);
  auto generation = capture_slot::begin_request(state->gate, *request_id);
  if (!generation) return refuse(generation.error());
  on_pool(call.responder,
          [platform, state, ids = std::move(*ids), max_side = *max_side, generation = *generation]() -> Outcome {
            auto reply = preview::request_preview(platform, *state, ids, max_side, generation);
            if (!reply) return records::fail(reply.error());
            return Json::binary(std::move(*reply));
          });
}

void shots_stop(shell::Invocation& call) {
  auto refuse = [&](const std::string& text) { commands::answer(call.responder, records::fail(text)); };
  if (auto checked = main_window(call); !checked) return refuse(checked.error());
  auto request_id = commands::arguments(call).optional_text("requestId");
  if (!request_id) return refuse(request_id.error());
  auto state = commands::managed<МастерскаяПревью>(call);
  auto [matched, generation] = capture_slot::stop_request(state->gate, *request_id);
  if (!matched) return commands::answer(call.responder, Json());
  on_pool(call.responder, [state, generation]() -> Outcome {
    if (auto released = preview::release(*state, generation); !released) return records::fail(released.error());
    return Json();
  });
}

}  // namespace

void register_picker_commands(commands::Registry& registry, const std::shared_ptr<Platform>& platform) {
  registry.add("screen_sources_list", [platform](shell::Invocation& call) { sources_list(call, platform); });
  registry.add("screen_source_shots", [platform](shell::Invocation& call) { shots(call, platform); });
  registry.add("screen_source_shots_stop", shots_stop);
}

}  // namespace quorin::screen_capture
