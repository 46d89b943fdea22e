#include "records/page_events.h"

#include <gtest/gtest.h>

namespace quorin::records {
namespace {

template <class R>
std::string read_outcome(const R& r) {
  return r ? std::string("ok") : r.error();
}

TEST(PageEventsWrite, ClickAndStoreAnswers) {
  EXPECT_EQ((ToastClick{7, "dm:1", "s-1", ""}).serialize(), R"({"id":7,"tag":"dm:1","session":"s-1","url":""})");
  EXPECT_EQ((ToastClick{4294967295U, "", "", "https://x/"}).serialize(),
            R"({"id":4294967295,"tag":"","session":"","url":"https://x/"})");
  EXPECT_EQ((AuthStored{3, true}).serialize(), R"({"n":3,"ok":true})");
  EXPECT_EQ((AuthStored{kMaxPageInteger + 1, false}).serialize(), R"({"n":9007199254740992,"ok":false})");
}

TEST(PageEventsRead, ToastFromText) {
  auto minimal = Тост::read_text(R"({"id":7,"title":"Новое сообщение"})");
  ASSERT_TRUE(minimal) << minimal.error();
  EXPECT_EQ(*minimal, (Тост{7, "", "Новое сообщение", "", "", "", false}));
  auto positional = Тост::read_text(R"([7,"t","Заголовок"])");
  ASSERT_TRUE(positional) << positional.error();
  EXPECT_EQ(*positional, (Тост{7, "t", "Заголовок", "", "", "", false}));
  auto full = Тост::read_text(R"( [1,"t","T","b","u","s",true] )");
  ASSERT_TRUE(full);
  EXPECT_TRUE(full->silent);

  const std::pair<const char*, const char*> cases[] = {
      {R"({"id":4294967295,"title":"x"})", "ok"},
      {R"({"id":7,"title":"x","extra":[{"deep":[1,2]}]})", "ok"},
      {R"({"id":7,"title":"x","body":null})", "invalid type: null, expected a string at line 1 column 32"},
      {R"({"id":-1,"title":"x"})", "invalid value: integer `-1`, expected u32 at line 1 column 21"},
      {R"({"id":1.5,"title":"x"})", "invalid type: floating point `1.5`, expected u32 at line 1 column 22"},
      {R"({"id":4294967296,"title":"x"})", "invalid value: integer `4294967296`, expected u32 at line 1 column 29"},
      {R"({"id":7,"id":8,"title":"x"})", "duplicate field `id` at line 1 column 27"},
      {R"({"title":"x"})", "missing field `id` at line 1 column 13"},
      {R"({"id":7})", "missing field `title` at line 1 column 8"},
      {R"([])", "invalid length 0, expected struct Тост with 7 elements at line 1 column 2"},
      {R"([7])", "invalid length 2, expected struct Тост with 7 elements at line 1 column 3"},
      {R"([7,"t"])", "invalid length 2, expected struct Тост with 7 elements at line 1 column 7"},
      {R"([1,"t","T","b","u","s",true,0])", "trailing characters at line 1 column 30"},
      {R"({"id":7,"title":"x"} x)", "trailing characters at line 1 column 22"},
      {R"("toast")", "invalid type: string \"toast\", expected struct Тост at line 1 column 7"},
  };
  for (const auto& [text, message] : cases) EXPECT_EQ(read_outcome(Тост::read_text(text)), message) << text;
}

TEST(PageEventsRead, AccountRecordAndGameWatchFromText) {
  auto only_n = Запись::read_text(R"({"n":3})");
  ASSERT_TRUE(only_n);
  EXPECT_EQ(*only_n, (Запись{3, std::nullopt, std::nullopt}));
  auto nulls = Запись::read_text("[3,null,null]");
  ASSERT_TRUE(nulls);
  EXPECT_EQ(*nulls, (Запись{3, std::nullopt, std::nullopt}));
  auto both = Запись::read_text(R"({"token":"t","vault":"v","n":9007199254740992})");
  ASSERT_TRUE(both);
  EXPECT_EQ(*both, (Запись{kMaxPageInteger + 1, "v", "t"}));

  auto config = Config::read_text(R"({"enabled":true,"watch":[{"exe":"game.exe","name":"Игра","appId":"1"}]})");
  ASSERT_TRUE(config) << config.error();
  EXPECT_EQ(*config, (Config{true, {{"game.exe", "Игра"}}}));
  auto empty = Config::read_text(R"({"enabled":true,"watch":[]})");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->watch.empty());
  auto positional = Config::read_text(R"([false,[["a.exe","A"]]])");
  ASSERT_TRUE(positional) << positional.error();
  EXPECT_EQ(positional->watch.at(0).name, "A");

  const std::pair<std::string, const char*> cases[] = {
      {read_outcome(Запись::read_text(R"({"vault":"v"})")), "missing field `n`"},
      {read_outcome(Запись::read_text("[3]")), "invalid length 1, expected struct Запись with 3 elements"},
      {read_outcome(Запись::read_text(R"({"n":1.0})")), "invalid type: floating point `1.0`, expected u64"},
      {read_outcome(Config::read_text(R"({"enabled":true})")), "missing field `watch`"},
      {read_outcome(Config::read_text(R"({"enabled":null,"watch":[]})")), "invalid type: null, expected a boolean"},
      {read_outcome(Config::read_text(R"({"enabled":true,"watch":[{"exe":"a","exe":"b","name":"n"}]})")),
       "duplicate field `exe`"},
      {read_outcome(Config::read_text(R"({"enabled":true,"watch":[{"exe":"a","name":null}]})")),
       "invalid type: null, expected a string"},
      {read_outcome(Config::read_text(R"({"enabled":true,"watch":[["a"]]})")),
       "invalid length 1, expected struct Watch with 2 elements"},
      {read_outcome(Config::read_text(R"({"enabled":true,"watch":{}})")), "invalid type: map, expected a sequence"},
  };
  for (const auto& [error, message] : cases)
    EXPECT_TRUE(error.starts_with(std::string(message) + " at line 1 column ")) << error;
}

TEST(PageEventsRead, PlainPayloads) {
  EXPECT_EQ(read_text_payload("\"token\" \n").value(), "token");
  EXPECT_EQ(read_outcome(read_text_payload("\"token\" x")), "trailing characters at line 1 column 9");
  EXPECT_EQ(read_outcome(read_text_payload("5")), "invalid type: integer `5`, expected a string at line 1 column 1");
  EXPECT_EQ(read_bool_payload("true").value(), true);
  EXPECT_EQ(read_outcome(read_bool_payload("\"true\"")),
            "invalid type: string \"true\", expected a boolean at line 1 column 6");
  EXPECT_EQ(read_u64_payload("3600").value(), 3600U);
  EXPECT_FALSE(read_u64_payload("30.0"));
  EXPECT_FALSE(read_u64_payload("-30"));
  EXPECT_EQ(read_optional_text_payload("null").value(), std::nullopt);
  EXPECT_EQ(read_optional_text_payload("\"9+\"").value(), std::optional<std::string>("9+"));
  EXPECT_EQ(read_bytes_payload("[137,80,78]").value(), (std::optional<std::vector<std::uint8_t>>{{137, 80, 78}}));
  EXPECT_EQ(read_bytes_payload("null").value(), std::nullopt);
  EXPECT_EQ(read_outcome(read_bytes_payload("[256]")), "invalid value: integer `256`, expected u8 at line 1 column 5");
  EXPECT_EQ(read_any_payload(R"({"capture":true,"call":1})").value()["call"], 1);
  EXPECT_FALSE(read_any_payload("{"));
}

}  // namespace
}  // namespace quorin::records
