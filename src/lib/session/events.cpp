#include "src/lib/session/events.h"

#include "records/page_events.h"
#include "src/lib/session/download_entry.h"
#include "src/lib/session/store.h"
#include "src/lib/windows/front.h"

namespace quorin::session_events {

namespace {

constexpr const char* main_label = "main";

session::Bytes bytes_of(const std::string& text) { return session::Bytes(text.begin(), text.end()); }

downloads::DownloadState* downloads_of(shell::App& app) {
  return app.state().try_get<downloads::DownloadState>().get();
}

}  // namespace

void token_get(shell::App& app, const shell::PageEvent&) {
  if (login::login_in_front(app)) return;
  (void)app.emit_to(main_label, "app-token", shell::Json(session::read_token(downloads_of(app))));
}

void vault_get(shell::App& app, const shell::PageEvent&) {
  if (login::login_in_front(app)) return;
  (void)app.emit_to(main_label, "app-vault", shell::Json(session::read_vault()));
}

void token_store(shell::App& app, const shell::PageEvent& event) {
  auto text = records::read_text_payload(event.payload);
  std::string token = text ? *text : std::string();
  session::write_token(downloads_of(app), bytes_of(token));
}

void auth_store(shell::App& app, const shell::PageEvent& event) {
  if (login::login_in_front(app)) return;
  auto record = records::Запись::read_text(event.payload);
  if (!record) return;
  bool ok = true;
  session::Batch batch;
  if (record->vault) {
    auto path = session::vault_path();
    if (path) batch.push_back({*path, bytes_of(*record->vault)});
    ok = ok && path.has_value();
  }
  if (record->token) {
    auto path = session::token_path();
    if (path) batch.push_back({*path, bytes_of(*record->token)});
    ok = ok && path.has_value();
  }
  // An empty text asks for the file's removal.
  for (auto& entry : batch) {
    if (entry.bytes && entry.bytes->empty()) entry.bytes.reset();
  }
  if (ok) ok = session::write_file_atomic(batch);
  if (ok && record->token) {
    if (auto* downloads = downloads_of(app)) downloads::advance_entry(*downloads);
  }
  shell::Json answer = shell::Json::object();
  answer["n"] = record->n;
  answer["ok"] = ok;
  (void)app.emit_to(main_label, "app-auth-stored", answer);
}

void emit_hid_state(shell::App& app, const std::vector<HidBinding>& bindings, bool ready, bool armed) {
  shell::Json list = shell::Json::array();
  for (const auto& binding : bindings) {
    shell::Json item = shell::Json::object();
    item["binding"] = binding.binding;
    item["connected"] = binding.connected;
    list.push_back(std::move(item));
  }
  shell::Json payload = shell::Json::object();
  payload["armed"] = armed;
  payload["bindings"] = std::move(list);
  payload["ready"] = ready;
  (void)app.emit_to(main_label, "hid-state", payload);
}

}  // namespace quorin::session_events
