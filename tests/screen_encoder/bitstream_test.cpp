#include <gtest/gtest.h>

#include "src/screen_encoder/bitstream.h"
#include "src/screen_encoder/ladder.h"

namespace quorin::screen_encoder {
namespace {

using B = Bytes;

const B kSpsUnit = {0x67, 0x42, 0xC0, 0x1F};
const B kPpsUnit = {0x68, 0xCE, 0x3C, 0x80};
const B kIdrUnit = {0x65, 0x88, 0x84};
const B kAudUnit = {0x09, 0xF0};

B four(std::initializer_list<B> units) {
  B out;
  for (const B& u : units) {
    out.insert(out.end(), {0, 0, 0, 1});
    out.insert(out.end(), u.begin(), u.end());
  }
  return out;
}

B three(std::initializer_list<B> units) {
  B out;
  for (const B& u : units) {
    out.insert(out.end(), {0, 0, 1});
    out.insert(out.end(), u.begin(), u.end());
  }
  return out;
}

TEST(SplitNalUnits, FindsUnitsBehindThreeAndFourByteCodes) {
  struct Case {
    B bytes;
    std::vector<NalRange> units;
  };
  const Case cases[] = {
      {{0, 0, 0, 1, 0x65, 0x88, 0, 0, 1, 0x41, 0x9A}, {{4, 6}, {9, 11}}},
      {{0, 0, 1}, {}},                          // a start code at the very end
      {{0, 0, 1, 0, 0, 0, 1, 0x41}, {{7, 8}}},  // an empty unit gives no range
      {{0x41, 0x9A}, {}},                       // no start code
      {{0, 0}, {}},                             // truncated
      {{0, 0, 1, 0x41, 0, 0}, {{3, 6}}},        // the last unit keeps its trailing zeros
  };
  for (const Case& c : cases) EXPECT_EQ(split_nal_units(c.bytes), c.units);
}

TEST(SplitNalUnits, SpecimenHoldsAnIdr) {
  const B bytes = {0, 0, 0, 1, 0x65, 0x88, 0, 0, 1, 0x41, 0x9A};
  EXPECT_TRUE(has_idr(bytes));
  EXPECT_FALSE(has_idr(four({{0x41, 0x9A}})));
  EXPECT_FALSE(has_idr({}));
}

TEST(KeyUnitRebuild, FollowsTheStoredParameterSets) {
  ParameterSets sets;
  parse_parameter_sets(sets, four({kSpsUnit, kPpsUnit}));
  ASSERT_EQ(sets.sps, four({kSpsUnit}));
  ASSERT_EQ(sets.pps, four({kPpsUnit}));
  struct Case {
    const char* what;
    B in;
    B out;
  };
  const Case cases[] = {
      {"complete", four({kAudUnit, kSpsUnit, kPpsUnit, kIdrUnit}), four({kAudUnit, kSpsUnit, kPpsUnit, kIdrUnit})},
      {"three-byte codes", three({kSpsUnit, kPpsUnit, kIdrUnit}), four({kSpsUnit, kPpsUnit, kIdrUnit})},
      {"sets missing", four({kAudUnit, kIdrUnit}), four({kAudUnit, kSpsUnit, kPpsUnit, kIdrUnit})},
      {"sets after the slice", four({kIdrUnit, kSpsUnit, kPpsUnit}), four({kSpsUnit, kPpsUnit, kIdrUnit})},
  };
  for (const Case& c : cases) {
    auto rebuilt = rebuild_key_unit(sets, c.in);
    ASSERT_TRUE(rebuilt) << c.what;
    EXPECT_EQ(*rebuilt, c.out) << c.what;
  }
}

TEST(KeyUnitRebuild, NeedsBothSets) {
  ParameterSets sets;
  parse_parameter_sets(sets, four({kSpsUnit}));
  EXPECT_FALSE(rebuild_key_unit(sets, four({kIdrUnit})));
}

TEST(ParameterSets, LastOfEachTypeWins) {
  ParameterSets sets;
  const B other_sps = {0x67, 0x64, 0x00, 0x28};
  parse_parameter_sets(sets, four({kSpsUnit, kPpsUnit, other_sps}));
  EXPECT_EQ(sets.sps, four({other_sps}));
}

TEST(BuildLadder, TablesOfSourcesAndLimits) {
  struct Case {
    std::uint32_t w, h, side, fps;
    std::vector<LadderStep> steps;
  };
  const Case cases[] = {
      {1920,
       1080,
       1920,
       60,
       {{1920, 1080, 60}, {1280, 720, 60}, {960, 540, 60}, {960, 540, 30}, {640, 360, 30}, {480, 270, 30}}},
      {2560, 1440, 1280, 30, {{1280, 720, 30}, {960, 540, 30}, {960, 540, 15}, {640, 360, 15}, {480, 270, 15}}},
      {1280, 1024, 1920, 1, {{1280, 1024, 1}, {960, 768, 1}, {640, 512, 1}, {480, 384, 1}}},
      {0, 720, 1920, 30, {{2, 2, 30}, {2, 2, 15}}},
  };
  for (const Case& c : cases) EXPECT_EQ(build_ladder(c.w, c.h, c.side, c.fps), c.steps) << c.w << "×" << c.h;
  const auto odd = build_ladder(1366, 768, 1920, 60);
  ASSERT_GE(odd.size(), 2u);
  EXPECT_EQ(odd[0], (LadderStep{1366, 768, 60}));
  EXPECT_EQ(odd[1], (LadderStep{1280, 720, 60}));
}

}  // namespace
}  // namespace quorin::screen_encoder
