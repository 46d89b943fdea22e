// One toast through the toast worker (queue, the service's cached capabilities, Notify on the
// worker's own connection) against a bare Notify call to the same notification server on the same
// private bus, in the same run. The worker's toast counts until the server has it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "platform/shell/qt/notification_bus.h"
#include "src/app/toast_thread.h"
#include "tests/support/fake_notification_server.h"
#include "tests/support/notification_bus_face.h"
#include "tests/support/private_session_bus.h"

namespace {

using namespace quorin;

struct Stage {
  Stage() {
    setenv("DBUS_SESSION_BUS_ADDRESS", bus.address.c_str(), 1);
    test_support::FakeNotificationServer::ensure_application();
    server = std::make_unique<test_support::FakeNotificationServer>(bus.address, std::vector<std::string>{"actions"});
  }
  test_support::PrivateSessionBus bus;
  std::unique_ptr<test_support::FakeNotificationServer> server;
};

Stage& stage() {
  static Stage once;
  return once;
}

void BM_BareNotify(benchmark::State& state) {
  auto& s = stage();
  test_support::BareNotifier notifier(s.bus.address);
  for (auto _ : state) {
    if (!notifier.notify("Алиса", "привет")) state.SkipWithError("Notify failed");
  }
}
BENCHMARK(BM_BareNotify)->UseRealTime();

void BM_ToastThroughWorker(benchmark::State& state) {
  auto& s = stage();
  shell::qt::NotificationBus bus("QUORIN");
  test_support::NotificationBusFace face(bus);
  auto clicks = std::make_shared<toasts::ToastClickState>(toasts::ClickRoad{[] {}, [](const records::ToastClick&) {}},
                                                          toasts::machine_clock());
  auto [sender, receiver] = channel::make<toasts::ToastRequest>();
  auto worker = toast_thread::start(face, "ru.dravonite.quoval", std::move(receiver), clicks);
  if (!worker) {
    state.SkipWithError("no worker");
    return;
  }
  std::uint32_t id = 0;
  for (auto _ : state) {
    const auto before = s.server->notified_count();
    sender.send(toasts::Show{records::Тост{++id, "", "Алиса", "привет", "", "", false}});
    if (!s.server->wait_notified(before + 1, std::chrono::seconds(5))) state.SkipWithError("no Notify");
  }
}
BENCHMARK(BM_ToastThroughWorker)->UseRealTime();

}  // namespace
