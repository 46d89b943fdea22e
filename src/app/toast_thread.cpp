#include "src/app/toast_thread.h"

#include <chrono>
#include <system_error>
#include <variant>
#include <vector>

#include "base/log.h"
#include "src/lib/windows/front.h"

namespace quorin::toast_thread {

namespace {

constexpr std::chrono::milliseconds wait_step{250};

void show(shell::App& app, Shown& shown, records::Тост toast) {
  std::int64_t id = 0;
  if (auto tagged = shown.by_tag.find(toast.tag); !toast.tag.empty() && tagged != shown.by_tag.end()) {
    id = tagged->second;
  } else {
    id = shown.next++;
  }
  records::ToastClick click{toast.id, toast.tag, toast.session, toast.url};
  shell::Notification notification{id, toast.title, toast.body, "", [&app, click] {
                                     focus_login_or_main(app);
                                     auto payload = shell::Json::parse(click.serialize(), nullptr, false);
                                     (void)app.emit_to("main", "toast-click", payload);
                                   }};
  if (auto shown_now = app.show_notification(notification); !shown_now) {
    log::to("app_lib::toasts")->warn("[уведомления] не показано: {}", shown_now.error());
    return;
  }
  if (!toast.tag.empty()) shown.by_tag[toast.tag] = id;
  shown.tags[id] = toast.tag;
}

void remove(shell::Notifications& notifications, Shown& shown, const std::string& tag) {
  auto tagged = shown.by_tag.find(tag);
  if (tag.empty() || tagged == shown.by_tag.end()) return;
  (void)notifications.remove_notifications({tagged->second});
  shown.tags.erase(tagged->second);
  shown.by_tag.erase(tagged);
}

void clear(shell::Notifications& notifications, Shown& shown) {
  std::vector<std::int64_t> ids;
  for (const auto& [id, tag] : shown.tags) ids.push_back(id);
  (void)notifications.remove_notifications(ids);
  shown.tags.clear();
  shown.by_tag.clear();
}

}  // namespace

void apply(shell::App& app, Shown& shown, toasts::ToastRequest request) {
  std::visit(
      [&](auto&& item) {
        using Item = std::decay_t<decltype(item)>;
        if constexpr (std::is_same_v<Item, toasts::Show>) {
          show(app, shown, std::move(item.toast));
        } else if constexpr (std::is_same_v<Item, toasts::Remove>) {
          remove(app, shown, item.tag);
        } else {
          clear(app, shown);
        }
      },
      std::move(request));
}

std::expected<std::shared_ptr<Thread>, std::string> start(shell::App& app,
                                                          channel::Receiver<toasts::ToastRequest> receiver) {
  auto shown = std::make_shared<Shown>();
  auto holder = std::make_shared<Thread>();
  try {
    holder->thread = std::jthread([&app, shown, receiver = std::move(receiver)](std::stop_token stop) mutable {
      while (!stop.stop_requested()) {
        auto request = receiver.receive(wait_step);
        if (!request) continue;
        app.post([&app, shown, request = std::move(*request)]() mutable { apply(app, *shown, std::move(request)); });
      }
    });
  } catch (const std::system_error&) {
    return std::unexpected("failed to spawn thread");
  }
  return holder;
}

}  // namespace quorin::toast_thread
