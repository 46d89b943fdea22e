#pragma once
// What every capture command body shares: the check that the caller is the window "main", and the
// blocking half on the pool, whose crash or cancelled job is answered with its description.
#include <exception>
#include <expected>
#include <string>

#include "platform/capture/clock.h"
#include "src/lib/commands/command_runtime.h"
#include "src/lib/commands/reply.h"
#include "src/screen_capture/commands.h"

namespace quorin::screen_capture {

inline std::expected<void, std::string> main_window(const shell::Invocation& call) {
  auto window = commands::calling_window(call);
  if (!window) return std::unexpected(window.error());
  if (*window != "main") return std::unexpected(kNotThisWindow);
  return {};
}

template <class Job>
void on_pool(const shell::Responder& responder, Job job) {
  auto run = [responder, job = std::move(job), participant = capture::clock::Participant()]() mutable {
    auto taking_part = std::move(participant);
    taking_part.enter();
    commands::Outcome outcome = records::fail(std::string(kJobFailed) + "задача прервана");
    try {
      outcome = job();
    } catch (const std::exception& failure) {
      outcome = records::fail(std::string(kJobFailed) + failure.what());
    } catch (...) {
      outcome = records::fail(std::string(kJobFailed) + "неизвестный сбой");
    }
    commands::answer(responder, std::move(outcome));
  };
  if (!command_runtime().spawn_blocking(std::move(run))) {
    commands::answer(responder, records::fail(std::string(kJobFailed) + "пул блокирующих задач остановлен"));
  }
}

}  // namespace quorin::screen_capture
