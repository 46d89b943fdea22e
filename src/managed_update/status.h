#pragma once
// What the page sees of the updater: the status record and the numbered state event.
#include "platform/shell/app.h"
#include "records/updates.h"
#include "src/managed_update/state.h"

namespace quorin::managed_update {

inline constexpr const char* kStateEvent = "managed-update-state";

// From the locked record; nothing changes.
records::UpdateStatus status_snapshot(const ManagedUpdateState::Fields& fields);
shell::Json status_json(const ManagedUpdateState::Fields& fields);

// Raises the event sequence and sends "managed-update-state" to every window; a failed send is ignored.
void emit_state(shell::App& app, ManagedUpdateState::Fields& fields);

}  // namespace quorin::managed_update
