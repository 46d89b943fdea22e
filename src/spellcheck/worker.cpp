#include "src/spellcheck/worker.h"

#include <pthread.h>

#include <exception>
#include <thread>

#include "base/log.h"
#include "base/once_cell.h"
#include "src/spellcheck/checking.h"
#include "src/spellcheck/program_checkers.h"

namespace quorin::spellcheck {

namespace {

constexpr std::chrono::hours kIdleWait{1};

void report(const char* what) { log::to("app_lib::spellcheck")->warn("[орфография] запрос не выполнен: {}", what); }

template <class Reply>
void deliver(const std::shared_ptr<std::promise<Reply>>& reply, Reply value) {
  try {
    reply->set_value(std::move(value));
  } catch (const std::future_error&) {
    // The caller's end is gone or was answered already: the reply is dropped.
  }
}

// True when the request asked the worker to end.
bool serve(CheckerState& state, Request& request) {
  if (auto* check = std::get_if<CheckRequest>(&request)) {
    deliver(check->reply, check_word(state, check->word, check->langs));
  } else if (auto* add = std::get_if<AddRequest>(&request)) {
    deliver(add->reply, add_word(state, add->word, add->langs));
  } else {
    return true;
  }
  return false;
}

template <class Reply>
std::optional<Reply> await(const std::optional<WorkerSender>& worker, std::chrono::milliseconds wait,
                           auto make_request) {
  if (!worker || !*worker || wait <= std::chrono::milliseconds::zero()) return std::nullopt;
  auto reply = std::make_shared<std::promise<Reply>>();
  auto future = reply->get_future();
  if (!(*worker)->send(make_request(std::move(reply)))) return std::nullopt;
  if (future.wait_for(wait) != std::future_status::ready) return std::nullopt;
  try {
    return future.get();
  } catch (const std::future_error&) {
    return std::nullopt;  // the worker dropped the request
  }
}

}  // namespace

void worker_thread_main(channel::Receiver<Request> receiver, const FactoryMaker& make_factory) {
  pthread_setname_np(pthread_self(), "spellcheck");
  std::optional<CheckerState> state;
  for (;;) {
    auto request = receiver.receive(kIdleWait);
    if (!request) continue;
    try {
      if (!state) {
        state.emplace();
        *state = create_state(make_factory ? make_factory() : nullptr);
      }
      if (serve(*state, *request)) return;
    } catch (const std::exception& error) {
      report(error.what());
    } catch (...) {
      report("unknown failure");
    }
  }
}

std::optional<WorkerSender> start_worker(FactoryMaker make_factory) {
  auto [sender, receiver] = channel::make<Request>();
  try {
    std::thread(worker_thread_main, std::move(receiver), std::move(make_factory)).detach();
  } catch (const std::system_error&) {
    return std::nullopt;
  }
  return std::make_shared<const WorkerLink>(std::move(sender));
}

std::optional<WorkerSender> ensure_worker() {
  static OnceCell<std::optional<WorkerSender>> cell;
  return cell.get([] { return start_worker(program_checkers); });
}

SpellcheckResult check_word_blocking(const std::optional<WorkerSender>& worker, std::string word,
                                     std::vector<std::string> langs, std::chrono::milliseconds wait) {
  auto verdict = await<SpellcheckResult>(worker, wait, [&](auto reply) {
    return Request(CheckRequest{std::move(word), std::move(langs), std::move(reply)});
  });
  return verdict.value_or(unavailable());
}

bool add_word_blocking(const std::optional<WorkerSender>& worker, std::string word, std::vector<std::string> langs,
                       std::chrono::milliseconds wait) {
  auto added = await<bool>(worker, wait, [&](auto reply) {
    return Request(AddRequest{std::move(word), std::move(langs), std::move(reply)});
  });
  return added.value_or(false);
}

}  // namespace quorin::spellcheck
