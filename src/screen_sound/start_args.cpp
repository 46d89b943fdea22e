#include "src/screen_sound/start_args.h"

#include "src/lib/commands/record_steps.h"
#include "src/lib/commands/reply.h"

namespace quorin::screen_sound {

records::Read<SoundStartArgs> SoundStartArgs::read(const shell::Invocation& call) {
  using commands::into;
  auto args = commands::arguments(call);
  SoundStartArgs out;
  auto status = commands::in_order([&] { return into(out.window_pid, args.optional_u32("windowPid")); },
                                   [&] { return into(out.window_source_id, args.optional_text("windowSourceId")); },
                                   [&] { return into(out.stream, screen_capture::StreamArgs::read(call)); },
                                   [&] { return into(out.status, commands::optional_page_channel(call, "status")); });
  if (!status) return records::fail(status.error());
  return out;
}

}  // namespace quorin::screen_sound
