#pragma once
// Reading a command's arguments into one record: each step decodes one key into its field, and
// the first refusal ends the reading, so the page hears of the first bad key in reading order.
#include <utility>

#include "records/expected.h"

namespace quorin::commands {

// The decoded value moved into its field, or its refusal.
template <class T, class U>
records::Status into(T& field, records::Read<U> value) {
  if (!value) return records::fail(std::move(value.error()));
  field = std::move(*value);
  return {};
}

// The steps in order, up to the first that refuses.
template <class... Steps>
records::Status in_order(Steps&&... steps) {
  records::Status status;
  (void)(((status = steps()), status.has_value()) && ...);
  return status;
}

}  // namespace quorin::commands
