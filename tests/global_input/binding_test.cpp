#include "src/global_input/binding.h"

#include <gtest/gtest.h>

namespace quorin::hid_input {
namespace {

TEST(BindingStrings, ControlsParseOrAreRefused) {
  struct Case {
    std::string_view text;
    std::optional<Control> control;
  };
  const Case cases[] = {
      {"b0", std::nullopt},
      {"h0u", std::nullopt},
      {"h1x", std::nullopt},
      {"h", std::nullopt},
      {"hu", std::nullopt},
      {"b", std::nullopt},
      {"b1a", std::nullopt},
      {"", std::nullopt},
      {"b65536", std::nullopt},
      {"h256u", std::nullopt},
      {"b007", Control{Control::Kind::button, 7, 0, 0}},
      {"b65535", Control{Control::Kind::button, 65535, 0, 0}},
      {"h2l", Control{Control::Kind::hat, 0, 2, 3}},
      {"h1u", Control{Control::Kind::hat, 0, 1, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_control(c.text), c.control) << c.text;
}

TEST(BindingStrings, WholeStringsParseOrAreRefused) {
  auto parsed = parse_binding("H:1:045E:028e:ABCDEF01:16.1:b3:My:Pad");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->identity, (DeviceIdentity{0xABCDEF01, 0x045e, 0x028e, 16, 1}));
  EXPECT_EQ(parsed->control, (Control{Control::Kind::button, 3, 0, 0}));
  EXPECT_EQ(parsed->name, "My:Pad");  // the eighth field keeps its colons

  auto seven = parse_binding("H:1:045e:028e:abcdef01:16.1:h1r");
  ASSERT_TRUE(seven);
  EXPECT_EQ(seven->name, "");

  for (std::string_view refused : {
           "H:2:045e:028e:abcdef01:16.1:b3:Pad",   // another version
           "H:1:45e:028e:abcdef01:16.1:b3:Pad",    // three-digit vendor
           "H:1:0045e:028e:abcdef01:16.1:b3:Pad",  // five-digit vendor
           "H:1:045e:028e:abcdef01:161:b3:Pad",    // shape without "."
           "H:1:045e:028e:abcdef01:.1:b3:Pad",     //
           "H:1:045e:028e:abcdef01:16.256:b3:Pad",
           "H:1:045e:028e:abcdef0:16.1:b3:Pad",  // seven-digit hash
           "H:1:045e:028e:abcdef01:16.1:b0:Pad",
           "H:1",
           "H",
           "K:KeyA",
           "H:1:045e:028e:abcdef01:16.1",
       }) {
    EXPECT_FALSE(parse_binding(refused)) << refused;
  }
}

TEST(BindingStrings, WrittenFormIsLowerCaseAndReadsBack) {
  DeviceIdentity identity{0x00ABCDEF, 0x045E, 0x028E, 16, 1};
  auto text = format_binding(identity, "Pad", Control{Control::Kind::hat, 0, 1, 1});
  EXPECT_EQ(text, "H:1:045e:028e:00abcdef:16.1:h1r:Pad");
  EXPECT_EQ(format_binding(identity, "", Control{Control::Kind::button, 7, 0, 0}), "H:1:045e:028e:00abcdef:16.1:b7:");
  auto back = parse_binding(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->identity, identity);
}

TEST(DeviceIdentity, KeyIsBetweenFirstAndLastHashMark) {
  EXPECT_EQ(device_key("HID#VID_045E&PID_028E#/devices/usb1/1-2:1.0#{GUID}"),
            "vid_045e&pid_028e#/devices/usb1/1-2:1.0");
  EXPECT_EQ(device_key("HID#ONLY-ONE"), "hid#only-one");
  EXPECT_EQ(device_key("no-marks"), "no-marks");
  EXPECT_EQ(fnv1a(device_key("A#B#C")), fnv1a(device_key("a#b#c")));
}

TEST(DeviceIdentity, HashIsStandardFnv1a) {
  EXPECT_EQ(fnv1a(""), 0x811C9DC5u);
  EXPECT_EQ(fnv1a("a"), 0xE40C292Cu);
  EXPECT_EQ(fnv1a("foobar"), 0xBF9CF968u);
}

TEST(DeviceIdentity, NamesCompareWithoutCaseAndSurroundingSpaceByUnicodeRules) {
  EXPECT_TRUE(names_equal("  Wireless Controller\t", "wireless controller"));
  EXPECT_TRUE(names_equal("\u00a0ГЕЙМПАД\u3000", "геймпад"));
  EXPECT_TRUE(names_equal("ÉCLAIR", "éclair"));
  EXPECT_FALSE(names_equal("Pad 1", "Pad 2"));
  EXPECT_FALSE(names_equal("Pad", "P ad"));
}

TEST(DeviceIdentity, ProductNameDecidesOnlyWhenOneDeviceCarriesIt) {
  DeviceIdentity shape{0x11111111, 0x045e, 0x028e, 16, 1};
  auto binding = parse_binding("H:1:045e:028e:22222222:16.1:b1:Pad");
  ASSERT_TRUE(binding);
  auto names = [](const std::string& path) -> std::optional<std::string> {
    if (path == "other") return "Wheel";
    return " PAD ";
  };
  std::vector<PresentDevice> one{{shape, "one"}};
  EXPECT_EQ(bound_device(*binding, one, names), 0u);

  auto second = shape;
  second.hash = 0x33333333;
  std::vector<PresentDevice> two{{shape, "one"}, {second, "two"}};
  EXPECT_EQ(bound_device(*binding, two, names), std::nullopt);

  std::vector<PresentDevice> named_apart{{shape, "other"}, {second, "two"}};
  EXPECT_EQ(bound_device(*binding, named_apart, names), 1u);

  // The exact hash wins over names.
  auto exact = second;
  exact.hash = 0x22222222;
  std::vector<PresentDevice> with_exact{{shape, "one"}, {exact, "other"}};
  EXPECT_EQ(bound_device(*binding, with_exact, names), 1u);
}

}  // namespace
}  // namespace quorin::hid_input
