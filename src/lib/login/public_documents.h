#pragma once
// The service's public documents, which the login window and the main page may open in the
// system browser.
#include <string_view>

namespace quorin {

// The community guidelines, privacy, pricing and terms pages on the service's three web hosts.
bool is_public_document_url(std::string_view text);

}  // namespace quorin
