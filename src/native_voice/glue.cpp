#include "src/native_voice/glue.h"

#include "src/native_voice/state.h"

namespace quorin::native_voice_glue {

void on_exit(shell::App& app, std::string_view) {
  auto voice = app.state().get<голос_натив::ГолосНатив>();
  // A start under way sees the counter move and refuses to raise its session.
  voice->stop_counter.fetch_add(1);
}

}  // namespace quorin::native_voice_glue
