#pragma once
// The command bodies that the program's modules register, each under a name of the command table;
// the dispatcher that serves a body follows from its name's entry.
#include <array>
#include <cstddef>
#include <string_view>

#include "src/lib/commands/command_table.h"
#include "src/lib/commands/dispatch.h"

namespace quorin::commands {

// A name the command table lists; any other name does not compile.
class CommandName {
 public:
  consteval CommandName(const char* name) : position_(position_of(name)) {
    if (position_ == kCommandTable.size()) throw "not a name of the command table";
  }
  // Where the name stands in the command table.
  std::size_t position() const { return position_; }

 private:
  static consteval std::size_t position_of(std::string_view name) {
    std::size_t i = 0;
    while (i < kCommandTable.size() && kCommandTable[i].name != name) ++i;
    return i;
  }

  std::size_t position_;
};

class Registry {
 public:
  // A later body for the same name replaces the earlier one.
  void add(CommandName name, Arm arm);

  // The bodies one dispatcher serves, in the table's order.
  CommandTable table(Dispatcher dispatcher) const;

 private:
  std::array<Arm, kCommandTable.size()> arms_;
};

}  // namespace quorin::commands
