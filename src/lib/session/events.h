#pragma once
// The page's stored-session events: reading and storing the session token and the account vault,
// answered to the window "main" only; and the "hid-state" report to the main page.
#include <string>
#include <vector>

#include "platform/shell/app.h"

namespace quorin::session_events {

void token_get(shell::App& app, const shell::PageEvent& event);    // "app-token-get" -> "app-token"
void token_store(shell::App& app, const shell::PageEvent& event);  // "app-token-store"
void vault_get(shell::App& app, const shell::PageEvent& event);    // "app-vault-get" -> "app-vault"
void auth_store(shell::App& app, const shell::PageEvent& event);   // "app-auth-store" -> "app-auth-stored"

struct HidBinding {
  std::string binding;
  bool connected = false;
};

// Sends "hid-state" {"armed", "bindings": [{"binding", "connected"}], "ready"} to "main".
void emit_hid_state(shell::App& app, const std::vector<HidBinding>& bindings, bool ready, bool armed);

}  // namespace quorin::session_events
