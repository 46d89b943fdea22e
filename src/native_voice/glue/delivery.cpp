#include "src/native_voice/glue/delivery.h"

#include "src/native_voice/glue/checks.h"

namespace quorin::native_voice_glue {

void ack_event(shell::App& app, std::shared_ptr<EventStream> stream, records::NativeVoiceEvent event) {
  // The page's address and the emission belong to the main thread.
  app.post([&app, stream = std::move(stream), event = std::move(event)]() mutable {
    std::optional<records::NativeVoiceEvent> next = std::move(event);
    while (next) {
      bool delivered = false;
      if (app.window_exists("main") && check_page(app, "main")) {
        delivered = app.emit_to("main", event_name, shell::Json::parse(next->serialize())).has_value();
      }
      next = stream->emitted(next->sequence, delivered);
    }
  });
}

std::shared_ptr<native_voice::EventSink> event_sink(shell::App& app, std::shared_ptr<EventStream> stream) {
  return std::make_shared<native_voice::EventSink>([&app, stream](records::NativeVoiceEventKind payload) {
    if (auto event = stream->event_payload_limits(std::move(payload))) ack_event(app, stream, std::move(*event));
  });
}

std::shared_ptr<std::function<bool()>> page_alive_probe(std::shared_ptr<EventStream> stream) {
  return std::make_shared<std::function<bool()>>([stream] { return stream->is_alive(); });
}

}  // namespace quorin::native_voice_glue
