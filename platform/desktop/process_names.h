#pragma once
// The executable file names of running processes, pid → name: the base name of /proc/<pid>/exe, or
// the kernel's command name where the link cannot be read (another user's process, a kernel
// thread). A process that is not running (or ends meanwhile) is left out. Only the pids asked for
// are read: a machine runs hundreds of processes, a desktop shows a few windows.
#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace quorin::desktop {

std::map<std::uint32_t, std::string> process_names_from_proc(const std::set<std::uint32_t>& pids);

// One process's name as above; empty when it cannot be read.
std::string process_name_from_proc(std::uint32_t pid);

}  // namespace quorin::desktop
