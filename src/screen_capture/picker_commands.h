#pragma once
// The source picker's commands: `screen_sources_list` (the sources, enumerated on the pool),
// `screen_source_shots` (pictures of up to 40 of them, through the thumbnail gate and the workshop)
// and `screen_source_shots_stop` (ends that request; a matching stop stops the workshop).
#include <memory>

#include "src/lib/commands/registry.h"
#include "src/screen_capture/platform.h"

namespace quorin::screen_capture {

void register_picker_commands(commands::Registry& registry, const std::shared_ptr<Platform>& platform);

}  // namespace quorin::screen_capture
