#pragma once
// The arguments of a screen sound start, read as one record in the order of its keys: the first
// bad key refuses the command with that argument's own text.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/shell/invocation.h"
#include "platform/shell/page_channel.h"
#include "records/expected.h"
#include "src/screen_capture/start_args.h"

namespace quorin::screen_sound {

struct SoundStartArgs {
  std::optional<std::uint32_t> window_pid;
  std::optional<std::string> window_source_id;
  screen_capture::StreamArgs stream;
  std::optional<shell::PageChannel> status;  // where the capture's state changes are told

  static records::Read<SoundStartArgs> read(const shell::Invocation& call);
};

}  // namespace quorin::screen_sound
