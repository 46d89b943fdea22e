// Raised, real-time scheduling for the program's own audio threads, asked once per thread on the
// thread itself and kept until the thread ends.
#pragma once

#include <string_view>

namespace quorin::mmcss {

enum class MmcssTask { ProAudio, Audio };
enum class MmcssPriority { Normal, Critical };

// Only the first call on a thread does anything; refusals are logged and the thread runs on.
void register_mmcss_thread(MmcssTask task, MmcssPriority priority, std::string_view name);

}  // namespace quorin::mmcss
