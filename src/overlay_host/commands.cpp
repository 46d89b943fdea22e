#include "src/overlay_host/commands.h"

#include "src/lib/commands/reply.h"
#include "src/lib/windows/front.h"
#include "src/overlay_host/host.h"

namespace quorin::overlay_host {

namespace {

using commands::Outcome;

Outcome overlay_push(shell::Invocation& call, PageCheck is_local_page) {
  shell::App& app = *call.app;
  auto inbox = app.state().try_get<Inbox>();
  const Instant now = inbox ? inbox->clock() : std::chrono::steady_clock::now();
  auto window = commands::calling_window(call);
  if (!window || *window != "main" || login_in_front(app) || !call.page_url || !is_local_page(*call.page_url))
    return records::fail(kOverlayUnavailable);
  // A payload that is not a snapshot at all is as invalid as one outside its bounds.
  auto push = commands::arguments(call).record<records::Push>("payload");
  if (!push || !snapshot_in_bounds(*push)) return records::fail(kInvalidSnapshot);
  push->settings.watch = lower_cased(push->settings.watch);
  if (!inbox) return records::fail(kOverlayUnavailable);
  const Intake intake = take_in(*inbox, std::move(*push), now);
  if (intake.wake) wake(app, {WakeReason::new_snapshot});
  return shell::Json(intake.accepted);
}

}  // namespace

void register_commands(commands::Registry& registry, PageCheck is_local_page) {
  registry.add("overlay_push", [is_local_page](shell::Invocation& call) {
    commands::answer(call.responder, overlay_push(call, is_local_page));
  });
}

}  // namespace quorin::overlay_host
