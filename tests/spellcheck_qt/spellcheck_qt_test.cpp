// Spelling in the composer of the program's own Qt shell, signed in at the stand-in service: a
// misspelled Russian word picked with the pointer and right-clicked opens the page's text menu with
// the program's Hunspell suggestions, and "Добавить в словарь" makes the word correct for good.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/spellcheck/hunspell_factory.h"
#include "src/spellcheck/checking.h"
#include "src/spellcheck/word_gate.h"
#include "tests/spellcheck_qt/x_pointer.h"
#include "tests/support/signed_in_program.h"

namespace quorin {

namespace {

using namespace std::chrono_literals;
using Json = shell::Json;

constexpr const char* kMisspelled = "превет";

class ComposerSpelling : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    home = std::filesystem::temp_directory_path() / ("quorin-spell-qt-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home);
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    // A Russian desktop: the page asks for Russian first, as the browser's languages say.
    setenv("LANG", "ru_RU.UTF-8", 1);
    unsetenv("LC_ALL");
    unsetenv("LANGUAGE");

    signed_in = std::make_unique<testing::SignedInProgram>();
    auto failure = signed_in->start(".spell-test");
    ASSERT_FALSE(failure) << *failure;
    failure = signed_in->sign_in();
    ASSERT_FALSE(failure) << *failure;
    program = signed_in->program.get();
    qt = program->shell.get();
    pointer = std::make_unique<testing::XPointer>();
    ASSERT_TRUE(pointer->open()) << "no X display";
  }

  static void TearDownTestSuite() {
    pointer.reset();
    signed_in.reset();
    std::filesystem::remove_all(home);
  }

  static std::string step(const std::string& line) { return signed_in->step(line); }
  static Json probe(const std::string& expression) { return signed_in->probe(expression); }

  // The X pointer moved to a point of the page, through the X server.
  static void point_at(double x, double y) {
    const Json offset = probe("window.__pointerOffset ?? null");
    ASSERT_TRUE(offset.is_object());
    pointer->move_to(static_cast<int>(x + offset["x"].get<double>()), static_cast<int>(y + offset["y"].get<double>()));
    ASSERT_TRUE(qt->spin_until([&] { return probe("window.__pointerMoved === true") == true; }, 10s));
  }

  // A double click selects the word under the pointer; a right click on it opens the page's menu.
  static void right_click_word(const Json& point) {
    point_at(point["x"].get<double>(), point["y"].get<double>());
    pointer->click(1);
    pointer->click(1);
    ASSERT_TRUE(qt->spin_until([] { return probe(selected_text) != ""; }, 10s)) << "the double click selected nothing";
    pointer->click(3);
  }

  // Where page points are on the X screen: a first pointer move onto the window tells.
  static void learn_pointer_offset() {
    ASSERT_TRUE(
        qt->app().eval("main",
                       "addEventListener('mousemove', (e) => { window.__pointerOffset = {x: e.screenX - e.clientX,"
                       " y: e.screenY - e.clientY}; window.__pointerMoved = true; }, true)"));
    const Json window = probe("({x: window.screenX, y: window.screenY, w: innerWidth, h: innerHeight})");
    ASSERT_TRUE(window.is_object());
    for (int nudge = 0; nudge < 20 && probe("window.__pointerOffset ?? null").is_null(); ++nudge) {
      pointer->move_to(window["x"].get<int>() + window["w"].get<int>() / 2 + nudge,
                       window["y"].get<int>() + window["h"].get<int>() / 2);
      qt->spin_until([] { return false; }, 200ms);
    }
    ASSERT_TRUE(probe("window.__pointerOffset ?? null").is_object()) << "the page never saw the pointer";
  }

  // The middle of the misspelled word in the composer, as the page lays it out.
  static Json misspelled_word_point() {
    return probe(
        "(() => { const f = document.querySelector('.composer textarea'); const s = getComputedStyle(f);"
        " const c = document.createElement('canvas').getContext('2d'); c.font = s.font;"
        " const r = f.getBoundingClientRect(); const before = c.measureText('Привет ').width;"
        " const word = c.measureText('" +
        std::string(kMisspelled) +
        "').width; return {x: r.left + parseFloat(s.paddingLeft) + parseFloat(s.borderLeftWidth) + before + word / 2,"
        " y: r.top + parseFloat(s.paddingTop) + parseFloat(s.borderTopWidth) + parseFloat(s.lineHeight || 16) / 2}; "
        "})()");
  }

  // The Russian personal list, wherever the program's data folder is.
  static std::string personal_words() {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home)) {
      if (entry.path().filename() != "ru-RU.txt" || entry.path().parent_path().filename() != "personal-words") continue;
      std::ifstream file(entry.path());
      std::stringstream text;
      text << file.rdbuf();
      return text.str();
    }
    return {};
  }

  static inline const std::string selected_text =
      "(() => { const f = document.querySelector('.composer textarea'); return f.value.slice(f.selectionStart, "
      "f.selectionEnd); })()";

  static Json menu_labels() {
    return probe(
        "[...document.querySelectorAll('.ctx-menu .ctx-item .ctx-label')].map(e => e.firstChild?.textContent ?? "
        "e.textContent)");
  }

  static inline std::filesystem::path home;
  static inline std::unique_ptr<testing::SignedInProgram> signed_in;
  static inline testing::QtProgram* program = nullptr;
  static inline shell::qt::QtShell* qt = nullptr;
  static inline std::unique_ptr<testing::XPointer> pointer;
};

TEST_F(ComposerSpelling, ARightClickOffersHunspellsSuggestionsAndAddingMakesTheWordCorrect) {
  const auto direct = step("direct");
  ASSERT_FALSE(direct.empty());
  ASSERT_TRUE(qt->app().show_window("main"));
  ASSERT_TRUE(qt->app().focus_window("main"));
  ASSERT_EQ(probe("(history.pushState({}, '', '/channels/@me/" + direct +
                  "'), dispatchEvent(new PopStateEvent('popstate')), true)"),
            true);
  ASSERT_TRUE(qt->spin_until([] { return probe("!!document.querySelector('.composer textarea')") == true; }, 60s))
      << "the conversation's composer never came";
  ASSERT_EQ(probe("navigator.languages[0].slice(0, 2)"), "ru");
  ASSERT_EQ(probe("(() => { const f = document.querySelector('.composer textarea'); f.focus();"
                  " return document.execCommand('insertText', false, 'Привет " +
                  std::string(kMisspelled) + "'); })()"),
            true);
  learn_pointer_offset();

  // What the program's checker says of the word, worked out here on the same dictionaries.
  auto checkers = spellcheck::create_state(
      spellcheck::checkers::hunspell_factory({.folders = {spellcheck::checkers::system_dictionaries},
                                              .personal_folder = {},
                                              .keeps_word = spellcheck::validate_word}));
  const auto expected = spellcheck::check_word(checkers, kMisspelled, {"ru-RU"});
  ASSERT_TRUE(expected.misspelled);
  ASSERT_FALSE(expected.suggestions.empty());

  const Json point = misspelled_word_point();
  ASSERT_TRUE(point.is_object());
  // The page asks its checker once when its menu loads; the dictionaries load on that first
  // request, which under the sanitizers outlasts the two-second wait of a request behind it.
  ASSERT_TRUE(qt->spin_until(
      [] {
        return probe(
                   "window.__QUORIN_INTERNALS__.invoke('spellcheck_word', {word: 'проверка', langs: "
                   "[...navigator.languages]}).then(r => r.available)") == true;
      },
      60s));
  right_click_word(point);
  ASSERT_EQ(probe(selected_text), kMisspelled);
  Json labels;
  ASSERT_TRUE(qt->spin_until(
      [&] {
        labels = menu_labels();
        return labels.is_array() && labels.size() > 1 && labels[0] != "Отменить";
      },
      30s))
      << "no spelling rows in the menu: " << labels.dump();
  std::vector<std::string> offered;
  for (const auto& label : labels) {
    if (label == "Добавить в словарь") break;
    offered.push_back(label.get<std::string>());
  }
  EXPECT_EQ(offered, expected.suggestions);
  ASSERT_NE(std::find(labels.begin(), labels.end(), "Добавить в словарь"), labels.end());

  ASSERT_EQ(probe("(() => { const row = [...document.querySelectorAll('.ctx-menu .ctx-item')].find(e =>"
                  " e.textContent.includes('Добавить в словарь')); row.click(); return true; })()"),
            true);
  const std::string ask = "window.__QUORIN_INTERNALS__.invoke('spellcheck_word', {word: '" + std::string(kMisspelled) +
                          "', langs: ['ru-RU']})";
  ASSERT_TRUE(qt->spin_until([&] { return probe(ask + ".then(r => r.misspelled)") == false; }, 30s))
      << "the added word is still misspelled";
  EXPECT_NE(personal_words().find(kMisspelled), std::string::npos) << "the word was not kept for the next start";

  // A right click on it now offers no spelling rows.
  ASSERT_TRUE(qt->spin_until([] { return probe("!document.querySelector('.ctx-menu')") == true; }, 10s));
  right_click_word(point);
  ASSERT_TRUE(qt->spin_until([] { return probe("!!document.querySelector('.ctx-menu')") == true; }, 30s));
  labels = menu_labels();
  EXPECT_EQ(std::find(labels.begin(), labels.end(), "Добавить в словарь"), labels.end()) << labels.dump();
}

}  // namespace
}  // namespace quorin
