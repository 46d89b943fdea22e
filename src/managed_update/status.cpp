#include "src/managed_update/status.h"

#include <algorithm>

namespace quorin::managed_update {

records::UpdateStatus status_snapshot(const ManagedUpdateState::Fields& fields) {
  records::UpdateStatus status;
  status.generation = fields.generation;
  status.phase = fields.phase;
  if (fields.update) {
    status.version = fields.update->version;
    status.body = fields.update->notes;
  }
  status.downloadedBytes = std::min(fields.downloaded_bytes, records::kMaxUpdatePackageBytes);
  status.totalBytes = fields.total_bytes;
  return status;
}

shell::Json status_json(const ManagedUpdateState::Fields& fields) {
  return shell::Json::parse(status_snapshot(fields).serialize());
}

void emit_state(shell::App& app, ManagedUpdateState::Fields& fields) {
  ++fields.sequence;
  const records::UpdateStateEvent event{fields.sequence, status_snapshot(fields)};
  (void)app.emit(kStateEvent, shell::Json::parse(event.serialize()));
}

}  // namespace quorin::managed_update
