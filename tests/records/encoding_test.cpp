#include "records/encoding.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "tests/records/repeat.h"

namespace quorin::records {
namespace {

using testing_text::repeat;

TEST(Encoding, FloatsAreWrittenInTheirShortestForm) {
  const std::pair<double, const char*> doubles[] = {
      {0.5, "0.5"},
      {1.0, "1.0"},
      {2.0, "2.0"},
      {0.1, "0.1"},
      {-45.0, "-45.0"},
      {1e16, "1e16"},
      {1e15, "1000000000000000.0"},
      {123456.789, "123456.789"},
      {1.5e-7, "1.5e-7"},
      {0.0001, "0.0001"},
      {0.00001, "0.00001"},
      {0.000001, "1e-6"},
      {-0.0, "-0.0"},
      {1.8446744073709552e19, "1.8446744073709552e19"},
      {5e-324, "5e-324"},
  };
  for (const auto& [value, text] : doubles) EXPECT_EQ(float_text(value), text) << text;

  const std::pair<float, const char*> floats[] = {
      {0.78F, "0.78"}, {1.0F, "1.0"}, {0.4F, "0.4"}, {1e12F, "1000000000000.0"}, {1e13F, "1e13"}, {1e-5F, "0.00001"},
  };
  for (const auto& [value, text] : floats) EXPECT_EQ(float_text(value), text) << text;
}

TEST(Encoding, WriterIsCompactAndEscapesExactlyTheRequiredCharacters) {
  const std::pair<std::string, std::string> texts[] = {
      {"\"\\\tя", R"("\"\\\tя")"},
      {"\b\f\n\r", R"("\b\f\n\r")"},
      {std::string("\x01\x1f", 2), R"("\u0001\u001f")"},
      {std::string("\0", 1), R"("\u0000")"},
      {"/\x7f", "\"/\x7f\""},
      {"ok\xff", "\"ok\xEF\xBF\xBD\""},  // not UTF-8: replaced, the message stays readable
  };
  for (const auto& [text, written] : texts) {
    std::string out;
    JsonWriter(out).put(text);
    EXPECT_EQ(out, written);
  }

  std::string out;
  JsonWriter w(out);
  w.begin_object().key("a").put(std::numeric_limits<double>::quiet_NaN()).key("b").put(std::optional<int>{});
  w.key("c").put(std::numeric_limits<double>::infinity()).key("d").put(std::vector<std::int32_t>{-1, 2});
  w.key("e").put(std::uint64_t{kMaxPageInteger}).key("f").put(true).end_object();
  EXPECT_EQ(out, R"({"a":null,"b":null,"c":null,"d":[-1,2],"e":9007199254740991,"f":true})");
}

TEST(Encoding, PageIntegersFitADouble) {
  EXPECT_TRUE(is_page_integer(kMaxPageInteger));
  EXPECT_FALSE(is_page_integer(kMaxPageInteger + 1));
  EXPECT_FALSE(is_page_integer(0));
}

TEST(Encoding, CompactBudgetCountsTheWrittenBytes) {
  const auto body = [](std::size_t text_bytes) {
    return Json{{"args", Json{{"url", std::string(text_bytes, 'x')}}}};  // {"args":{"url":"…"}}
  };
  constexpr std::size_t overhead = 19;
  EXPECT_TRUE(fits_compact_budget(body(65536 - overhead), 65536));
  EXPECT_FALSE(fits_compact_budget(body(65536 - overhead + 1), 65536));
  // Escapes and floats count as written: \" is two bytes, \u0001 six, 1e16 four.
  EXPECT_TRUE(fits_compact_budget(Json(std::string("\"\x01")), 10));
  EXPECT_FALSE(fits_compact_budget(Json(std::string("\"\x01")), 9));
  EXPECT_TRUE(fits_compact_budget(Json::array({1e16, -1, true, nullptr}), 19));
  EXPECT_FALSE(fits_compact_budget(Json::array({1e16, -1, true, nullptr}), 18));
  EXPECT_TRUE(fits_compact_budget(Json::parse(R"({"a":[],"b":{}})"), 15));
  Json deep = Json::array();
  for (int i = 0; i < 100000; ++i) deep = Json::array({std::move(deep)});
  EXPECT_FALSE(fits_compact_budget(deep, 65536));
}

TEST(Encoding, ValueReadersRefuseWithTheReaderTexts) {
  struct Case {
    const char* json;
    std::function<std::string(const Json&)> read;
    const char* expected;  // the value read, or the refusal
  };
  const auto text = [](auto r) { return r ? std::string("ok") : r.error(); };
  const auto u64 = [&](const Json& v) {
    auto r = read_u64(v);
    return r ? std::to_string(*r) : r.error();
  };
  const Case cases[] = {
      {"-1", u64, "invalid value: integer `-1`, expected u64"},
      {"1.5", u64, "invalid type: floating point `1.5`, expected u64"},
      {"2.0", u64, "invalid type: floating point `2.0`, expected u64"},
      {"1e2", u64, "invalid type: floating point `100.0`, expected u64"},
      {"9007199254740991", u64, "9007199254740991"},
      {"9007199254740992", u64, "9007199254740992"},
      {"18446744073709551615", u64, "18446744073709551615"},
      {"18446744073709551616", u64, "invalid type: floating point `1.8446744073709552e19`, expected u64"},
      {"300", [&](const Json& v) { return text(read_u8(v)); }, "invalid value: integer `300`, expected u8"},
      {"4294967296", [&](const Json& v) { return text(read_u32(v)); },
       "invalid value: integer `4294967296`, expected u32"},
      {"-2", [&](const Json& v) { return text(read_usize(v)); }, "invalid value: integer `-2`, expected usize"},
      {"1", [&](const Json& v) { return text(read_bool(v)); }, "invalid type: integer `1`, expected a boolean"},
      {"\"true\"", [&](const Json& v) { return text(read_bool(v)); },
       "invalid type: string \"true\", expected a boolean"},
      {"null", [&](const Json& v) { return text(read_string(v)); }, "invalid type: null, expected a string"},
      {"[]", [&](const Json& v) { return text(read_string(v)); }, "invalid type: sequence, expected a string"},
      {"{}", [&](const Json& v) { return text(read_string(v)); }, "invalid type: map, expected a string"},
      {"false", [&](const Json& v) { return text(read_f64(v)); }, "invalid type: boolean `false`, expected f64"},
      {"1",
       [&](const Json& v) {
         auto r = read_f64(v);
         return r ? float_text(*r) : r.error();
       },
       "1.0"},
      {"{\"a\":1}", [&](const Json& v) { return text(read_list(v, read_u8)); },
       "invalid type: map, expected a sequence"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.read(Json::parse(c.json)), c.expected) << c.json;
  EXPECT_EQ(read_f32(Json(std::numeric_limits<double>::infinity())).error(), "number out of range");
}

TEST(Encoding, EnumerationsReadAsNameOrSingleKeyObject) {
  constexpr std::array<std::string_view, 3> names{"a", "b", "c"};
  constexpr std::array<std::string_view, 2> two{"ok", "lost"};
  const auto read = [](std::span<const std::string_view> n, const char* json) {
    auto r = read_variant(Json::parse(json), n);
    return r ? std::to_string(*r) : r.error();
  };
  EXPECT_EQ(read(names, R"("b")"), "1");
  EXPECT_EQ(read(names, R"({"c":null})"), "2");
  EXPECT_EQ(read(names, R"("B")"), "unknown variant `B`, expected one of `a`, `b`, `c`");
  EXPECT_EQ(read(two, R"("x")"), "unknown variant `x`, expected `ok` or `lost`");
  EXPECT_EQ(read(two, R"({})"), "invalid value: map, expected map with a single key");
  EXPECT_EQ(read(two, R"({"ok":null,"lost":null})"), "invalid value: map, expected map with a single key");
  EXPECT_EQ(read(two, R"({"ok":1})"), "invalid type: integer `1`, expected unit");
  EXPECT_EQ(read(two, R"(3)"), "invalid type: integer `3`, expected string or map");
}

TEST(Encoding, PageTextParsesOneValueWithinTheDepthLimit) {
  const auto error = [](std::string_view text) {
    auto r = parse_text(text);
    return r ? std::string("ok") : r.error();
  };
  EXPECT_EQ(error(" \t\r\n\"x\" \n"), "ok");
  EXPECT_EQ(error(""), "EOF while parsing a value at line 1 column 0");
  EXPECT_EQ(error("\"x\" y"), "trailing characters at line 1 column 5");
  EXPECT_EQ(error("\n[1,"), "EOF while parsing a value at line 2 column 3");
  EXPECT_EQ(error("{1:2}"), "key must be a string at line 1 column 2");
  EXPECT_EQ(error("1e400"), "number out of range at line 1 column 5");
  EXPECT_EQ(error(repeat("[", 127) + repeat("]", 127)), "ok");
  EXPECT_EQ(error(repeat("[", 128) + repeat("]", 128)), "recursion limit exceeded at line 1 column 128");
  EXPECT_EQ(error(repeat("[", 100000)), "recursion limit exceeded at line 1 column 128");
  EXPECT_EQ(error("\xEF\xBB\xBF{}"), "expected value at line 1 column 1");

  auto parsed = parse_text(R"({"a":{"x":1},"a":2,"b":[1,{"c":3}]})");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->value.dump(), R"({"a":2,"b":[1,{"c":3}]})");
  EXPECT_EQ(parsed->duplicates.size(), 1U);
}

}  // namespace
}  // namespace quorin::records
