#pragma once
// The diagnosis command of the main window and the offline screen.
#include <functional>
#include <string>

#include "records/updates.h"
#include "src/lib/commands/registry.h"
#include "src/net_probe/network.h"

namespace quorin::net_probe {

struct Environment {
  std::function<records::Diagnosis(const std::string& version)> probe;
  Clock now;
  std::string version;
};

// The system's network and clock, and the program's version.
Environment program_environment();

// The two-second allowance belongs to this registration.
void register_commands(commands::Registry& registry, Environment environment = program_environment());

}  // namespace quorin::net_probe
