#pragma once
// Payloads of the page events that the native half listens to (toasts, the account vault, the game
// watch list, and the plain values of the other listeners), read straight from the page's text,
// and the records sent back for a toast click and a stored account.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/encoding.h"

namespace quorin::records {

// "toast-show": one toast. Texts default to empty and are never null.
struct Тост {
  std::uint32_t id = 0;
  std::string tag;
  std::string title;
  std::string body;
  std::string url;
  std::string session;
  bool silent = false;

  static Read<Тост> read_text(std::string_view text);
  bool operator==(const Тост&) const = default;
};

// "toast-click" to the window "main".
struct ToastClick {
  std::uint32_t id = 0;
  std::string tag;
  std::string session;
  std::string url;

  std::string serialize() const;
};

// "app-auth-store": the vault and the session token to store; `n` is only echoed back.
struct Запись {
  std::uint64_t n = 0;
  std::optional<std::string> vault;
  std::optional<std::string> token;

  static Read<Запись> read_text(std::string_view text);
  bool operator==(const Запись&) const = default;
};

// "app-auth-stored" to the window "main".
struct AuthStored {
  std::uint64_t n = 0;
  bool ok = false;

  std::string serialize() const;
};

struct Watch {
  std::string exe;
  std::string name;
  bool operator==(const Watch&) const = default;
};

// "games-set-config": the game watch settings.
struct Config {
  bool enabled = false;
  std::vector<Watch> watch;

  static Read<Config> read_text(std::string_view text);
  bool operator==(const Config&) const = default;
};

// The plain payloads of the other listeners, each the whole text as exactly one value.
Read<std::string> read_text_payload(std::string_view text);
Read<bool> read_bool_payload(std::string_view text);
Read<std::uint64_t> read_u64_payload(std::string_view text);
Read<std::optional<std::string>> read_optional_text_payload(std::string_view text);
Read<std::optional<std::vector<std::uint8_t>>> read_bytes_payload(std::string_view text);
Read<Json> read_any_payload(std::string_view text);

}  // namespace quorin::records
