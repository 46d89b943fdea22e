#pragma once
// The spell-check worker: one thread "spellcheck" that owns the checkers and serves requests one
// at a time in arrival order, and the callers' side, which waits at most two seconds for a reply.
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/spellcheck/checkers.h"
#include "base/channel.h"
#include "src/spellcheck/result.h"

namespace quorin::spellcheck {

inline constexpr std::chrono::milliseconds kReplyWait{2000};

struct CheckRequest {
  std::string word;
  std::vector<std::string> langs;
  std::shared_ptr<std::promise<SpellcheckResult>> reply;
};

struct AddRequest {
  std::string word;
  std::vector<std::string> langs;
  std::shared_ptr<std::promise<bool>> reply;
};

// Sent when the last sending handle goes: the worker ends.
struct StopRequest {};

using Request = std::variant<CheckRequest, AddRequest, StopRequest>;

// Makes the checkers' factory on the worker thread, before the first request is served.
using FactoryMaker = std::function<std::unique_ptr<checkers::Factory>()>;

class WorkerLink {
 public:
  explicit WorkerLink(channel::Sender<Request> sender) : sender_(std::move(sender)) {}
  WorkerLink(const WorkerLink&) = delete;
  WorkerLink& operator=(const WorkerLink&) = delete;
  ~WorkerLink() { sender_.send(StopRequest{}); }
  bool send(Request request) const { return sender_.send(std::move(request)); }

 private:
  channel::Sender<Request> sender_;
};

// A sending handle to one worker; the worker lives while any copy does.
using WorkerSender = std::shared_ptr<const WorkerLink>;

// Starts a detached worker thread; none when the thread cannot be started.
std::optional<WorkerSender> start_worker(FactoryMaker make_factory);

// The worker loop; a request whose serving fails is logged and its reply dropped.
void worker_thread_main(channel::Receiver<Request> receiver, const FactoryMaker& make_factory);

// The program's worker over Hunspell, started by the first call; every later call gets the
// outcome of that one start.
std::optional<WorkerSender> ensure_worker();

// The worker's verdict, or the unavailable result when there is no worker, it is gone, or it does
// not reply within `wait` (none left: the worker is not asked).
SpellcheckResult check_word_blocking(const std::optional<WorkerSender>& worker, std::string word,
                                     std::vector<std::string> langs, std::chrono::milliseconds wait = kReplyWait);

// Whether the worker added the word; false in the same cases.
bool add_word_blocking(const std::optional<WorkerSender>& worker, std::string word, std::vector<std::string> langs,
                       std::chrono::milliseconds wait = kReplyWait);

}  // namespace quorin::spellcheck
