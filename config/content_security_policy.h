#pragma once
// The security policy of every page the shell serves from the asset store (the shell adds each
// page's script hashes to it).
#include <string>

namespace quorin::config {

std::string content_security_policy();

}  // namespace quorin::config
