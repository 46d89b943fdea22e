#pragma once
// How a session's events reach the page: the sink the session calls, the emitter that hands each
// released event to the main window's page on the main thread, and the probe of the page's liveness.
#include <functional>
#include <memory>

#include "platform/shell/app.h"
#include "src/native_voice/glue/event_stream.h"
#include "src/native_voice/session_config.h"

namespace quorin::native_voice_glue {

inline constexpr char event_name[] = "native-voice";

// Emits `event` to the window "main" when it shows the shell's own page, then whatever the stream
// releases after it; a missing window, a foreign page or a failed emission closes the stream.
void ack_event(shell::App& app, std::shared_ptr<EventStream> stream, records::NativeVoiceEvent event);

std::shared_ptr<native_voice::EventSink> event_sink(shell::App& app, std::shared_ptr<EventStream> stream);
std::shared_ptr<std::function<bool()>> page_alive_probe(std::shared_ptr<EventStream> stream);

}  // namespace quorin::native_voice_glue
