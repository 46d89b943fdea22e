#pragma once
// Scoped values that a capability attaches to a granted command (for example the addresses the
// opener may open).
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace quorin::config {

struct ScopeValue {
  using List = std::vector<ScopeValue>;
  using Map = std::map<std::string, ScopeValue>;
  std::variant<bool, std::int64_t, double, std::string, List, Map> value;

  bool operator==(const ScopeValue&) const = default;
};

struct CommandScope {
  std::vector<ScopeValue> allow;
  std::vector<ScopeValue> deny;

  bool operator==(const CommandScope&) const = default;
};

}  // namespace quorin::config
