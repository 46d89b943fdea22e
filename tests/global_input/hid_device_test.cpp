/*
 * Checks controller descriptor parsing, device opening and binding matching directly, with no
 * thread in between. A test plugs a simulated device, opens it into the shared state and passes
 * raw report bytes to the matcher, which asks the callbacks for the wanted bindings and sends
 * presses and releases back through them. Opening has to come first, because the layouts used for
 * matching and the identity used for binding texts both come from the opened device. The state
 * also remembers what is held and when input last came, so the order of reports within a test
 * matters.
 */
#include <gtest/gtest.h>

#include "platform/input/hid_descriptor.h"
#include "src/global_input/hid_device.h"
#include "src/global_input/hid_match.h"
#include "tests/global_input/fixtures.h"

namespace quorin::hid_input {
namespace {

namespace hid = input::hid;
namespace fx = hid_fixtures;

Control button(std::uint16_t usage) { return {Control::Kind::button, usage, 0, 0}; }
// Hats are counted from 1 and directions from 0, which is up, so hat(1, 1) means right on the
// first hat.
Control hat(std::uint8_t number, std::uint8_t direction) { return {Control::Kind::hat, 0, number, direction}; }

// The state keeps a pointer to callbacks and the lambdas capture this, so a Bench has to stay
// where it was built. platform and callbacks are declared before state because state is
// constructed from them.
struct Bench {
  hid::SimulatedHid platform;
  std::vector<std::string> wanted;
  bool capturing = false;
  std::vector<std::pair<std::string, bool>> events;
  HidCallbacks callbacks{
      [this](std::string name, bool pressed) { events.emplace_back(std::move(name), pressed); },
      [this] {
        // The pair holds copies, so a test can change wanted or capturing between two reports and
        // the next question sees the new values.
        return std::pair{wanted, capturing};
      },
      [](const HidStateReport&) {},
  };
  HidThreadState state{platform, &callbacks};

  Bench() { platform.arm(true); }

  hid::DeviceHandle open(const hid::SimulatedHid::Device& device) {
    auto handle = platform.plug(device);
    auto book = state.book();
    EXPECT_TRUE(open_device(book, handle));
    // Well after opening: reports may give events.
    state.last_input_tick = platform.tick_ms() + 1000;
    return handle;
  }

  // Passes the bytes as a record of one report whose size is the whole vector, so the first byte
  // has to be the report id, or 0 for a device without ids.
  void report(hid::DeviceHandle handle, std::vector<std::uint8_t> bytes) {
    match_bindings(state, handle, bytes, bytes.size(), 1);
  }

  // Takes the identity from the opened device, so the text carries the hash the matcher will
  // compare. A handle that is not in the state gives an empty string.
  std::string binding_of(hid::DeviceHandle handle, const Control& control) {
    for (const auto& device : state.devices) {
      if (device.handle == handle) return format_binding(device.identity, "Pad", control);
    }
    return {};
  }
};

TEST(HidDescriptor, GamePadFieldsAndQueries) {
  auto parsed = hid::parse_descriptor(fx::game_pad);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->usage_page, 1);
  EXPECT_EQ(parsed->usage, 5);
  EXPECT_EQ(parsed->report_ids, (std::vector<std::uint8_t>{1}));
  EXPECT_EQ(parsed->input_report_length, 8u);
  // Byte 0 is the report id. Byte 1 is 0x05, bits 0 and 2, so buttons 1 and 3; byte 2 is 0x80, bit
  // 7, so button 8 + 7 + 1 = 16. The low half of byte 3 is the hat, here 3, and the sticks follow
  // from byte 4.
  std::vector<std::uint8_t> report{1, 0x05, 0x80, 0x03, 0x80, 0x80, 0x80, 0x80};
  EXPECT_EQ(hid::get_usages(*parsed, hid::button_page, 0, report, 16), (std::vector<std::uint16_t>{1, 3, 16}));
  // The last argument limits the number of usages returned: with 2, the list stops before button
  // 16.
  EXPECT_EQ(hid::get_usages(*parsed, hid::button_page, 0, report, 2), (std::vector<std::uint16_t>{1, 3}));
  EXPECT_EQ(hid::get_usage_value(*parsed, 1, 0, hid::hat_switch_usage, report), 3u);
  EXPECT_EQ(hid::get_usage_value(*parsed, 1, 0, 0x31, report), 0x80u);
  report[0] = 2;  // no such report
  EXPECT_TRUE(hid::get_usages(*parsed, hid::button_page, 0, report, 16).empty());
}

TEST(HidDescriptor, BrokenDescriptorsAreRefused) {
  // Each entry has to be refused as a whole; a partial result would describe fields that do not
  // match the reports. In the fourth, 0x21 asks for a field of 33 bits, one over the limit. In the
  // fifth, 65535 fields of 32 bits would need 262140 bytes.
  const std::vector<std::vector<std::uint8_t>> broken = {
      {0x05},                                                              // cut-short item
      {0xA1, 0x01},                                                        // collection never closed
      {0xC0},                                                              // end without start
      {0x75, 0x21, 0x95, 0x01, 0x09, 0x30, 0x81, 0x02},                    // field wider than 32 bits
      {0x75, 0x20, 0x97, 0xFF, 0xFF, 0x00, 0x00, 0x09, 0x30, 0x81, 0x02},  // report longer than the limit
      {0xB4},                                                              // pop without push
      {0x85, 0x00},                                                        // report id 0
      {0xFE, 0x10, 0x00},                                                  // cut-short long item
  };
  for (const auto& bytes : broken) EXPECT_FALSE(hid::parse_descriptor(bytes)) << bytes.size();
}

// The relevant list holds byte indexes with masks, and a report that changes nothing under the
// masks need not be decoded. Sixteen buttons fill bytes 1 and 2, giving 0xFF twice, and the hat
// takes four bits of byte 3, giving 0x0F. Stick bytes 4 to 7 stay out, since they change
// constantly and cannot be bound.
TEST(HidDevices, GamePadLayoutKeepsOnlyButtonAndHatBits) {
  Bench bench;
  bench.open(fx::device(fx::game_pad, 5));
  ASSERT_EQ(bench.state.devices.size(), 1u);
  const auto& device = bench.state.devices.front();
  EXPECT_EQ(device.caps.button_count, 16);
  ASSERT_EQ(device.caps.hats.size(), 1u);
  ASSERT_EQ(device.layouts.size(), 1u);
  const auto& relevant = device.layouts.front().relevant;
  ASSERT_EQ(relevant.size(), 3u);
  EXPECT_EQ(relevant[0].index, 1);
  EXPECT_EQ(relevant[0].mask, 0xFF);
  EXPECT_EQ(relevant[1].index, 2);
  EXPECT_EQ(relevant[1].mask, 0xFF);
  EXPECT_EQ(relevant[2].index, 3);
  EXPECT_EQ(relevant[2].mask, 0x0F);
  // The hash is taken over the key derived from the path, not over the path itself, so code that
  // builds a binding text has to go through device_key as well.
  EXPECT_EQ(device.identity.hash, fnv1a(device_key(device.path)));
}

TEST(HidDevices, ArrayButtonsMakeEveryByteRelevant) {
  Bench bench;
  auto handle = bench.open(fx::device(fx::array_pad, 5));
  const auto& layout = bench.state.devices.front().layouts.front();
  ASSERT_EQ(layout.relevant.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    // Indexes start at 1 even though this device has no report ids: byte 0 of the record is still
    // the id's place and holds 0.
    EXPECT_EQ(layout.relevant[i].index, i + 1);
    EXPECT_EQ(layout.relevant[i].mask, 0xFF);
  }
  bench.capturing = true;
  // In an array the bytes hold button numbers instead of one bit per button, so 3 and 12 are read
  // as buttons 3 and 12. The two 0x80 bytes give no event.
  bench.report(handle, {0, 3, 12, 0x80, 0x80});  // a device without ids reads as report 0
  EXPECT_EQ(bench.events, (std::vector<std::pair<std::string, bool>>{{bench.binding_of(handle, button(3)), true},
                                                                     {bench.binding_of(handle, button(12)), true}}));
}

TEST(HidDevices, KeyboardsMiceAndOtherUsagesAreRejected) {
  Bench bench;
  // The third device has the game pad descriptor that opens elsewhere with usage 5. Only the usage
  // differs here, so usage 3 is what gets it refused.
  for (const auto& device : {fx::device(fx::keyboard, 6), fx::device(fx::mouse, 2), fx::device(fx::game_pad, 3)}) {
    auto handle = bench.platform.plug(device);
    auto book = bench.state.book();
    EXPECT_FALSE(open_device(book, handle));
    // A refused device must not stay open, and its entry in rejected records the refusal.
    EXPECT_FALSE(bench.platform.opened(handle));
  }
  EXPECT_EQ(bench.state.rejected.size(), 3u);
  EXPECT_TRUE(bench.state.devices.empty());
}

TEST(HidDevices, ProductNamesAreCleanedAndCut) {
  // Names are cut to 64 characters here, and a name with nothing but spaces counts as no name.
  EXPECT_EQ(clean_product_name(std::string(100, 'x')), std::string(64, 'x'));
  EXPECT_EQ(clean_product_name("     "), std::nullopt);
  // Control characters are removed without a replacement, and spaces at both ends go, while the
  // one inside the name stays.
  EXPECT_EQ(clean_product_name(" Pad\x01\x7f Pro  "), "Pad Pro");
  // The explicit length 8 keeps the zero byte and the tail in the string; the name has to end at
  // that zero.
  EXPECT_EQ(clean_product_name(std::string("Pad\0tail", 8)), "Pad");
  // Trimming has to come before cutting. Cutting first would keep 64 of the 70 spaces and lose the
  // name. Letters outside ASCII pass through unchanged.
  EXPECT_EQ(clean_product_name(std::string(70, ' ') + "Геймпад"), "Геймпад");
}

TEST(HatDirections, SectorsOfCommonHats) {
  HatCap eight{0, 7, 0, 4, 1, 1};
  // Directions go clockwise from up: 0, 1, 2, 3. Even positions give one direction and odd ones
  // the two neighbours, so 3 gives {1, 2}. Position 7 lies between left and up and is listed in
  // ascending order as {0, 3}. Value 8 is beyond the maximum 7, which is how this hat reads at
  // rest.
  std::vector<std::vector<std::uint8_t>> expected = {{0}, {0, 1}, {1}, {1, 2}, {2}, {2, 3}, {3}, {0, 3}, {}};
  for (std::uint32_t value = 0; value <= 8; ++value) EXPECT_EQ(hat_directions(eight, value), expected[value]) << value;
  // With four positions there are no diagonals: value 1 is plain right here, but up and right on
  // the hat above.
  HatCap four{0, 3, 0, 4, 1, 1};
  for (std::uint8_t value = 0; value < 4; ++value) {
    EXPECT_EQ(hat_directions(four, value), (std::vector<std::uint8_t>{value}));
  }
  // The field is four bits wide and signed because its minimum is negative, so raw 15 becomes 15 -
  // 16 = -1. Subtracting the minimum gives position 0.
  HatCap negative{-1, 6, 0, 4, 1, 1};
  EXPECT_EQ(hat_directions(negative, 15), (std::vector<std::uint8_t>{0}));  // raw 15 is -1, the first position
  // A maximum below the minimum leaves no valid range, so the value 3 gives no direction.
  HatCap reversed{7, 0, 0, 4, 1, 1};
  EXPECT_TRUE(hat_directions(reversed, 3).empty());
}

TEST(HidMatching, BoundButtonPressesAndReleases) {
  Bench bench;
  auto handle = bench.open(fx::device(fx::game_pad, 5));
  auto ptt = bench.binding_of(handle, button(2));
  bench.wanted = {ptt, ptt};  // bound twice: matched once
  bench.report(handle, {1, 0x02, 0, 0x08, 0x80, 0x80, 0x80, 0x80});
  bench.report(handle, {1, 0x02, 0, 0x08, 0x10, 0x20, 0x30, 0x40});  // sticks only: no decode
  bench.report(handle, {1, 0x00, 0, 0x08, 0x10, 0x20, 0x30, 0x40});
  EXPECT_EQ(bench.events, (std::vector<std::pair<std::string, bool>>{{ptt, true}, {ptt, false}}));
  EXPECT_TRUE(bench.state.held.empty());
}

// Bindings are compared by the device and control they name, not by their text, but each event
// returns the text as it was wanted. Presses and releases follow the order of the wanted list.
TEST(HidMatching, OnePressActivatesEveryBindingOfTheControl) {
  Bench bench;
  auto handle = bench.open(fx::device(fx::game_pad, 5));
  auto ptt = bench.binding_of(handle, button(1));
  auto mute = ptt + " ";  // another text naming the same control and device
  bench.wanted = {ptt, mute};
  bench.report(handle, {1, 0x01, 0, 0x08, 0, 0, 0, 0});
  bench.report(handle, {1, 0x00, 0, 0x08, 0, 0, 0, 0});
  EXPECT_EQ(bench.events,
            (std::vector<std::pair<std::string, bool>>{{ptt, true}, {mute, true}, {ptt, false}, {mute, false}}));
}

TEST(HidMatching, ButtonHeldAtPlugInGivesNoPress) {
  Bench bench;
  // Opens the device by hand, because Bench::open would move the input tick past the period under
  // test.
  auto handle = bench.platform.plug(fx::device(fx::game_pad, 5));
  auto book = bench.state.book();
  ASSERT_TRUE(open_device(book, handle));
  auto ptt = bench.binding_of(handle, button(1));
  bench.wanted = {ptt};
  // 100 ms after opening is too early, so the button is taken as already held and gives no press.
  // The next report, at 600 ms, is late enough, but a release needs an earlier press to match. The
  // second press then counts.
  bench.state.last_input_tick = bench.state.devices.front().open_tick + 100;
  bench.report(handle, {1, 0x01, 0, 0x08, 0, 0, 0, 0});
  bench.state.last_input_tick += 500;
  bench.report(handle, {1, 0x00, 0, 0x08, 0, 0, 0, 0});  // its release: nothing is held
  EXPECT_TRUE(bench.events.empty());
  bench.report(handle, {1, 0x01, 0, 0x08, 0, 0, 0, 0});
  EXPECT_EQ(bench.events, (std::vector<std::pair<std::string, bool>>{{ptt, true}}));
}

TEST(HidMatching, CaptureOfADiagonalGivesTwoStrings) {
  Bench bench;
  auto handle = bench.open(fx::device(fx::game_pad, 5));
  bench.capturing = true;
  bench.report(handle, {1, 0, 0, 0x01, 0, 0, 0, 0});  // hat position 1: up and right
  EXPECT_EQ(bench.events, (std::vector<std::pair<std::string, bool>>{{bench.binding_of(handle, hat(1, 0)), true},
                                                                     {bench.binding_of(handle, hat(1, 1)), true}}));
  // Capture reports presses only. Nothing is kept as held, so letting go of the hat will not
  // produce releases.
  EXPECT_TRUE(bench.state.held.empty());
}

// The pads agree in everything but their place, so the hash of the path is what tells them apart.
// A press on the first must not fire a binding made for the second.
TEST(HidMatching, TwoIdenticalPadsResolveByHash) {
  Bench bench;
  auto first = bench.open(fx::device(fx::game_pad, 5, "/devices/usb1/1-2:1.0"));
  auto second = bench.open(fx::device(fx::game_pad, 5, "/devices/usb1/1-3:1.0"));
  auto bound_to_second = bench.binding_of(second, button(1));
  bench.wanted = {bound_to_second};
  bench.report(first, {1, 0x01, 0, 0x08, 0, 0, 0, 0});
  EXPECT_TRUE(bench.events.empty());
  bench.report(second, {1, 0x01, 0, 0x08, 0, 0, 0, 0});
  EXPECT_EQ(bench.events, (std::vector<std::pair<std::string, bool>>{{bound_to_second, true}}));
}

TEST(HidMatching, SeveralReportsOfOneRecordInOrderAndBadRecordsIgnored) {
  Bench bench;
  auto handle = bench.open(fx::device(fx::game_pad, 5));
  auto ptt = bench.binding_of(handle, button(1));
  bench.wanted = {ptt};
  std::vector<std::uint8_t> record{1, 0x01, 0, 0x08, 0, 0, 0, 0, 1, 0x00, 0, 0x08, 0, 0, 0, 0};
  // The 16 bytes are split into two reports of 8 and matched one after the other; a press and
  // release within one record must not cancel out.
  match_bindings(bench.state, handle, record, 8, 2);
  EXPECT_EQ(bench.events, (std::vector<std::pair<std::string, bool>>{{ptt, true}, {ptt, false}}));
  bench.events.clear();
  // Three reports of 8 bytes need 24, and the record has 16. It is dropped whole: matching the two
  // reports that fit would have given a press and a release again.
  match_bindings(bench.state, handle, record, 8, 3);  // counts beyond the record
  match_bindings(bench.state, handle, record, 0, 1);  // no report size
  match_bindings(bench.state, handle, {}, 8, 0);
  std::vector<std::uint8_t> unknown{9, 0xFF, 0xFF, 0xFF};
  match_bindings(bench.state, handle, unknown, 4, 1);  // no layout for that id
  EXPECT_TRUE(bench.events.empty());
}

// The button is bound and pressed, but without callbacks there is nowhere to send the press, so it
// must not be recorded as held either.
TEST(HidMatching, WithoutCallbacksNothingIsHeld) {
  Bench bench;
  auto handle = bench.open(fx::device(fx::game_pad, 5));
  bench.wanted = {bench.binding_of(handle, button(1))};
  bench.state.callbacks = nullptr;
  bench.report(handle, {1, 0x01, 0, 0x08, 0, 0, 0, 0});
  EXPECT_TRUE(bench.state.held.empty());
  EXPECT_TRUE(bench.events.empty());
}

TEST(HidMatching, JoystickHatWithNegativeMinimum) {
  Bench bench;
  auto handle = bench.open(fx::device(fx::joystick(0xFF, 0x06), 4));
  bench.capturing = true;
  // The hat sits in the upper half of the byte here: 0xF0 gives raw 15, which is -1 and the first
  // position.
  bench.report(handle, {0, 0xF0});  // raw 15: -1, up
  EXPECT_EQ(bench.events, (std::vector<std::pair<std::string, bool>>{{bench.binding_of(handle, hat(1, 0)), true}}));
}

}  // namespace
}  // namespace quorin::hid_input
