#pragma once
// The arguments of the capture commands, each read as one record in the order of its keys: the
// first bad key refuses the command with that argument's own text.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/shell/invocation.h"
#include "platform/shell/page_channel.h"
#include "records/expected.h"

namespace quorin::screen_capture {

// What both start commands take after their own keys: the stream the frames or the sound go
// into, the id later commands name the request by, and whether a silent page ends it.
struct StreamArgs {
  shell::PageChannel stream;
  std::optional<std::string> request_id;
  bool heartbeat = false;

  static records::Read<StreamArgs> read(const shell::Invocation& call);
};

struct CaptureStartArgs {
  std::string source_id;
  std::uint32_t max_side = 0;
  std::uint32_t fps = 0;
  StreamArgs stream;
  std::optional<std::uint32_t> window_pid;
  std::optional<std::string> share_request_id;  // a native share's: it never offers its capture

  static records::Read<CaptureStartArgs> read(const shell::Invocation& call);
};

// An acknowledgement: how many the page has parsed, of which request (none: the current one).
struct AckArgs {
  std::uint32_t parsed = 0;
  std::optional<std::string> request_id;

  static records::Read<AckArgs> read(const shell::Invocation& call);
};

}  // namespace quorin::screen_capture
