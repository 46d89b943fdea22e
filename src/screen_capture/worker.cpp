#include "src/screen_capture/worker.h"

#include "base/log.h"
#include "base/utf8.h"

namespace quorin::screen_capture {

bool stop_and_join(std::atomic<bool>& stop, const std::shared_ptr<std::atomic<bool>>& ended, std::thread& thread,
                   bool& hung) {
  stop.store(true);
  capture::clock::poke();
  const bool done = capture::clock::wait_until(capture::clock::now() + kJoinLimit, [&] { return ended->load(); });
  if (done) {
    thread.join();
    return true;
  }
  // The thread holds only shared records, so it may go on alone; a hung capture call must not
  // hold every later start, stop and page reset.
  thread.detach();
  hung = true;
  return false;
}

bool stop_worker(CaptureWorker& worker) {
  if (!worker.thread.joinable()) return !worker.hung;
  if (stop_and_join(*worker.stop, worker.ended, worker.thread, worker.hung)) return true;
  log::to("app_lib::screen_capture")
      ->warn("[показ] поток {} не закончился за {} с — его очистка не подтверждена", kThreadName,
             std::chrono::duration_cast<std::chrono::seconds>(kJoinLimit).count());
  return false;
}

std::string system_thread_name(std::string_view name) { return std::string(utf8::prefix(name, 15)); }

}  // namespace quorin::screen_capture
