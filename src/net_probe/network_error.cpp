#include "src/net_probe/network_error.h"

#include <array>
#include <cerrno>

namespace quorin::net_probe {

namespace {

constexpr std::array<std::string_view, 18> kNames{
    "NotFound",         "PermissionDenied",   "ConnectionRefused", "ConnectionReset", "ConnectionAborted",
    "HostUnreachable",  "NetworkUnreachable", "NetworkDown",       "NotConnected",    "AddrInUse",
    "AddrNotAvailable", "WouldBlock",         "InvalidInput",      "TimedOut",        "Interrupted",
    "Unsupported",      "OutOfMemory",        "Uncategorized",
};

ErrorKind kind_of_errno(int error) {
  switch (error) {
    case ENOENT:
      return ErrorKind::not_found;
    case EACCES:
    case EPERM:
      return ErrorKind::permission_denied;
    case ECONNREFUSED:
      return ErrorKind::connection_refused;
    case ECONNRESET:
      return ErrorKind::connection_reset;
    case ECONNABORTED:
      return ErrorKind::connection_aborted;
    case EHOSTUNREACH:
      return ErrorKind::host_unreachable;
    case ENETUNREACH:
      return ErrorKind::network_unreachable;
    case ENETDOWN:
      return ErrorKind::network_down;
    case ENOTCONN:
      return ErrorKind::not_connected;
    case EADDRINUSE:
      return ErrorKind::addr_in_use;
    case EADDRNOTAVAIL:
      return ErrorKind::addr_not_available;
    case EAGAIN:
    case EINPROGRESS:
      return ErrorKind::would_block;
    case EINVAL:
      return ErrorKind::invalid_input;
    case ETIMEDOUT:
      return ErrorKind::timed_out;
    case EINTR:
      return ErrorKind::interrupted;
    case EAFNOSUPPORT:
    case EPROTONOSUPPORT:
    case EOPNOTSUPP:
      return ErrorKind::unsupported;
    case ENOMEM:
    case ENOBUFS:
      return ErrorKind::out_of_memory;
    default:
      return ErrorKind::uncategorized;
  }
}

}  // namespace

std::string_view kind_name(ErrorKind kind) { return kNames[static_cast<std::size_t>(kind)]; }

NetworkError from_errno(int error) { return {kind_of_errno(error), error}; }

std::string os_code_text(const std::optional<int>& code) {
  return code ? "Some(" + std::to_string(*code) + ")" : std::string("None");
}

}  // namespace quorin::net_probe
