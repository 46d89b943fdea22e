#pragma once
// A notification service on a session bus that records what it is asked to show and can send the
// signal of a chosen action: the system's side of the program's notifications, for tests. It
// answers on a thread of its own, so that a blocking call of the program's main thread reaches it.
// It needs the program's QApplication to exist.
#include <expected>
#include <memory>
#include <string>
#include <vector>

namespace quorin::shell::qt {

struct RecordedNotification {
  unsigned id = 0;
  std::string title;
  std::string body;
  std::vector<std::string> actions;
};

class NotificationRecorder {
 public:
  static std::expected<std::unique_ptr<NotificationRecorder>, std::string> start(const std::string& bus_address);
  NotificationRecorder(const NotificationRecorder&) = delete;
  NotificationRecorder& operator=(const NotificationRecorder&) = delete;
  ~NotificationRecorder();

  std::vector<RecordedNotification> shown() const;
  // Sends "ActionInvoked" for the notification with that id.
  void invoke_action(unsigned id, const std::string& action) const;

  struct Inner;

 private:
  explicit NotificationRecorder(std::unique_ptr<Inner> inner);
  std::unique_ptr<Inner> inner_;
};

}  // namespace quorin::shell::qt
