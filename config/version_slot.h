#pragma once
// The program's version, kept in a marked slot of fixed size inside the program file, so that a
// development run can make a copy of the program that names a newer version
// (tools/dev-update.mjs) without building it again.
#include <string>

namespace quorin::config {

std::string program_version();

}  // namespace quorin::config
