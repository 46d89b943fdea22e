#include "src/downloads/commands.h"

#include <algorithm>
#include <optional>
#include <string>

#include "src/downloads/disk.h"
#include "src/downloads/downloads_folder.h"
#include "src/downloads/file_name.h"
#include "src/downloads/internet_zone/save.h"
#include "src/downloads/internet_zone/zone_url.h"
#include "src/downloads/save_slot.h"
#include "src/lib/commands/command_runtime.h"
#include "src/lib/commands/reply.h"

namespace quorin::downloads {

namespace {

constexpr std::size_t body_limit = 41'943'040;
constexpr std::size_t name_header_limit = 4096;

bool header_text(std::string_view value) {
  return std::ranges::all_of(value, [](char c) { return c == '\t' || (c >= 0x20 && c <= 0x7E); });
}

std::optional<std::string_view> header(const shell::Invocation& call, std::string_view key) {
  for (const auto& [name, value] : call.headers) {
    if (name.size() != key.size()) continue;
    bool same = std::ranges::equal(
        name, key, [](char a, char b) { return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b; });
    if (same) return value;
  }
  return std::nullopt;
}

void save_download(shell::Invocation& call, PageCheck is_local_page, Disk& disk) {
  const auto& responder = call.responder;
  auto state = call.app->state().try_get<DownloadState>();
  if (!state) return (void)responder.reject("QUOVAL_SAVE_REFUSED:owner-state");
  const std::uint64_t entry = state->entry.load();
  auto window = commands::calling_window(call);
  if (!window) return (void)responder.reject(window.error());
  if (*window != "main") return (void)responder.reject("QUOVAL_SAVE_REFUSED:window");
  if (!call.page_url || !is_local_page(*call.page_url)) return (void)responder.reject("QUOVAL_SAVE_REFUSED:origin");

  auto slot = claim_save_slot(state, entry);
  if (!slot) return (void)responder.reject(slot.error());
  auto* bytes = std::get_if<shell::Bytes>(&call.body);
  if (!bytes) return (void)responder.reject("QUOVAL_SAVE_REFUSED:body-kind");
  if (bytes->empty()) return (void)responder.reject("QUOVAL_SAVE_REFUSED:empty");
  if (bytes->size() > body_limit) return (void)responder.reject("QUOVAL_SAVE_REFUSED:size");
  const std::string_view name_value = header(call, "x-quoval-name").value_or("");
  if (name_value.size() > name_header_limit) return (void)responder.reject("QUOVAL_SAVE_REFUSED:name");
  if (!header_text(name_value)) return (void)responder.reject("QUOVAL_SAVE_REFUSED:name-format");
  std::string name = check_file_name(decode_name_header(name_value));
  auto source = header(call, "x-quoval-source");
  if (source && !header_text(*source)) source.reset();
  std::string zone_url = internet_zone::zone_source_url(source);

  // The folder question runs a program and the save waits for the disk: both on the blocking pool.
  // The slot travels with the job and is given back when the job ends, whoever waits for it.
  auto job = [responder, entry, state, &disk, slot = std::move(*slot), body = std::move(*bytes), name = std::move(name),
              zone_url = std::move(zone_url)]() mutable {
    std::expected<std::string, std::string> outcome;
    // A refusal before the copy is answered as it is, never as a late receipt.
    bool copied = false;
    try {
      auto folder = downloads_folder();
      if (!folder || !folder->is_absolute()) {
        outcome = std::unexpected("QUOVAL_SAVE_REFUSED:directory");
      } else if (!slot.ticket().current()) {
        outcome = std::unexpected("QUOVAL_SAVE_REVOKED:before-copy");
      } else {
        copied = true;
        outcome = internet_zone::save_attachment(*folder, name, body, slot.ticket(), zone_url, disk);
      }
    } catch (...) {
      copied = true;
      outcome = std::unexpected("QUOVAL_SAVE_OUTCOME_UNKNOWN:worker");
    }
    // The slot is free before any answer, so a save asked right after it is not refused as busy.
    { [[maybe_unused]] auto released = std::move(slot); }
    if (copied && state->entry.load() != entry)
      return (void)responder.reject("QUOVAL_SAVE_OUTCOME_UNKNOWN:late-receipt");
    if (outcome) return (void)responder.resolve(*outcome);
    responder.reject(outcome.error());
  };
  if (!command_runtime().spawn_blocking(std::move(job))) responder.reject("QUOVAL_SAVE_OUTCOME_UNKNOWN:worker");
}

}  // namespace

void register_commands(commands::Registry& registry, PageCheck is_local_page, Disk& disk) {
  registry.add("save_download",
               [is_local_page, &disk](shell::Invocation& call) { save_download(call, is_local_page, disk); });
}

}  // namespace quorin::downloads
