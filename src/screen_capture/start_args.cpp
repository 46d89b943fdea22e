#include "src/screen_capture/start_args.h"

#include "src/lib/commands/record_steps.h"
#include "src/lib/commands/reply.h"

namespace quorin::screen_capture {

using commands::in_order;
using commands::into;

records::Read<StreamArgs> StreamArgs::read(const shell::Invocation& call) {
  auto args = commands::arguments(call);
  StreamArgs out;
  auto status = in_order([&] { return into(out.stream, commands::page_channel(call, "stream")); },
                         [&] { return into(out.request_id, args.optional_text("requestId")); },
                         [&]() -> records::Status {
                           auto flag = args.optional_flag("heartbeat");
                           if (!flag) return records::fail(flag.error());
                           out.heartbeat = flag->value_or(false);
                           return {};
                         });
  if (!status) return records::fail(status.error());
  return out;
}

records::Read<CaptureStartArgs> CaptureStartArgs::read(const shell::Invocation& call) {
  auto args = commands::arguments(call);
  CaptureStartArgs out;
  auto status =
      in_order([&] { return into(out.source_id, args.text("sourceId")); },
               [&] { return into(out.max_side, args.u32("maxSide")); }, [&] { return into(out.fps, args.u32("fps")); },
               [&] { return into(out.stream, StreamArgs::read(call)); },
               [&] { return into(out.window_pid, args.optional_u32("windowPid")); },
               [&] { return into(out.share_request_id, args.optional_text("nativeShareRequestId")); });
  if (!status) return records::fail(status.error());
  return out;
}

records::Read<AckArgs> AckArgs::read(const shell::Invocation& call) {
  auto args = commands::arguments(call);
  AckArgs out;
  auto status = in_order([&] { return into(out.parsed, args.u32("parsed")); },
                         [&] { return into(out.request_id, args.optional_text("requestId")); });
  if (!status) return records::fail(status.error());
  return out;
}

}  // namespace quorin::screen_capture
