#pragma once
// Who descends from whom, by parent pid and start time: a pid that was reused by a process younger
// than its supposed child is no parent of it, and a stale map with a cycle ends the walk.
#include <cstdint>
#include <expected>
#include <string>
#include <unordered_map>

#include "platform/desktop/process.h"

namespace quorin::desktop {

inline constexpr char kTreeUnavailable[] = "дерево процессов звука недоступно";
inline constexpr char kTreeEmpty[] = "дерево процессов звука пусто";

// pid → parent pid of every process the system lists now.
using ParentMap = std::unordered_map<std::uint32_t, std::uint32_t>;

std::expected<ParentMap, std::string> read_parent_map();

// True when `process` is `ancestor` or descends from it, and both still run.
bool is_same_or_descendant(const Process& process, const Process& ancestor, const ParentMap& parents);

}  // namespace quorin::desktop
