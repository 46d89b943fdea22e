#pragma once
// A hold on the shell for a thread that may outlive it (a detached watch): while the shell stands,
// a call through the link reaches it; once the shell has begun to go, the call is dropped. The
// shell cuts its link first when it goes, after a call already inside has returned.
#include <functional>
#include <mutex>

namespace quorin::shell {

class App;

class AppLink {
 public:
  explicit AppLink(App& app) : app_(&app) {}

  // Runs `call` with the shell and answers true; false once the link is cut.
  bool reach(const std::function<void(App&)>& call);
  void cut();

 private:
  std::mutex mutex_;
  App* app_;
};

}  // namespace quorin::shell
