#include "src/managed_update/origin.h"

namespace quorin::managed_update {

std::expected<void, std::string> check_origin(const shell::Invocation& call, PageCheck own_page) {
  // The address of any other window is never read.
  if (call.window != "main" || call.webview != call.window) return std::unexpected(kForbidden);
  if (!call.page_url) return std::unexpected(kOrigin);
  if (!own_page(*call.page_url)) return std::unexpected(kForbidden);
  return {};
}

}  // namespace quorin::managed_update
