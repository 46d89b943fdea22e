#pragma once
// A network failure as the probe reports it: the kind of error by a fixed name of ours (the same
// names whatever the system), and the system's own error code when it gave one.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorin::net_probe {

enum class ErrorKind : std::uint8_t {
  not_found,
  permission_denied,
  connection_refused,
  connection_reset,
  connection_aborted,
  host_unreachable,
  network_unreachable,
  network_down,
  not_connected,
  addr_in_use,
  addr_not_available,
  would_block,
  invalid_input,
  timed_out,
  interrupted,
  unsupported,
  out_of_memory,
  uncategorized,
};

struct NetworkError {
  ErrorKind kind = ErrorKind::uncategorized;
  std::optional<int> os_code;

  bool operator==(const NetworkError&) const = default;
};

// "ConnectionRefused", "TimedOut", "Uncategorized", ...
std::string_view kind_name(ErrorKind kind);

// The kind an errno value stands for, with the value as the code.
NetworkError from_errno(int error);

// "Some(111)", or "None" without a code.
std::string os_code_text(const std::optional<int>& code);

}  // namespace quorin::net_probe
