#include "platform/shell/responder.h"

#include <utility>

namespace quorin::shell {

Responder::Responder(Deliver deliver) : state_(std::make_shared<State>()) { state_->deliver = std::move(deliver); }

bool Responder::answer(Reply reply) const {
  if (!state_ || state_->done.exchange(true)) return false;
  if (state_->deliver) state_->deliver(std::move(reply));
  return true;
}

bool Responder::resolve(Json value) const { return answer(Reply{true, std::move(value)}); }

bool Responder::reject(std::string text) const { return answer(Reply{false, Json(std::move(text))}); }

bool Responder::reject_value(Json value) const { return answer(Reply{false, std::move(value)}); }

bool Responder::answered() const { return !state_ || state_->done.load(); }

}  // namespace quorin::shell
