#include "src/app/main_page_reset.h"

#include "src/lib/session/download_entry.h"
#include "src/music/state.h"
#include "src/native_share/reset.h"
#include "src/native_voice/glue.h"
#include "src/overlay_host/host.h"
#include "src/screen_capture/reset.h"

namespace quorin {

namespace {

const char* voice_reason(ResetOccasion occasion) {
  switch (occasion) {
    case ResetOccasion::page_load:
      return "новая страница главного окна";
    case ResetOccasion::exit:
      return "выход из приложения";
    case ResetOccasion::main_destroyed:
      return "главное окно закрыто";
  }
  return "";
}

}  // namespace

void reset_main_page(shell::App& app, ResetOccasion occasion) {
  if (occasion == ResetOccasion::page_load) {
    overlay_host::on_main_page_load(app);
  } else {
    overlay_host::shutdown(app);
  }
  if (auto downloads = app.state().try_get<downloads::DownloadState>()) downloads::advance_entry(*downloads);
  music::end_preview(*app.state().get<music::MusicNativeState>());
  screen_share::reset_on_page(app);
  if (occasion == ResetOccasion::page_load) {
    native_voice_glue::on_exit(app, voice_reason(occasion));
    native_share::reset_on_page(app);
  } else {
    native_share::reset_on_page(app);
    native_voice_glue::on_exit(app, voice_reason(occasion));
  }
}

}  // namespace quorin
