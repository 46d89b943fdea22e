#include "src/native_voice/capture_guards.h"
#include "src/native_voice/session.h"

namespace quorin::native_voice {

bool SessionContext::cancel_flag_set() const { return config_.cancel_flag && config_.cancel_flag->load(); }

bool SessionContext::cancelled() const {
  return cancel_flag_set() || (config_.still_wanted && *config_.still_wanted && !(*config_.still_wanted)());
}

void SessionContext::emit(records::NativeVoiceEventKind event) const {
  if (config_.event_sink && *config_.event_sink) (*config_.event_sink)(std::move(event));
  if (cancelled()) capture_output_owner::silence_if_owner(capture_token_);
}

}  // namespace quorin::native_voice
