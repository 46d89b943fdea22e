#pragma once
// One snapshot of the running processes: pid → executable file name. The name is the base name of
// /proc/<pid>/exe, or the kernel's command name where the link cannot be read (another user's
// process, a kernel thread). A process that ends during the walk is left out.
#include <cstdint>
#include <map>
#include <string>

namespace quorin::desktop {

std::map<std::uint32_t, std::string> process_names_from_proc();

}  // namespace quorin::desktop
