#pragma once
// Calls built by hand for the dispatch tests: a responder that keeps the reply and the thread that
// sent it.
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/shell/invocation.h"

namespace quorin::commands::testing {

struct Answer {
  shell::Reply reply;
  std::thread::id thread;
};

struct Call {
  shell::Invocation invocation;
  std::future<Answer> answer;

  // The reply, once it came (within five seconds).
  std::optional<Answer> wait() {
    if (answer.wait_for(std::chrono::seconds(5)) != std::future_status::ready) return std::nullopt;
    return answer.get();
  }
  bool answered_now() { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }
};

inline Call make_call(std::string command, shell::Body body, std::string window = "main") {
  auto promise = std::make_shared<std::promise<Answer>>();
  Call call;
  call.answer = promise->get_future();
  call.invocation.command = std::move(command);
  call.invocation.body = std::move(body);
  call.invocation.window = window;
  call.invocation.webview = window;
  call.invocation.local_page = true;
  call.invocation.responder = shell::Responder([promise](shell::Reply reply) {
    promise->set_value({std::move(reply), std::this_thread::get_id()});
  });
  return call;
}

}  // namespace quorin::commands::testing
