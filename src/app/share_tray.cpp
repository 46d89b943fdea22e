#include "src/app/share_tray.h"

#include "src/native_share/reset.h"
#include "src/screen_capture/gate.h"
#include "src/screen_capture/sound_worker.h"
#include "src/screen_capture/states.h"
#include "src/toasts/queue.h"

namespace quorin::screen_share_tray {

namespace {

namespace gate = screen_capture::capture_slot;

// The tray menu with the share's item at position 1 or without it; errors are ignored.
void show_stop_item(shell::App& app, const tray::Menu& menu, bool shown) {
  auto items = menu.items;
  if (shown) items.insert(items.begin() + std::min<std::size_t>(1, items.size()), menu.stop_share);
  (void)app.set_tray_menu(tray::icon_id, items);
}

// No request goes out while the toast queue is not set up.
void send_toast(shell::App& app, toasts::ToastRequest request) {
  if (auto queue = app.state().try_get<toasts::ToastQueue>()) queue->sender.send(std::move(request));
}

// Runs `step` under the state's lock, or posts itself again when the lock is busy.
template <class Step>
void with_lock(shell::App& app, Step step) {
  auto state = app.state().get<ScreenShareTray>();
  std::unique_lock lock(state->mutex, std::try_to_lock);
  if (!lock.owns_lock()) {
    app.post([&app, step] { with_lock(app, step); });
    return;
  }
  step(*state, lock);
}

}  // namespace

Generations share_states(shell::App& app) {
  auto sound = app.state().get<screen_capture::ЗвукПоказа>();
  auto picture = app.state().get<screen_capture::КартинкаПоказа>();
  return {gate::current_generation(sound->slot->gate), gate::current_generation(picture->slot->gate),
          native_share::state(app)};
}

std::string toast_tag(std::uint64_t sequence) { return "screen-share-" + std::to_string(sequence); }

void set_sharing(shell::App& app, bool on) {
  with_lock(app, [&app, on](ScreenShareTray& s, std::unique_lock<std::mutex>& lock) {
    if (s.active == on) return;
    const Generations snapshot = share_states(app);
    s.active = on;
    s.notice_shown = false;
    if (on) {
      ++s.sequence;
      s.snapshot = snapshot;
      lock.unlock();
      show_stop_item(app, s.menu, true);
      return;
    }
    const std::string tag = toast_tag(s.sequence);
    lock.unlock();
    show_stop_item(app, s.menu, false);
    send_toast(app, toasts::Remove{tag});
  });
}

void notice_on_main_close(shell::App& app) {
  with_lock(app, [&app](ScreenShareTray& s, std::unique_lock<std::mutex>& lock) {
    if (!s.active || s.notice_shown) return;
    s.notice_shown = true;
    const std::string tag = toast_tag(s.sequence);
    lock.unlock();
    send_toast(app, toasts::Show{records::Тост{0, tag, kNoticeTitle, kNoticeBody, "", "", true}});
  });
}

void check_share_ended(shell::App& app) {
  with_lock(app, [&app](ScreenShareTray& s, std::unique_lock<std::mutex>& lock) {
    const Generations snapshot = share_states(app);
    if (!s.active || snapshot == s.snapshot) return;
    s.active = false;
    const std::string tag = toast_tag(s.sequence);
    lock.unlock();
    show_stop_item(app, s.menu, false);
    send_toast(app, toasts::Remove{tag});
  });
}

}  // namespace quorin::screen_share_tray
