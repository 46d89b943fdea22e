// Error records, their text forms and readers, enumeration mapping and null handles.
#include <gtest/gtest.h>

#include "rtc_binding/core.h"
#include "rtc_binding/data_channel.h"
#include "rtc_binding/media_stream_track.h"
#include "rtc_binding/peer_connection.h"
#include "rtc_binding/peer_connection_factory.h"
#include "rtc_binding/rtp_sender.h"
#include "rtc_binding/session_description.h"

namespace {

using quorin::rtc_binding::RtcErrorType;

// The text opens with 22 hexadecimal characters: 8 for the type, 8 for the detail, 2 for the cause
// flag and 4 for the cause code. What follows is the message.
TEST(RtcErrorText, DecodesTheFixedWidthForm) {
  struct Case {
    std::string text;
    int32_t type;
    int32_t detail;
    bool has_cause;
    uint16_t cause;
    std::string message;
  };
  // Adjacent literals join into one string. In the second row the fields are 00000006, 00000003,
  // 01 and 002a, giving type 6, detail 3 and cause 0x2a. In the fourth, type 12, detail 8 and flag
  // 2 are each replaced by zero or false while the message survives. In the last, the z is no
  // hexadecimal digit, so the whole text becomes the message.
  const Case cases[] = {
      {"0000000a000000000000"
       "00"
       "boom",
       10, 0, false, 0, "boom"},
      {"00000006000000030100"
       "2a"
       "state",
       6, 3, true, 0x2a, "state"},
      {"0000000000000000010007"
       "x",
       0, 0, true, 7, "x"},
      {"0000000c00000008020000"
       "m",
       0, 0, false, 0, "m"},                                 // out-of-range fields become 0
      {"+000000a00000000000000ok", 10, 0, false, 0, "ok"},   // a plus sign may open a field
      {"0000000200000000000000", 2, 0, false, 0, ""},        // exactly 22 characters: no message
      {"std::bad_alloc", 0, 0, false, 0, "std::bad_alloc"},  // shorter than 22
      {"0000000z000000000000000zzz", 0, 0, false, 0, "0000000z000000000000000zzz"},
  };
  for (const auto& c : cases) {
    const auto record = quorin::rtc_binding::native::rtc_error::rtc_error_from_glue(c.text);
    EXPECT_EQ(record.error_type, c.type) << c.text;
    EXPECT_EQ(record.error_detail, c.detail) << c.text;
    EXPECT_EQ(record.has_sctp_cause_code, c.has_cause) << c.text;
    EXPECT_EQ(record.sctp_cause_code, c.cause) << c.text;
    EXPECT_EQ(record.message, c.message) << c.text;
  }
}

TEST(RtcErrorText, OnlyInvalidStateIsKeptAndDisplayFormsAreExact) {
  // These numeric types all collapse to Internal. The message holds a two-byte UTF-8 character, so
  // the conversion also has to cope with text beyond ASCII.
  for (int32_t type : {0, 7, 10}) {
    EXPECT_EQ(quorin::rtc_binding::native::rtc_error::from_glue({type, "m\xc3\xa9"}).error_type,
              RtcErrorType::Internal);
  }
  // Type 6 keeps its identity, which lets callers tell a wrong-state failure from the rest.
  const auto state = quorin::rtc_binding::native::rtc_error::from_glue({6, "bad state"});
  EXPECT_EQ(state.error_type, RtcErrorType::InvalidState);
  EXPECT_EQ(state.message, "bad state");
  EXPECT_EQ(quorin::rtc_binding::display(quorin::rtc_binding::RtcError{RtcErrorType::Internal, ""}),
            "an RtcError occurred: Internal - ");
  // The debug form quotes the message and names the fields; the display form above does neither.
  EXPECT_EQ(quorin::rtc_binding::debug(state), "RtcError { error_type: InvalidState, message: \"bad state\" }");
  // With both fields empty the separators remain, hence the two spaces before the dash.
  EXPECT_EQ(quorin::rtc_binding::display(quorin::rtc_binding::SdpParseError{}), "Failed to parse sdp:  - ");
}

TEST(SdpParseErrorText, SplitsLineAndDescription) {
  // The first 8 characters are a hexadecimal length for the offending line. Here 00000004 takes
  // the four characters a=x: and leaves the rest as the description.
  const auto error = quorin::rtc_binding::jsep::ffi::sdp_parse_error_to_binding("00000004a=x:bad value");
  EXPECT_EQ(error.line, "a=x:");
  EXPECT_EQ(error.description, "bad value");
  // Text too short for the length field is fatal here, unlike the RtcError reader, which falls
  // back to using the text as the message.
  EXPECT_THROW(quorin::rtc_binding::jsep::ffi::sdp_parse_error_to_binding("0000zz"), quorin::rtc_binding::FatalError);
}

TEST(Enumerations, ValuesOutsideTheTableAreFatalAndNamed) {
  // Written as a try block because the message is checked as well as the type. FAIL ends the test
  // if nothing was thrown.
  try {
    quorin::rtc_binding::signaling_state::from_glue(6);
    FAIL();
  } catch (const quorin::rtc_binding::FatalError& error) {
    EXPECT_STREQ(error.what(), "unknown SignalingState");
  }
  // 5 is a valid value for this enumeration and maps to Closed, while a negative value is refused
  // like one that is too large.
  EXPECT_EQ(quorin::rtc_binding::peer_connection_state::from_glue(5), quorin::rtc_binding::PeerConnectionState::Closed);
  EXPECT_THROW(quorin::rtc_binding::peer_connection_state::from_glue(-1), quorin::rtc_binding::FatalError);
  // The two text forms differ: to_text gives the lower-case SDP spelling, debug_text the
  // enumerator's name.
  EXPECT_EQ(quorin::rtc_binding::sdp_type::to_text(quorin::rtc_binding::SdpType::PrAnswer), "pranswer");
  EXPECT_EQ(quorin::rtc_binding::native::debug_text(quorin::rtc_binding::SdpType::PrAnswer), "PrAnswer");
}

// A default value holds a null handle: every operation refuses it before reaching the glue,
// naming the handle's type.
TEST(NullHandles, AreFatalErrorsNamingTheirType) {
  // The type name may appear anywhere in the error text, so the rest of the wording can change
  // freely. An exception of another type is not caught here and fails the test through GoogleTest.
  const auto expect_named = [](const std::function<void()>& operation, const std::string& type) {
    try {
      operation();
      ADD_FAILURE() << "no fatal error for " << type;
    } catch (const quorin::rtc_binding::FatalError& error) {
      EXPECT_NE(std::string(error.what()).find(type), std::string::npos) << error.what();
    }
  };
  namespace pc = quorin::rtc_binding::peer_connection;
  expect_named([] { pc::create_offer(quorin::rtc_binding::PeerConnection{}, {}); }, "PeerConnection");
  expect_named([] { pc::close(quorin::rtc_binding::PeerConnection{}); }, "PeerConnection");
  expect_named([] { quorin::rtc_binding::jsep::sdp_type(quorin::rtc_binding::SessionDescription{}); },
               "SessionDescription");
  expect_named([] { quorin::rtc_binding::jsep::ice_candidate_sdp_mid(quorin::rtc_binding::IceCandidate{}); },
               "IceCandidate");
  expect_named([] { quorin::rtc_binding::data_channel::label(quorin::rtc_binding::DataChannel{}); }, "DataChannel");
  expect_named([] { quorin::rtc_binding::rtp_sender::get_parameters(quorin::rtc_binding::RtpSender{}); }, "RtpSender");
  expect_named([] { quorin::rtc_binding::audio_track::set_volume(quorin::rtc_binding::RtcAudioTrack{}, 1.0); },
               "AudioTrack");
  expect_named(
      [] {
        quorin::rtc_binding::peer_connection_factory::create_peer_connection(
            quorin::rtc_binding::PeerConnectionFactory{}, {{}, {}, {}, false});
      },
      "PeerConnectionFactory");
  // Comparing two null tracks is the exception to the rule above: it does not throw, and two nulls
  // do not count as the same track.
  EXPECT_FALSE(quorin::rtc_binding::media_stream_track::same_track({}, {}));
}

}  // namespace
