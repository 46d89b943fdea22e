// The built web client's overlay page in the Qt shell's overlay window over a simulated game: the
// main page's snapshot reaches it as the host's state, the page draws it and its answer "true"
// lets the window show; a newer snapshot redraws it. The host's clock is virtual.
#include <gtest/gtest.h>

#include <string>

#include "src/lib/assets/resolver.h"
#include "src/lib/assets/store.h"
#include "tests/overlay_qt/overlay_shell.h"

namespace quorin::overlay_host {

FileLookup testing::overlay_files() {
  return [](std::string_view key) -> std::optional<StoredFile> {
    auto body = assets::get(assets::embedded(), key);
    if (!body) return std::nullopt;
    return StoredFile{std::move(*body), std::string(assets::content_type(key))};
  };
}

namespace {

using namespace testing;
using shell::Json;

constexpr std::int64_t kGame = 0x500;

Json drawn() {
  auto text = value_in(kOverlay,
                       "JSON.stringify({ready: window.__quorinOverlayReady === true,"
                       " page: document.getElementById('root').dataset.page || null,"
                       " rows: [...document.querySelectorAll('.ovp-row')].map(r => r.textContent),"
                       " cards: [...document.querySelectorAll('.ovp-card')].map(c => c.textContent),"
                       " corner: document.querySelector('.ovp-voice')?.dataset.at || null,"
                       " background: getComputedStyle(document.body).backgroundColor})");
  if (!text) return nullptr;
  return Json::parse(Json::parse(*text).get<std::string>());
}

TEST(OverlayPageQt, TheMainPagesSnapshotIsDrawnByTheBuiltOverlayPageWhichConfirmsIt) {
  auto& d = *desk();
  d.add_monitor_area({1, {0, 0, 1280, 800}});
  d.add_process(500, "Game.EXE", 42);
  d.add_window({{kGame, true, false, "game", "Игра", 500}, desktop::Rect{0, 0, 1280, 800}, 1, 96, {}});
  d.set_foreground(kGame);
  ASSERT_TRUE(main_page_ready());

  push_from_main(snapshot(1));
  // The window shows only after the page answered the host's state with "true".
  ASSERT_TRUE(spin([] { return app().window_visible(kOverlay).value_or(false); }));
  ASSERT_EQ(app().page_url(kOverlay).value_or(""), "quorin-overlay://localhost/index.html?overlay=1");
  Json page;
  ASSERT_TRUE(spin([&] { return (page = drawn()).is_object() && page["rows"].size() == 1; })) << page;
  EXPECT_EQ(page["ready"], true);
  EXPECT_EQ(page["page"], "overlay");
  EXPECT_EQ(page["rows"][0], "ААня") << "the list row: initial and name";
  EXPECT_EQ(page["corner"], "tl");
  EXPECT_EQ(page["background"], "rgba(0, 0, 0, 0)") << "the game shows through";

  // A newer snapshot with a card and another corner is drawn in place of the first.
  Json next = snapshot(2);
  next["settings"]["display"]["voiceCorner"] = "rm";
  next["deck"] = Json::array({card("m1", "dm", 5000)});
  push_from_main(next);
  ASSERT_TRUE(spin([&] { return (page = drawn()).is_object() && page["cards"].size() == 1; })) << page;
  EXPECT_EQ(page["cards"][0], "Боряпривет");
  EXPECT_EQ(page["corner"], "rm");

  // Past the host's 2 s wait for an answer the window stays: every state was confirmed.
  virtual_ms += 3'000;
  push_from_main(snapshot(3));
  ASSERT_TRUE(spin([&] { return (page = drawn()).is_object() && page["cards"].empty(); })) << page;
  EXPECT_TRUE(app().window_visible(kOverlay).value_or(false));
}

}  // namespace
}  // namespace quorin::overlay_host
