#include "src/global_input/key_names.h"

#include <gtest/gtest.h>

#include "platform/input/evdev_keys.h"

namespace quorin::hid_input {
namespace {

using input::KeyRecord;
using input::MouseRecord;
namespace flag = input::mouse_flag;

TEST(KeyNames, RecordsNameTheirKeys) {
  struct Case {
    KeyRecord key;
    std::optional<std::string> name;
  };
  const Case cases[] = {
      {{0x10, 0x36, false, false}, "K:ShiftRight"},    {{0x10, 0x2A, false, false}, "K:ShiftLeft"},
      {{0x11, 0x1D, true, false}, "K:ControlRight"},   {{0x11, 0x1D, false, false}, "K:ControlLeft"},
      {{0x12, 0x38, true, false}, "K:AltGr"},          {{0x12, 0x38, false, false}, "K:Alt"},
      {{0x5C, 0x5C, true, false}, "K:VK5C"},           {{0x5B, 0x5B, true, false}, "K:MetaLeft"},
      {{0x7B, 0x58, false, false}, "K:F12"},           {{0x7C, 0x64, false, false}, "K:VK7C"},
      {{0x65, 0x4C, false, false}, "K:Kp5"},           {{0x35, 0x06, false, false}, "K:Num5"},
      {{0x0C, 0x4C, false, false}, "K:VK0C"},          {{0xAD, 0x20, true, false}, "K:VKAD"},
      {{0x41, 0x1E, false, false}, "K:KeyA"},          {{0x5A, 0x2C, false, false}, "K:KeyZ"},
      {{0x5D, 0x5D, true, false}, "K:VK5D"},           {{0x6C, 0x7E, false, false}, "K:VK6C"},
      {{0xE2, 0x56, false, false}, "K:IntlBackslash"}, {{0xFF, 0x00, false, false}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(key_name(c.key), c.name) << c.key.virtual_key;
}

TEST(KeyNames, KernelKeyCodesReachTheSameNames) {
  struct Case {
    unsigned evdev;
    std::string name;
  };
  const Case cases[] = {
      {54, "K:ShiftRight"}, {42, "K:ShiftLeft"}, {97, "K:ControlRight"}, {29, "K:ControlLeft"},
      {100, "K:AltGr"},     {56, "K:Alt"},       {126, "K:VK5C"},        {125, "K:MetaLeft"},
      {88, "K:F12"},        {183, "K:VK7C"},     {76, "K:Kp5"},          {6, "K:Num5"},
      {30, "K:KeyA"},       {57, "K:Space"},     {1, "K:Escape"},        {103, "K:UpArrow"},
  };
  for (const auto& c : cases) {
    auto key = input::key_from_evdev(c.evdev, false);
    ASSERT_TRUE(key) << c.evdev;
    EXPECT_EQ(key_name(*key), c.name) << c.evdev;
  }
  EXPECT_FALSE(input::key_from_evdev(0, false));
  EXPECT_TRUE(input::key_from_evdev(54, true)->key_break);
}

TEST(KeyNames, KeyRecordsGivePressAndRelease) {
  EXPECT_EQ(named_inputs(KeyRecord{0x41, 0x1E, false, false}), (std::vector<NamedInput>{{"K:KeyA", true}}));
  EXPECT_EQ(named_inputs(KeyRecord{0x41, 0x1E, false, true}), (std::vector<NamedInput>{{"K:KeyA", false}}));
}

TEST(MouseNames, EveryTransitionOfARecordIsReportedInTableOrder) {
  struct Case {
    std::uint16_t flags;
    std::vector<NamedInput> named;
  };
  const Case cases[] = {
      {flag::left_up | flag::right_down, {{"B:Left", false}, {"B:Right", true}}},
      {flag::button4_down, {{"B:Unknown(1)", true}}},
      {flag::button4_up, {{"B:Unknown(1)", false}}},
      {flag::button5_down | flag::middle_up, {{"B:Middle", false}, {"B:Unknown(2)", true}}},
      {flag::wheel, {}},
      {0, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(named_inputs(MouseRecord{c.flags}), c.named) << c.flags;
}

TEST(MouseNames, XButtonsMapToRecords) {
  EXPECT_EQ(input::mouse_from_x_button(1, false)->button_flags, flag::left_down);
  EXPECT_EQ(input::mouse_from_x_button(2, true)->button_flags, flag::middle_up);
  EXPECT_EQ(input::mouse_from_x_button(3, false)->button_flags, flag::right_down);
  EXPECT_EQ(input::mouse_from_x_button(8, false)->button_flags, flag::button4_down);
  EXPECT_EQ(input::mouse_from_x_button(9, true)->button_flags, flag::button5_up);
  for (unsigned wheel : {4u, 5u, 6u, 7u}) EXPECT_FALSE(input::mouse_from_x_button(wheel, false));
}

}  // namespace
}  // namespace quorin::hid_input
