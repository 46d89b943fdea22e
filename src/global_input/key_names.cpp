#include "src/global_input/key_names.h"

#include <array>
#include <cstdio>
#include <string_view>

namespace quorin::hid_input {

namespace {

struct Named {
  std::uint16_t code;
  std::string_view name;
};

constexpr std::array<Named, 44> table{{
    {0x08, "Backspace"},   {0x09, "Tab"},          {0x0D, "Return"},    {0x13, "Pause"},
    {0x14, "CapsLock"},    {0x1B, "Escape"},       {0x20, "Space"},     {0x21, "PageUp"},
    {0x22, "PageDown"},    {0x23, "End"},          {0x24, "Home"},      {0x25, "LeftArrow"},
    {0x26, "UpArrow"},     {0x27, "RightArrow"},   {0x28, "DownArrow"}, {0x2C, "PrintScreen"},
    {0x2D, "Insert"},      {0x2E, "Delete"},       {0x5B, "MetaLeft"},  {0x6A, "KpMultiply"},
    {0x6B, "KpPlus"},      {0x6D, "KpMinus"},      {0x6E, "KpDelete"},  {0x6F, "KpDivide"},
    {0x90, "NumLock"},     {0x91, "ScrollLock"},   {0xA0, "ShiftLeft"}, {0xA1, "ShiftRight"},
    {0xA2, "ControlLeft"}, {0xA3, "ControlRight"}, {0xA4, "Alt"},       {0xA5, "AltGr"},
    {0xBA, "SemiColon"},   {0xBB, "Equal"},        {0xBC, "Comma"},     {0xBD, "Minus"},
    {0xBE, "Dot"},         {0xBF, "Slash"},        {0xC0, "BackQuote"}, {0xDB, "LeftBracket"},
    {0xDC, "BackSlash"},   {0xDD, "RightBracket"}, {0xDE, "Quote"},     {0xE2, "IntlBackslash"},
}};

struct Transition {
  std::uint16_t flag;
  std::string_view name;
  bool pressed;
};

constexpr std::array<Transition, 10> buttons{{
    {input::mouse_flag::left_down, "B:Left", true},
    {input::mouse_flag::left_up, "B:Left", false},
    {input::mouse_flag::right_down, "B:Right", true},
    {input::mouse_flag::right_up, "B:Right", false},
    {input::mouse_flag::middle_down, "B:Middle", true},
    {input::mouse_flag::middle_up, "B:Middle", false},
    {input::mouse_flag::button4_down, "B:Unknown(1)", true},
    {input::mouse_flag::button4_up, "B:Unknown(1)", false},
    {input::mouse_flag::button5_down, "B:Unknown(2)", true},
    {input::mouse_flag::button5_up, "B:Unknown(2)", false},
}};

}  // namespace

std::optional<std::string> key_name(const input::KeyRecord& key) {
  auto vk = key.virtual_key;
  if (vk == 0xFF) return std::nullopt;
  if (vk == 0x10) return key.make_code == 0x36 ? "K:ShiftRight" : "K:ShiftLeft";
  if (vk == 0x11) return key.e0 ? "K:ControlRight" : "K:ControlLeft";
  if (vk == 0x12) return key.e0 ? "K:AltGr" : "K:Alt";
  if (vk >= 0x41 && vk <= 0x5A) return "K:Key" + std::string(1, static_cast<char>(vk));
  if (vk >= 0x30 && vk <= 0x39) return "K:Num" + std::string(1, static_cast<char>(vk));
  if (vk >= 0x70 && vk <= 0x7B) return "K:F" + std::to_string(vk - 0x70 + 1);
  if (vk >= 0x60 && vk <= 0x69) return "K:Kp" + std::to_string(vk - 0x60);
  for (const auto& named : table) {
    if (named.code == vk) return "K:" + std::string(named.name);
  }
  char code[16];
  std::snprintf(code, sizeof code, "K:VK%02X", unsigned(vk));
  return code;
}

std::vector<NamedInput> named_inputs(const input::InputRecord& record) {
  std::vector<NamedInput> named;
  if (const auto* key = std::get_if<input::KeyRecord>(&record)) {
    if (auto name = key_name(*key)) named.emplace_back(std::move(*name), !key->key_break);
    return named;
  }
  const auto& mouse = std::get<input::MouseRecord>(record);
  for (const auto& transition : buttons) {
    if (mouse.button_flags & transition.flag) named.emplace_back(std::string(transition.name), transition.pressed);
  }
  return named;
}

}  // namespace quorin::hid_input
