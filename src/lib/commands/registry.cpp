#include "src/lib/commands/registry.h"

#include <utility>
#include <vector>

namespace quorin::commands {

void Registry::add(CommandName name, Arm arm) { arms_[name.position()] = std::move(arm); }

CommandTable Registry::table(Dispatcher dispatcher) const {
  std::vector<Route> routes;
  for (std::size_t i = 0; i < kCommandTable.size(); ++i)
    if (arms_[i] && kCommandTable[i].dispatcher == dispatcher) routes.push_back({kCommandTable[i].name, arms_[i]});
  return CommandTable(std::move(routes));
}

}  // namespace quorin::commands
