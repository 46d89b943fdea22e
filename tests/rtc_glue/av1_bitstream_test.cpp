// Walking AV1 OBUs and normalising what a publisher hands in: container headers, Annex B, skipped
// OBUs, and size fields at the limit of their length.
#include <gtest/gtest.h>

#include <vector>

#include "rtc_glue/src/av1_bitstream.h"

namespace {

using quorin::rtc_glue::Bytes;
using quorin::rtc_glue::ObuRecord;

TEST(Av1Walk, ListsWhatMattersAndFailsWholeOnAnyFault) {
  struct Case {
    const char* name;
    Bytes bytes;
    std::vector<ObuRecord> obus;
  };
  const Case cases[] = {
      {"temporal delimiter, sequence header, frame",
       {0x12, 0x00, 0x0A, 0x01, 0xAA, 0x32, 0x02, 1, 2},
       {{2, 3, 1}, {5, 4, 6}}},
      {"tile list and padding are skipped", {0x42, 0x00, 0x7A, 0x01, 0x00, 0x32, 0x00}, {{5, 2, 6}}},
      {"no size field runs to the end", {0x30, 1, 2, 3}, {{0, 4, 6}}},
      {"extension byte", {0x36, 0x00, 0x01, 0xCC}, {{0, 4, 6}}},
      {"extension byte missing", {0x36}, {}},
      {"size past the end", {0x32, 0x05, 1}, {}},
      {"size field cut off", {0x32, 0x80}, {}},
      {"eight continuation bytes", {0x32, 0x82, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00, 1, 2}, {{0, 12, 6}}},
      {"nine continuation bytes", {0x32, 0x82, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00, 1, 2}, {}},
      {"only a temporal delimiter", {0x12, 0x00}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(quorin::rtc_glue::av1_obu_walk(c.bytes), c.obus);
    EXPECT_EQ(quorin::rtc_glue::av1_is_packetizable(c.bytes), !c.obus.empty());
  }
}

TEST(Av1SequenceHeader, IsKeptAndPutInFrontOnlyWhereNoneIs) {
  const Bytes header{0x0A, 0x01, 0xAA};
  EXPECT_EQ(quorin::rtc_glue::av1_extract_sequence_header(Bytes{0x12, 0x00, 0x0A, 0x01, 0xAA, 0x32, 0x00}), header);
  EXPECT_FALSE(quorin::rtc_glue::av1_extract_sequence_header(Bytes{0x32, 0x00}));
  Bytes unit{0x32, 0x00};
  quorin::rtc_glue::av1_prepend_sequence_header(unit, header);
  EXPECT_EQ(unit, (Bytes{0x0A, 0x01, 0xAA, 0x32, 0x00}));
  quorin::rtc_glue::av1_prepend_sequence_header(unit, header);
  EXPECT_EQ(unit.size(), 5u);
}

TEST(Av1AnnexB, OneTemporalUnitBecomesItsObus) {
  // temporal unit (4) { frame unit (3) { obu (2) { frame OBU without a size field } } }
  EXPECT_EQ(quorin::rtc_glue::av1_convert_annexb(Bytes{0x04, 0x03, 0x02, 0x30, 0xBB}), (Bytes{0x30, 0xBB}));
  struct Case {
    const char* name;
    Bytes bytes;
  };
  const Case refused[] = {
      {"temporal unit size short of the rest", {0x05, 0x03, 0x02, 0x30, 0xBB}},
      {"zero-length frame unit", {0x01, 0x00}},
      {"obu longer than its frame unit", {0x04, 0x03, 0x03, 0x30, 0xBB}},
      {"size field not filling the obu", {0x05, 0x04, 0x03, 0x32, 0x00, 0xBB}},
      {"only a temporal delimiter", {0x03, 0x02, 0x01, 0x10}},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(quorin::rtc_glue::av1_convert_annexb(c.bytes));
  }
}

TEST(Av1Normalize, ContainersGoAndGapsClose) {
  struct Case {
    const char* name;
    Bytes in;
    Bytes out;
  };
  Bytes ivf_file{'D', 'K', 'I', 'F'};
  ivf_file.resize(32, 0);
  Bytes ivf_frame = ivf_file;
  const Bytes frame_header{4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  ivf_frame.insert(ivf_frame.end(), frame_header.begin(), frame_header.end());
  ivf_frame.insert(ivf_frame.end(), {0x12, 0x00, 0x32, 0x00});
  const Case cases[] = {
      {"file header alone", ivf_file, {}},
      {"file and frame header", ivf_frame, {0x32, 0x00}},
      {"frame header whose size does not match",
       {9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x32, 0x00},
       {9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x32, 0x00}},
      {"annex b", {0x04, 0x03, 0x02, 0x30, 0xBB}, {0x30, 0xBB}},
      {"padding dropped", {0x32, 0x00, 0x7A, 0x01, 0x00}, {0x32, 0x00}},
      {"unwalkable stays", {0x32, 0x09, 0x01}, {0x32, 0x09, 0x01}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bytes = c.in;
    quorin::rtc_glue::av1_normalize_access_unit(bytes);
    EXPECT_EQ(bytes, c.out);
  }
}

}  // namespace
