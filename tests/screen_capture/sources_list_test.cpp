// The picker's source list on the simulated desktop, for what X cannot show.
#include "src/screen_capture/sources_list.h"

#include <gtest/gtest.h>

#include "platform/desktop/simulation.h"

namespace quorin::screen_capture {
namespace {

// Passed to the listing as the program's own process id. It must differ from the default pid of
// `window` below, or those windows would be filtered out.
constexpr std::uint32_t kOwnPid = 100;

// With a non-empty title this window passes every filter, so a test only has to set what it wants
// to differ.
desktop::TopWindow window(std::int64_t handle, std::string title, std::uint32_t pid = 200) {
  return {.handle = handle, .visible = true, .title = std::move(title), .width = 400, .height = 300, .pid = pid};
}

// Four opaque pixels of four bytes each, which differ only in blue (0 to 3).
desktop::Icon drawn_icon() {
  desktop::Icon icon{2, 2, {}};
  for (std::uint8_t i = 0; i < 4; ++i) icon.bgra.insert(icon.bgra.end(), {i, 0x10, 0x20, 0xFF});
  return icon;
}

std::vector<std::string> names(const std::vector<records::ScreenSource>& sources) {
  std::vector<std::string> out;
  for (const auto& s : sources) out.push_back(s.имя);
  return out;
}

TEST(SourcesList, OneMonitorAloneIsThePrimaryScreen) {
  desktop::Simulation desk;
  // Handles are signed, and the minus sign has to survive into the id, giving "screen:-5".
  desk.add_monitor({.handle = -5, .width = 1920, .height = 1080, .primary = true});
  auto sources = list_sources(desk, kOwnPid);
  ASSERT_TRUE(sources) << sources.error();
  ASSERT_EQ(sources->size(), 1u);
  const auto& screen = sources->front();
  EXPECT_EQ(screen.id, "screen:-5");
  EXPECT_EQ(screen.имя, "Экран 1 (основной)");
  EXPECT_EQ(screen.вид, records::SourceKind::screen);
  EXPECT_EQ(screen.ширина, 1920);
  EXPECT_EQ(screen.высота, 1080);
  EXPECT_TRUE(screen.основной);
  // Process id, process name and icon belong to windows; for a screen all three stay empty.
  EXPECT_FALSE(screen.pid || screen.процесс || screen.значок);
}

TEST(SourcesList, OffersOnlyTheWindowsAUserWouldShare) {
  struct Case {
    const char* what;
    desktop::TopWindow window;
    bool offered;
  };
  // Starts from a window that is offered and applies one change, so a refusal can be traced to
  // that change alone.
  auto with = [](auto change) {
    auto w = window(1, "Окно");
    change(w);
    return w;
  };
  // 96 is the smallest side accepted, and it holds for width and height separately: 95×400 and
  // 400×95 are both left out although the other side is large enough.
  const Case cases[] = {
      {"titled 96×96", with([](auto& w) { w.width = w.height = 96; }), true},
      {"hidden", with([](auto& w) { w.visible = false; }), false},
      {"minimised", with([](auto& w) { w.iconic = true; }), false},
      {"on another desktop", with([](auto& w) { w.cloaked = true; }), false},
      {"a child", with([](auto& w) { w.child = true; }), false},
      {"a tool window", with([](auto& w) { w.tool = true; }), false},
      {"untitled", with([](auto& w) { w.title.clear(); }), false},
      {"95×400", with([](auto& w) { w.width = 95, w.height = 400; }), false},
      {"400×95", with([](auto& w) { w.width = 400, w.height = 95; }), false},
      {"the program's own", with([](auto& w) { w.pid = kOwnPid; }), false},
  };
  for (const auto& c : cases) EXPECT_EQ(offered(c.window, kOwnPid), c.offered) << c.what;
}

TEST(SourcesList, NamesMonitorsByPositionThenListsWindowsFrontToBackWithProcessAndIcon) {
  desktop::Simulation desk;
  desk.add_monitor({.handle = 11, .width = 1280, .height = 1024});
  // The primary monitor is added second on purpose. Numbers follow the order of enumeration, so it
  // becomes screen 2 and only the suffix marks it as primary.
  desk.add_monitor({.handle = 12, .width = 1920, .height = 1080, .primary = true});
  desk.add_window(window(301, "Редактор", 200));
  desk.add_window(window(302, "Свой", kOwnPid));
  // A lone 0xFF byte is never valid UTF-8. The list replaces it with U+FFFD, the bytes EF BF BD
  // expected below, and keeps the rest of the title.
  desk.add_window(window(303, std::string("Плеер \xFF"), 201));
  desk.set_icons(301, {.big = drawn_icon()});
  // Only process 200 is known, so the window of process 201 shows what happens when the name is
  // missing: the pid stays, the name is empty and the window is still listed.
  desk.add_process(200, "editor");
  auto sources = list_sources(desk, kOwnPid);
  ASSERT_TRUE(sources) << sources.error();
  EXPECT_EQ(names(*sources),
            (std::vector<std::string>{"Экран 1", "Экран 2 (основной)", "Редактор", "Плеер \xEF\xBF\xBD"}));
  // Index 2 is the first window behind the two screens. Window 302 has the program's own pid and
  // is dropped, so 303 follows directly at index 3.
  const auto& editor = (*sources)[2];
  EXPECT_EQ(editor.id, "window:301");
  EXPECT_EQ(editor.вид, records::SourceKind::window);
  EXPECT_EQ(editor.pid, 200u);
  EXPECT_EQ(editor.процесс, "editor");
  ASSERT_TRUE(editor.значок);
  EXPECT_TRUE(editor.значок->starts_with("data:image/png;base64,iVBORw0KGgo")) << *editor.значок;
  EXPECT_FALSE(editor.основной);
  const auto& player = (*sources)[3];
  EXPECT_EQ(player.pid, 201u);
  EXPECT_FALSE(player.процесс) << "a process the snapshot does not hold has no name";
  EXPECT_FALSE(player.значок);
}

TEST(SourcesList, AWalkThatBreaksOffKeepsTheWindowsBeforeTheBreak) {
  desktop::Simulation desk;
  desk.add_monitor({.handle = 1, .width = 800, .height = 600, .primary = true});
  for (int i = 1; i <= 4; ++i) desk.add_window(window(i, "Окно " + std::to_string(i)));
  // The walk ends after two of the four windows. That counts as success with a shorter list,
  // unlike a failure to enumerate monitors, which refuses the whole call.
  desk.break_walk_after(2);
  auto sources = list_sources(desk, kOwnPid);
  ASSERT_TRUE(sources);
  EXPECT_EQ(names(*sources), (std::vector<std::string>{"Экран 1 (основной)", "Окно 1", "Окно 2"}));
}

TEST(SourcesList, AMachineWithoutMonitorsOrAFailingEnumerationIsRefused) {
  desktop::Simulation none;
  // A shareable window is present, so the refusal comes from the missing monitor alone: windows
  // without a screen are not returned as a partial list.
  none.add_window(window(1, "Окно"));
  EXPECT_EQ(list_sources(none, kOwnPid).error(), "перебор экранов вернул пусто — экран у машины есть всегда");
  desktop::Simulation failing;
  // A failed enumeration has its own text, apart from one that succeeds and finds nothing, so the
  // two causes can be told apart.
  failing.fail_monitors();
  EXPECT_EQ(list_sources(failing, kOwnPid).error(), "перебор экранов не удался");
}

}  // namespace
}  // namespace quorin::screen_capture
