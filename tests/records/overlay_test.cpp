#include "records/overlay.h"

#include <gtest/gtest.h>

#include "tests/records/repeat.h"

namespace quorin::records {
namespace {

using testing_text::repeat;

Json display() {
  return Json::parse(R"({"onlySpeaking":false,"opacity":0.78,"voiceCorner":"br","toastCorner":"tl","theme":"onyx"})");
}

Json member() {
  return Json::parse(R"({"userId":"u1","name":"Аня","speaking":true,"muted":false,"deafened":false,"self":true})");
}

Json card() {
  return Json::parse(
      R"({"id":"c1","kind":"dm","author":"Аня","authorId":"u1","place":"ЛС","text":"привет","remainingMs":5000})");
}

Json push() {
  Json p;
  p["session"] = Json::array({1712.5, 42});
  p["seq"] = 1;
  p["enabled"] = true;
  p["settings"] = Json{{"owner", "u1"},
                       {"watch", Json::array({"Game.exe", "game.exe", "Game.exe"})},
                       {"display", display()},
                       {"maxRows", 8}};
  p["voice"] = Json{
      {"channelId", "ch"}, {"channel", "Общий"}, {"link", "ok"}, {"members", Json::array({member()})}, {"hidden", 0}};
  p["deck"] = Json::array({card()});
  p["count"] = 2;
  return p;
}

Json edited(const std::string& pointer, Json value) {
  auto p = push();
  p[Json::json_pointer(pointer)] = std::move(value);
  return p;
}

Json without(const std::string& pointer, const std::string& key) {
  auto p = push();
  p[Json::json_pointer(pointer)].erase(key);
  return p;
}

std::string push_outcome(const Json& value) {
  auto r = Push::read(value);
  return r ? std::string("ok") : r.error();
}

TEST(OverlayRead, SnapshotFormsAndValues) {
  auto p = Push::read(push());
  ASSERT_TRUE(p) << p.error();
  EXPECT_EQ(p->session, (OverlaySession{1712.5, 42}));
  EXPECT_EQ(p->settings.watch, (std::set<std::string>{"Game.exe", "game.exe"}));
  EXPECT_EQ(p->settings.display.opacity, 0.78F);
  EXPECT_EQ(p->settings.display.voiceCorner, Anchor::br);
  ASSERT_TRUE(p->voice);
  EXPECT_EQ(p->voice->selfState, std::nullopt);
  EXPECT_EQ(p->voice->members.at(0).avatar, std::nullopt);
  EXPECT_EQ(p->deck.at(0).remainingMs, 5000U);
  EXPECT_EQ(p->deck.at(0).card.kind, CardKind::dm);

  // Array forms, mixed with objects, give the same record.
  auto as_arrays = push();
  as_arrays["settings"]["display"] = Json::parse(R"([false,0.78,"br","tl","onyx"])");
  as_arrays["voice"]["members"] = Json::parse(R"([["u1","Аня",true,false,false,true,null]])");
  as_arrays["voice"] = Json::array({"ch", "Общий", "ok", as_arrays["voice"]["members"], 0, nullptr});
  auto same = Push::read(as_arrays);
  ASSERT_TRUE(same) << same.error();
  EXPECT_EQ(*same, *p);
  const auto& a = push();
  auto positional = Push::read(Json::array({a["session"], 1, true, a["settings"], nullptr, a["deck"], 2}));
  ASSERT_TRUE(positional) << positional.error();
  EXPECT_EQ(positional->voice, std::nullopt);

  const std::pair<Json, const char*> accepted[] = {
      {without("", "voice"), "ok"},
      {edited("/voice", nullptr), "ok"},
      {without("/settings", "owner"), "ok"},
      {edited("/session", Json::array({0.25, 7})), "ok"},
      {edited("/count", 99), "ok"},
      {edited("/count", 255), "ok"},
      {edited("/settings/display/opacity", 1), "ok"},
      {edited("/settings/display/theme", "system"), "ok"},
      {edited("/settings/display/voiceCorner", Json{{"br", nullptr}}), "ok"},
      {edited("/deck/0/deadline", 123), "ok"},
      {edited("/extra", Json::array({Json::object()})), "ok"},
      {edited("/seq", 18446744073709551615ULL), "ok"},
  };
  for (const auto& [value, message] : accepted) EXPECT_EQ(push_outcome(value), message) << value.dump();
  EXPECT_EQ(Push::read(edited("/settings/display/opacity", 1))->settings.display.opacity, 1.0F);
}

TEST(OverlayRead, RefusalsNameTheFirstFailure) {
  const std::string anchors = "one of `tl`, `tc`, `tr`, `lm`, `cm`, `rm`, `bl`, `bc`, `br`";
  const std::pair<Json, std::string> cases[] = {
      {without("", "count"), "missing field `count`"},
      {without("/voice", "hidden"), "missing field `hidden`"},
      {without("/voice/members/0", "self"), "missing field `self`"},
      {without("/settings/display", "opacity"), "missing field `opacity`"},
      {without("/deck/0", "remainingMs"), "missing field `remainingMs`"},
      {without("/deck/0", "text"), "missing field `text`"},
      {edited("/settings/display", nullptr), "invalid type: null, expected struct Display"},
      {edited("/session", Json::array({1.5})), "invalid length 1, expected a tuple of size 2"},
      {edited("/session", Json::array()), "invalid length 0, expected a tuple of size 2"},
      {edited("/session", Json::array({1, 2, 3})), "invalid length 3, expected fewer elements in array"},
      {edited("/session", Json::object()), "invalid type: map, expected a tuple of size 2"},
      {edited("/session", Json::array({1, -1})), "invalid value: integer `-1`, expected u32"},
      {edited("/session", Json::array({"x", 1})), "invalid type: string \"x\", expected f64"},
      {edited("/count", 256), "invalid value: integer `256`, expected u8"},
      {edited("/count", -1), "invalid value: integer `-1`, expected u8"},
      {edited("/count", 1.0), "invalid type: floating point `1.0`, expected u8"},
      {edited("/voice/hidden", -1), "invalid value: integer `-1`, expected usize"},
      {edited("/settings/display/opacity", "1"), "invalid type: string \"1\", expected f32"},
      {edited("/settings/display/voiceCorner", "BR"), "unknown variant `BR`, expected " + anchors},
      {edited("/settings/display/voiceCorner", Json{{"br", 1}}), "invalid type: integer `1`, expected unit"},
      {edited("/voice/link", Json::object()), "invalid value: map, expected map with a single key"},
      {edited("/voice/selfState", "talking"), "unknown variant `talking`, expected `muted` or `deafened`"},
      {edited("/settings/watch", Json::array({"a", 1})), "invalid type: integer `1`, expected a string"},
      {edited("/deck", Json::object()), "invalid type: map, expected a sequence"},
      {edited("/deck/0", Json::array({"c1"})), "invalid type: sequence, expected struct IncomingCard"},
      {[] {
         // `remainingMs` is read before the card's own keys, although "author" sorts first.
         auto p = edited("/deck/0/remainingMs", "x");
         p["deck"][0]["author"] = 5;
         return p;
       }(),
       "invalid type: string \"x\", expected u64"},
      {edited("/settings/display", Json::parse(R"([true,0.78,"br","tl"])")),
       "invalid length 4, expected struct Display with 5 elements"},
      {edited("/settings/display", Json::parse(R"([true,0.78,"br","tl","onyx",1])")),
       "invalid length 6, expected fewer elements in array"},
      {edited("/voice/members/0", Json::parse(R"(["u1","Аня",true,false,false,true])")),
       "invalid length 6, expected struct Member with 7 elements"},
      {edited("/voice", Json::parse(R"(["ch","Общий","ok",[],0])")),
       "invalid length 5, expected struct Voice with 6 elements"},
      {Json::array({push()["session"], 1, true, push()["settings"], nullptr, Json::array()}),
       "invalid length 6, expected struct Push with 7 elements"},
      {Json(5), "invalid type: integer `5`, expected struct Push"},
  };
  for (const auto& [value, message] : cases) EXPECT_EQ(push_outcome(value), message) << value.dump();
}

TEST(OverlayWrite, OutgoingFormsLeaveOutWhatThePageNeverSees) {
  auto p = Push::read(push()).value();
  std::string out;
  JsonWriter w(out);
  w.begin_object().key("settings");
  p.settings.display.write(w);
  w.key("voice");
  p.voice->write(w);
  w.end_object();
  EXPECT_EQ(out,
            R"({"settings":{"onlySpeaking":false,"opacity":0.78,"voiceCorner":"br","toastCorner":"tl","theme":"onyx"},)"
            R"("voice":{"channel":"Общий","link":"ok","members":[{"userId":"u1","name":"Аня","speaking":true,)"
            R"("muted":false,"deafened":false,"self":true}],"hidden":0,"selfState":null}})");

  Deck deck{{p.deck.at(0).card}, 3};
  deck.cards.push_back(deck.cards.front());
  deck.cards.back().avatar = "https://cdn/a.png";
  deck.cards.back().kind = CardKind::call;
  std::string deck_text;
  JsonWriter dw(deck_text);
  deck.write(dw);
  EXPECT_EQ(deck_text,
            R"({"cards":[{"id":"c1","kind":"dm","author":"Аня","authorId":"u1","place":"ЛС","text":"привет"},)"
            R"({"id":"c1","kind":"call","author":"Аня","authorId":"u1","place":"ЛС","text":"привет",)"
            R"("avatar":"https://cdn/a.png"}],"count":3})");

  Voice lost{"ch", "Общий", Link::lost, {}, 4, SelfState::deafened};
  std::string voice_text;
  JsonWriter vw(voice_text);
  lost.write(vw);
  EXPECT_EQ(voice_text, R"({"channel":"Общий","link":"lost","members":[],"hidden":4,"selfState":"deafened"})");
}

TEST(OverlayCards, CardLimitsInBytes) {
  const auto card_with = [](auto edit) {
    IncomingCard c{1000, {"c1", CardKind::mention, "a", "u1", "p", "t", std::nullopt}};
    edit(c.card);
    return std::vector<IncomingCard>{c};
  };
  const std::pair<std::vector<IncomingCard>, bool> cases[] = {
      {{}, true},
      {card_with([](Card&) {}), true},
      {card_with([](Card& c) { c.avatar = "https://"; }), true},
      {card_with([](Card& c) { c.avatar = "https://" + std::string(2040, 'a'); }), true},
      {card_with([](Card& c) { c.avatar = "https://" + std::string(2041, 'a'); }), false},
      {card_with([](Card& c) { c.avatar = "http://cdn/a.png"; }), false},
      {card_with([](Card& c) { c.avatar = "HTTPS://cdn/a.png"; }), false},
      {card_with([](Card& c) { c.avatar = "https:/"; }), false},
      {card_with([](Card& c) { c.text = repeat("я", 560); }), true},
      {card_with([](Card& c) { c.text = "a" + repeat("я", 560); }), false},
      {card_with([](Card& c) { c.text = repeat("я", 400); }), true},
      {card_with([](Card& c) { c.id = repeat("я", 128); }), true},
      {card_with([](Card& c) { c.id = "a" + repeat("я", 128); }), false},
      {card_with([](Card& c) { c.authorId = "a" + repeat("я", 64); }), false},
      {card_with([](Card& c) { c.author = "a" + repeat("я", 192); }), false},
      {card_with([](Card& c) { c.place = repeat("я", 192); }), true},
      {card_with([](Card& c) { c.place = "a" + repeat("я", 192); }), false},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(overlay_host::validate_deck_cards(cases[i].first), cases[i].second) << "case " << i;
}

TEST(OverlayDeadlines, EarliestOfBaseAndPresentCandidates) {
  using overlay_host::Instant;
  const Instant base{std::chrono::seconds(10)};
  const Instant soon{std::chrono::milliseconds(9500)};
  const Instant later{std::chrono::seconds(11)};
  EXPECT_EQ(overlay_host::earliest_deadline({std::nullopt, std::nullopt}, base), base);
  EXPECT_EQ(overlay_host::earliest_deadline({later, soon}, base), soon);
  EXPECT_EQ(overlay_host::earliest_deadline({later, std::nullopt}, base), base);
  EXPECT_EQ(overlay_host::earliest_deadline({base, std::nullopt}, base), base);
}

}  // namespace
}  // namespace quorin::records
