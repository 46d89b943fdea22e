#include "src/games/window_icon.h"

#include <gtest/gtest.h>

#include "platform/desktop/net_wm_icon.h"
#include "platform/desktop/simulation.h"
#include "src/games/data_url.h"
#include "base/png.h"

namespace quorin::games {
namespace {

using desktop::Icon;
using namespace std::chrono_literals;

// A square icon whose pixels differ, opaque, BGRA as the system delivers it.
Icon drawn(std::uint32_t side) {
  Icon icon{side, side, {}};
  for (std::uint32_t i = 0; i < side * side; ++i) {
    icon.bgra.insert(icon.bgra.end(), {static_cast<std::uint8_t>(i), 0x20, 0xC0, 0xFF});
  }
  return icon;
}

Icon flat(std::uint32_t side, std::array<std::uint8_t, 4> bgra) {
  Icon icon{side, side, {}};
  for (std::uint32_t i = 0; i < side * side; ++i) icon.bgra.insert(icon.bgra.end(), bgra.begin(), bgra.end());
  return icon;
}

Icon all_transparent(std::uint32_t side) {
  Icon icon = drawn(side);
  for (std::size_t at = 3; at < icon.bgra.size(); at += 4) icon.bgra[at] = 0;
  return icon;
}

std::optional<png::Image> icon_of(desktop::Simulation& desk, std::int64_t window) {
  auto bytes = window_icon_png(desk, window);
  if (!bytes) return std::nullopt;
  auto image = png::decode(*bytes);
  EXPECT_TRUE(image) << "the icon is a PNG";
  return image ? std::optional(*image) : std::nullopt;
}

TEST(WindowIcon, TakesTheWindowsIconWhenItShowsSomething) {
  struct Case {
    const char* what;
    std::optional<Icon> icon;
    std::optional<std::uint32_t> side;  // none: no icon
  };
  const Case cases[] = {
      {"drawn 32", drawn(32), 32},
      {"256 pixels is the bound", drawn(256), 256},
      {"257 pixels gives none", drawn(257), std::nullopt},
      {"all transparent", all_transparent(16), std::nullopt},
      {"one flat colour", flat(16, {1, 2, 3, 255}), std::nullopt},
      {"mask only", Icon{32, 32, {}}, std::nullopt},
      {"zero-sized", Icon{0, 0, {}}, std::nullopt},
      {"no icon at all", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    desktop::Simulation desk;
    desk.set_icons(7, {.big = c.icon});
    auto image = icon_of(desk, 7);
    ASSERT_EQ(image.has_value(), c.side.has_value()) << c.what;
    if (!image) continue;
    EXPECT_EQ(image->width, *c.side) << c.what;
    EXPECT_EQ(image->height, *c.side) << c.what;
  }
}

TEST(WindowIcon, TurnsTheSystemsBlueGreenRedAlphaIntoRgbaWithItsOwnAlpha) {
  desktop::Simulation desk;
  Icon icon = drawn(2);
  icon.bgra[3] = 0x40;  // straight alpha stays as it is
  desk.set_icons(7, {.big = icon});
  auto image = icon_of(desk, 7);
  ASSERT_TRUE(image);
  EXPECT_EQ((std::vector<std::uint8_t>(image->rgba.begin(), image->rgba.begin() + 8)),
            (std::vector<std::uint8_t>{0xC0, 0x20, 0, 0x40, 0xC0, 0x20, 1, 0xFF}));
}

TEST(WindowIcon, AsksForTheBigIconThenTheSmallOneThenTheClass) {
  desktop::Simulation desk;
  desk.set_icons(1, {.big = drawn(48), .small = drawn(16)});
  desk.set_icons(2, {.small = drawn(16), .of_class = drawn(32)});
  desk.set_icons(3, {.of_class = drawn(32)});
  EXPECT_EQ(icon_of(desk, 1)->width, 48u);
  EXPECT_EQ(icon_of(desk, 2)->width, 16u);
  EXPECT_EQ(icon_of(desk, 3)->width, 32u);
  const auto asked = desk.icon_requests();
  using desktop::IconSize;
  const std::vector<std::pair<std::int64_t, IconSize>> want = {
      {1, IconSize::big}, {2, IconSize::big}, {2, IconSize::small}, {3, IconSize::big}, {3, IconSize::small}};
  EXPECT_EQ(asked, want) << "the small icon is never asked of a window that gave its big one";
}

TEST(WindowIcon, AHungWindowCostsTwoShortWaitsAndGetsItsClassIcon) {
  desktop::Simulation desk;
  desk.set_icons(5, {.big = drawn(48), .of_class = drawn(32)});
  desk.hang(5);
  auto image = icon_of(desk, 5);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 32u);
  EXPECT_EQ(desk.hung_wait(), 400ms);
}

TEST(PngDataUrl, PadsTheLastGroup) {
  const std::string prefix = "data:image/png;base64,";
  struct Case {
    std::vector<std::uint8_t> bytes;
    std::string text;
  };
  const Case cases[] = {
      {{}, ""},
      {{'a', 'b', 'c'}, "YWJj"},
      {{'a', 'b', 'c', 'd'}, "YWJjZA=="},
      {{'a', 'b', 'c', 'd', 'e'}, "YWJjZGU="},
      {{0xFB, 0xFF, 0xBF}, "+/+/"},
  };
  for (const auto& c : cases) EXPECT_EQ(png_data_url(c.bytes), prefix + c.text);
}

// _NET_WM_ICON as another program may write it.
std::vector<unsigned long> entry(unsigned long width, unsigned long height, std::size_t pixels) {
  std::vector<unsigned long> items{width, height};
  for (std::size_t i = 0; i < pixels; ++i) items.push_back(0xFF000000u | i);
  return items;
}

std::vector<unsigned long> joined(std::initializer_list<std::vector<unsigned long>> parts) {
  std::vector<unsigned long> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(NetWmIcon, ReadsOnlyWhatTheLengthsCover) {
  struct Case {
    const char* what;
    std::vector<unsigned long> items;
    std::optional<std::uint32_t> width;
  };
  const Case cases[] = {
      {"largest of at most 256", joined({entry(16, 16, 256), entry(256, 256, 65536), entry(48, 48, 2304)}), 256},
      {"257 is passed over", joined({entry(32, 32, 1024), entry(257, 1, 257)}), 32},
      {"only 257", entry(257, 257, 257 * 257), std::nullopt},
      {"zero-sized entry skipped", joined({entry(0, 0, 0), entry(8, 8, 64)}), 8},
      {"zero by some", joined({entry(0, 5, 0), entry(4, 4, 16)}), 4},
      {"short: fewer pixels than it says", entry(16, 16, 255), std::nullopt},
      {"short after a good one", joined({entry(8, 8, 64), entry(64, 64, 10)}), 8},
      {"huge sizes", joined({entry(0xFFFFFFFFu, 0xFFFFFFFFu, 3)}), std::nullopt},
      {"only a width", {16}, std::nullopt},
      {"empty", {}, std::nullopt},
  };
  for (const auto& c : cases) {
    auto icon = desktop::read_net_wm_icon(c.items);
    ASSERT_EQ(icon.has_value(), c.width.has_value()) << c.what;
    if (!icon) continue;
    EXPECT_EQ(icon->width, *c.width) << c.what;
    EXPECT_EQ(icon->bgra.size(), static_cast<std::size_t>(icon->width) * icon->height * 4) << c.what;
  }
}

TEST(NetWmIcon, GivesArgbAsBlueGreenRedAlphaAndTheSmallestOnRequest) {
  const auto items = joined({entry(2, 1, 0), {0x80112233u, 0xFF445566u}, entry(1, 1, 0), {0x01020304u}});
  auto big = desktop::read_net_wm_icon(items);
  ASSERT_TRUE(big);
  EXPECT_EQ(big->bgra, (std::vector<std::uint8_t>{0x33, 0x22, 0x11, 0x80, 0x66, 0x55, 0x44, 0xFF}));
  auto small = desktop::read_net_wm_icon(items, desktop::IconPick::smallest);
  ASSERT_TRUE(small);
  EXPECT_EQ(small->bgra, (std::vector<std::uint8_t>{4, 3, 2, 1}));
}

}  // namespace
}  // namespace quorin::games
