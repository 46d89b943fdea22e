#pragma once
// The one-shot road back to the page that made a call. Copies share one state: only the
// first answer travels, later ones are dropped, so a task and the shell cannot both answer.
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "platform/shell/types.h"

namespace quorin::shell {

class Responder {
 public:
  using Deliver = std::function<void(Reply)>;

  Responder() = default;
  explicit Responder(Deliver deliver);

  // Each returns false when the call had been answered already.
  bool resolve(Json value) const;
  bool reject(std::string text) const;
  bool reject_value(Json value) const;
  bool answer(Reply reply) const;

  bool answered() const;

 private:
  struct State {
    std::atomic<bool> done{false};
    Deliver deliver;
  };
  std::shared_ptr<State> state_;
};

}  // namespace quorin::shell
