#include "src/app/toast_thread.h"

#include <pthread.h>

#include <chrono>
#include <exception>
#include <system_error>
#include <variant>

#include "base/log.h"
#include "src/toasts/service.h"

namespace quorin::toast_thread {

namespace {

constexpr std::chrono::milliseconds request_wait{250};

void run(std::stop_token stop, toasts::Registry& registry, shell::Notifications& service, const std::string& app_id,
         channel::Receiver<toasts::ToastRequest>& receiver) {
  while (!stop.stop_requested()) {
    if (auto request = receiver.receive(request_wait)) apply(registry, service, app_id, std::move(*request));
  }
}

}  // namespace

void apply(toasts::Registry& registry, shell::Notifications& service, const std::string& app_id,
           toasts::ToastRequest request) {
  auto log = log::to("app_lib");
  std::visit(
      [&](auto&& item) {
        using Item = std::decay_t<decltype(item)>;
        if constexpr (std::is_same_v<Item, toasts::Show>) {
          if (auto shown = toasts::show_toast(registry, service, app_id, item.toast); !shown)
            log->warn("тост не показан: {}", shown.error());
        } else if constexpr (std::is_same_v<Item, toasts::Remove>) {
          if (auto removed = toasts::remove_toast(registry, service, item.tag); !removed)
            log->warn("тост не снят: {}", removed.error());
        } else {
          if (auto cleared = toasts::clear_toasts(registry, service); !cleared)
            log->warn("тосты не сняты: {}", cleared.error());
        }
      },
      std::move(request));
}

std::expected<std::shared_ptr<Thread>, std::string> start(shell::Notifications& service, std::string app_id,
                                                          channel::Receiver<toasts::ToastRequest> receiver,
                                                          std::shared_ptr<toasts::ToastClickState> clicks) {
  auto holder = std::make_shared<Thread>();
  holder->registry = std::make_shared<toasts::Registry>();
  service.watch_service({
      [registry = holder->registry, clicks](std::uint32_t id, const std::string& action) {
        if (auto activation = toasts::activated(*registry, id, action))
          toasts::on_toast_click(*clicks, std::move(activation->click));
      },
      [registry = holder->registry](std::uint32_t id, std::uint32_t reason) {
        toasts::dismissed(*registry, id, reason);
      },
  });
  try {
    holder->thread = std::jthread([&service, registry = holder->registry, app_id = std::move(app_id),
                                   receiver = std::move(receiver)](std::stop_token stop) mutable {
      pthread_setname_np(pthread_self(), "toasts");
      try {
        run(stop, *registry, service, app_id, receiver);
      } catch (const std::exception& error) {
        log::to("app_lib")->error("поток тостов упал: {}", error.what());
      }
    });
  } catch (const std::system_error&) {
    return std::unexpected("failed to spawn thread");
  }
  return holder;
}

}  // namespace quorin::toast_thread
