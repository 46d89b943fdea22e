#include "records/native_voice_args.h"

#include <gtest/gtest.h>

#include "tests/records/repeat.h"

namespace quorin::records {
namespace {

using testing_text::repeat;

Json base() { return Json{{"url", "wss://sfu.example/rtc"}, {"token", "t"}}; }

Json with(const char* key, Json value) {
  auto args = base();
  args[key] = std::move(value);
  return args;
}

Json peers(std::size_t count, Json extra = nullptr) {
  Json list = Json::array();
  for (std::size_t i = 0; i < count; ++i) list.push_back({"peer" + std::to_string(i), 1.0});
  if (!extra.is_null()) list.push_back(std::move(extra));
  return list;
}

std::string start_outcome(const Json& value) {
  auto r = StartArgs::read(value);
  return r ? std::string("ok") : r.error();
}

TEST(StartArgsRead, ObjectAndArrayFormsTakeTheDefaults) {
  StartArgs expected;
  expected.url = "wss://sfu.example/rtc";
  expected.token = "t";
  auto from_object = StartArgs::read(base());
  ASSERT_TRUE(from_object) << from_object.error();
  EXPECT_EQ(*from_object, expected);
  EXPECT_TRUE(from_object->echo_cancellation && from_object->gate_open && !from_object->deafened);
  auto from_array = StartArgs::read(Json::array({"wss://sfu.example/rtc", "t"}));
  ASSERT_TRUE(from_array) << from_array.error();
  EXPECT_EQ(*from_array, expected);

  auto full = StartArgs::read(Json::parse(R"(["u","t",false,false,false,false,false,false,true,
      [["a~a",0],["b",2]],"",null,{"gate_db":-45,"denoise_engine":"deepfilter"}])"));
  ASSERT_TRUE(full) << full.error();
  EXPECT_FALSE(full->echo_cancellation);
  EXPECT_TRUE(full->deafened);
  EXPECT_EQ(full->peer_volumes, (std::vector<PeerVolume>{{"a~a", 0.0F}, {"b", 2.0F}}));
  EXPECT_EQ(full->recording_device, std::optional<std::string>(""));  // empty stays a name
  EXPECT_EQ(full->playout_device, std::nullopt);
  ASSERT_TRUE(full->processing);
  EXPECT_EQ(full->processing->gate_db, -45.0);
  EXPECT_EQ(full->processing->denoise_engine, DenoiseEngine::deepfilter);

  for (const char* empty : {"{}", "[]"}) {
    auto args = StartArgs::read(with("processing", Json::parse(empty)));
    ASSERT_TRUE(args) << args.error();
    EXPECT_EQ(args->processing, MicSettings{});
  }
  auto no_processing = StartArgs::read(with("processing", nullptr));
  ASSERT_TRUE(no_processing);
  EXPECT_EQ(no_processing->processing, std::nullopt);

  // The parsed command body keeps the last of a repeated key.
  auto repeated = StartArgs::read(Json::parse(R"({"url":"a","token":"t","url":"b"})"));
  ASSERT_TRUE(repeated);
  EXPECT_EQ(repeated->url, "b");
}

TEST(StartArgsRead, RefusesWithTheReaderTexts) {
  const std::string all_keys =
      "one of `url`, `token`, `echo_cancellation`, `noise_suppression`, `auto_gain_control`, `dtx`, "
      "`mic_enabled`, `gate_open`, `deafened`, `peer_volumes`, `recording_device`, `playout_device`, `processing`";
  const std::string mic_keys =
      "one of `echo_cancellation`, `noise_suppression`, `auto_gain_control`, `denoise`, `gate_on`, `gate_auto`, "
      "`gate_db`, `boost`, `system_reference`, `echo_watch`, `denoise_engine`";
  const std::pair<Json, std::string> cases[] = {
      {with("foo", 1), "unknown field `foo`, expected " + all_keys},
      {Json{{"Url", "u"}, {"url", "u"}, {"token", "t"}}, "unknown field `Url`, expected " + all_keys},
      {Json{{"token", "t"}}, "missing field `url`"},
      {Json::object(), "missing field `url`"},
      {Json{{"url", "u"}}, "missing field `token`"},
      {Json::array({"u"}), "invalid length 1, expected struct StartArgs with 13 elements"},
      {Json::array(), "invalid length 0, expected struct StartArgs with 13 elements"},
      {Json::parse(R"(["u","t",true,true,true,true,true,true,false,[],null,null,null,0])"),
       "invalid length 14, expected fewer elements in array"},
      {Json("u"), "invalid type: string \"u\", expected struct StartArgs"},
      {Json{{"url", 5}, {"token", "t"}, {"deafened", "x"}}, "invalid type: string \"x\", expected a boolean"},
      {with("echo_cancellation", nullptr), "invalid type: null, expected a boolean"},
      {with("dtx", 1), "invalid type: integer `1`, expected a boolean"},
      {with("recording_device", 3), "invalid type: integer `3`, expected a string"},
      {with("processing", 1), "invalid type: integer `1`, expected struct MicSettings"},
      {with("processing", Json{{"Boost", 1}}), "unknown field `Boost`, expected " + mic_keys},
      {with("processing", Json{{"boost", "1"}}), "invalid type: string \"1\", expected f64"},
      {with("processing", Json{{"denoise_engine", "RNNoise"}}),
       "unknown variant `RNNoise`, expected `rnnoise` or `deepfilter`"},
      {with("processing", Json::array({true, true, true, false, false, true, -45, 1, true, false, "rnnoise", 1})),
       "invalid length 12, expected fewer elements in array"},
      {with("peer_volumes", nullptr), "invalid type: null, expected bounded native voice peer volumes"},
      {with("peer_volumes", Json::object()), "invalid type: map, expected bounded native voice peer volumes"},
      {with("peer_volumes", Json::array({5})), "invalid type: integer `5`, expected a tuple of size 2"},
      {with("peer_volumes", Json::array({Json::array({"a"})})), "invalid length 1, expected a tuple of size 2"},
      {with("peer_volumes", Json::array({Json::array({"a", 1, 2})})),
       "invalid length 3, expected fewer elements in array"},
      {with("peer_volumes", Json::array({Json::array({"a", "1"})})), "invalid type: string \"1\", expected f32"},
  };
  for (const auto& [value, message] : cases) EXPECT_EQ(start_outcome(value), message) << value.dump();
}

TEST(StartArgsRead, TextAndPeerLimitsAtTheBoundary) {
  const std::string url_2048 = repeat("я", 1024);
  const std::string token_8192 = repeat("я", 4096);
  const std::string id_128 = repeat("я", 64);
  const std::pair<Json, const char*> cases[] = {
      {with("url", url_2048), "ok"},
      {with("url", "a" + url_2048), "native voice text limit"},
      {with("token", token_8192), "ok"},
      {with("token", "a" + token_8192), "native voice text limit"},
      {with("peer_volumes", peers(256)), "ok"},
      {with("peer_volumes", peers(256, Json::array({"valid", 1.0}))), "native voice peer limit"},
      {with("peer_volumes", peers(256, Json::array({"", 1.0}))), "native voice peer limit"},
      {with("peer_volumes", Json::array({Json::array({id_128, 1})})), "ok"},
      {with("peer_volumes", Json::array({Json::array({"a" + id_128, 1})})), "native voice peer limit"},
      {with("peer_volumes", Json::array({Json::array({"", 1})})), "native voice peer limit"},
      {with("peer_volumes", Json::array({Json::array({"~a", 1})})), "native voice peer limit"},
      {with("peer_volumes", Json::array({Json::array({"x", 2.5})})), "native voice peer limit"},
      {with("peer_volumes", Json::array({Json::array({"x", -0.1})})), "native voice peer limit"},
      {with("peer_volumes", Json::array({Json::array({"x~a", 1})})), "ok"},
      {with("peer_volumes", Json::array({Json::array({"a\u0085", 1})})), "native voice peer limit"},
      {with("peer_volumes", Json::array({Json::array({"a\x7f", 1})})), "native voice peer limit"},
      {with("peer_volumes", Json::array({Json::array({"a\t", 1})})), "native voice peer limit"},
      {with("peer_volumes", Json::array({Json::array({"a\u00a0", 1})})), "ok"},
  };
  for (const auto& [value, message] : cases) EXPECT_EQ(start_outcome(value), message) << value.dump().substr(0, 200);
}

TEST(MicSettingsRead, DefaultsAndStrictKeys) {
  auto defaults = MicSettings::read(Json::object());
  ASSERT_TRUE(defaults);
  EXPECT_TRUE(defaults->echo_cancellation && defaults->gate_auto && defaults->system_reference);
  EXPECT_FALSE(defaults->denoise || defaults->gate_on || defaults->echo_watch);
  EXPECT_EQ(defaults->gate_db, -45.0);
  EXPECT_EQ(defaults->boost, 1.0);
  EXPECT_EQ(defaults->denoise_engine, DenoiseEngine::rnnoise);

  auto positional = MicSettings::read(Json::parse(R"([false,true,true,true])"));
  ASSERT_TRUE(positional);
  EXPECT_FALSE(positional->echo_cancellation);
  EXPECT_TRUE(positional->denoise);
  EXPECT_EQ(positional->gate_db, -45.0);

  auto engine = MicSettings::read(Json::parse(R"({"denoise_engine":{"deepfilter":null}})"));
  ASSERT_TRUE(engine);
  EXPECT_EQ(engine->denoise_engine, DenoiseEngine::deepfilter);

  auto unknown = MicSettings::read(Json::parse(R"({"gate_db":-40,"x":1})"));
  ASSERT_FALSE(unknown);
  EXPECT_TRUE(unknown.error().starts_with("unknown field `x`, expected one of `echo_cancellation`"));
  auto wrong = MicSettings::read(Json("x"));
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error(), "invalid type: string \"x\", expected struct MicSettings");
}

}  // namespace
}  // namespace quorin::records
