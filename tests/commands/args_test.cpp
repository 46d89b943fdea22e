#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "records/native_voice_args.h"
#include "records/screen_share.h"
#include "src/lib/commands/args.h"

namespace quorin::commands {
namespace {

using records::Read;

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

// A decoded value as JSON, or "!" followed by the refusal text.
template <class T>
Json shown(const Read<T>& read) {
  if (!read) return "!" + read.error();
  if constexpr (is_optional<T>::value) {
    return *read ? Json(**read) : Json();
  } else if constexpr (std::is_same_v<T, Channel>) {
    return Json{{"channel", read->id}, {"window", read->window}};
  } else if constexpr (std::is_same_v<T, records::ScreenViewerAction>) {
    return static_cast<int>(*read);
  } else if constexpr (std::is_same_v<T, records::MicSettings>) {
    return "MicSettings";
  } else {
    return Json(*read);
  }
}

using Decode = std::function<Json(const Args&)>;

struct DecodeCase {
  const char* what;
  shell::Body body;
  Json expected;
};

// Each case decodes its body for `command` and compares the outcome.
void check(std::string_view command, const Decode& decode, const std::vector<DecodeCase>& cases) {
  for (const auto& c : cases) {
    const Args args(command, c.body);
    EXPECT_EQ(decode(args), c.expected) << command << ": " << c.what;
  }
}

std::string refusal(std::string_view command, std::string_view key, std::string_view reason) {
  return "!invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + std::string(reason);
}

std::string missing(std::string_view command, std::string_view key) {
  return refusal(command, key, "command " + std::string(command) + " missing required key " + std::string(key));
}

TEST(Args, Texts) {
  constexpr std::string_view cmd = "screen_capture_start";
  check(cmd, [](const Args& a) { return shown(a.text("sourceId")); },
        {
            {"present", Json{{"sourceId", "screen:0"}}, "screen:0"},
            {"empty text", Json{{"sourceId", ""}}, ""},
            {"absent", Json::object(), missing(cmd, "sourceId")},
            {"null", Json{{"sourceId", nullptr}}, refusal(cmd, "sourceId", "invalid type: null, expected a string")},
            {"number", Json{{"sourceId", 5}}, refusal(cmd, "sourceId", "invalid type: integer `5`, expected a string")},
            {"object", Json{{"sourceId", Json::object()}},
             refusal(cmd, "sourceId", "invalid type: map, expected a string")},
            {"key case matters", Json{{"sourceid", "screen:0"}}, missing(cmd, "sourceId")},
        });
  check(cmd, [](const Args& a) { return shown(a.optional_text("requestId")); },
        {
            {"present", Json{{"requestId", "r1"}}, "r1"},
            {"absent", Json::object(), nullptr},
            {"null", Json{{"requestId", nullptr}}, nullptr},
            {"fraction", Json{{"requestId", 1.5}},
             refusal(cmd, "requestId", "invalid type: floating point `1.5`, expected a string")},
            {"list", Json{{"requestId", Json::array({"r1"})}},
             refusal(cmd, "requestId", "invalid type: sequence, expected a string")},
        });
}

TEST(Args, Bools) {
  constexpr std::string_view cmd = "native_voice_set_mic";
  check(cmd, [](const Args& a) { return shown(a.flag("enabled")); },
        {
            {"true", Json{{"enabled", true}}, true},
            {"false", Json{{"enabled", false}}, false},
            {"absent", Json{{"session", 1}}, missing(cmd, "enabled")},
            {"null", Json{{"enabled", nullptr}}, refusal(cmd, "enabled", "invalid type: null, expected a boolean")},
            {"string", Json{{"enabled", "true"}},
             refusal(cmd, "enabled", "invalid type: string \"true\", expected a boolean")},
            {"number", Json{{"enabled", 1}}, refusal(cmd, "enabled", "invalid type: integer `1`, expected a boolean")},
        });
  check("native_voice_heartbeat", [](const Args& a) { return shown(a.optional_flag("slow")); },
        {
            {"present", Json{{"slow", true}}, true},
            {"absent", Json::object(), nullptr},
            {"null", Json{{"slow", nullptr}}, nullptr},
            {"number", Json{{"slow", 0}},
             refusal("native_voice_heartbeat", "slow", "invalid type: integer `0`, expected a boolean")},
        });
}

TEST(Args, Numbers) {
  constexpr std::string_view cmd = "screen_capture_start";
  check(cmd, [](const Args& a) { return shown(a.u32("maxSide")); },
        {
            {"zero", Json{{"maxSide", 0}}, 0},
            {"largest", Json{{"maxSide", 4294967295u}}, 4294967295u},
            {"too large", Json{{"maxSide", 4294967296u}},
             refusal(cmd, "maxSide", "invalid value: integer `4294967296`, expected u32")},
            {"negative", Json{{"maxSide", -1}}, refusal(cmd, "maxSide", "invalid value: integer `-1`, expected u32")},
            {"fraction", Json{{"maxSide", 2.5}},
             refusal(cmd, "maxSide", "invalid type: floating point `2.5`, expected u32")},
            {"whole fraction", Json::parse(R"({"maxSide": 30.0})"),
             refusal(cmd, "maxSide", "invalid type: floating point `30.0`, expected u32")},
            {"string", Json{{"maxSide", "30"}}, refusal(cmd, "maxSide", "invalid type: string \"30\", expected u32")},
            {"null", Json{{"maxSide", nullptr}}, refusal(cmd, "maxSide", "invalid type: null, expected u32")},
            {"absent", Json::object(), missing(cmd, "maxSide")},
        });
  check(cmd, [](const Args& a) { return shown(a.optional_u32("windowPid")); },
        {
            {"present", Json{{"windowPid", 4242}}, 4242},
            {"absent", Json::object(), nullptr},
            {"null", Json{{"windowPid", nullptr}}, nullptr},
            {"too large", Json{{"windowPid", 4294967296u}},
             refusal(cmd, "windowPid", "invalid value: integer `4294967296`, expected u32")},
        });
  constexpr std::string_view ack = "native_voice_event_ack";
  check(ack, [](const Args& a) { return shown(a.u64("session")); },
        {
            {"largest", Json{{"session", 18446744073709551615u}}, 18446744073709551615u},
            {"negative", Json{{"session", -3}}, refusal(ack, "session", "invalid value: integer `-3`, expected u64")},
            {"null", Json{{"session", nullptr}}, refusal(ack, "session", "invalid type: null, expected u64")},
            {"bool", Json{{"session", true}}, refusal(ack, "session", "invalid type: boolean `true`, expected u64")},
        });
  check("native_voice_stop", [](const Args& a) { return shown(a.optional_u64("session")); },
        {
            {"present", Json{{"session", 7}}, 7},
            {"null is no session", Json{{"session", nullptr}}, nullptr},
            {"absent", Json::object(), nullptr},
            {"negative", Json{{"session", -1}},
             refusal("native_voice_stop", "session", "invalid value: integer `-1`, expected u64")},
        });
  constexpr std::string_view vol = "native_voice_set_peer_volume";
  check(vol, [](const Args& a) { return shown(a.f32("volume")); },
        {
            {"whole number", Json{{"volume", 2}}, 2.0f},
            {"negative whole number", Json{{"volume", -1}}, -1.0f},
            {"fraction narrowed", Json{{"volume", 0.1}}, 0.1f},
            {"string", Json{{"volume", "1"}}, refusal(vol, "volume", "invalid type: string \"1\", expected f32")},
            {"null", Json{{"volume", nullptr}}, refusal(vol, "volume", "invalid type: null, expected f32")},
            {"absent", Json::object(), missing(vol, "volume")},
        });
}

TEST(Args, ListsOfTexts) {
  constexpr std::string_view cmd = "screen_source_shots";
  check(cmd, [](const Args& a) { return shown(a.texts("ids")); },
        {
            {"texts", Json{{"ids", {"a", "b"}}}, Json::array({"a", "b"})},
            {"empty", Json{{"ids", Json::array()}}, Json::array()},
            {"a number inside", Json{{"ids", {"a", 1}}},
             refusal(cmd, "ids", "invalid type: integer `1`, expected a string")},
            {"object", Json{{"ids", Json::object()}}, refusal(cmd, "ids", "invalid type: map, expected a sequence")},
            {"string", Json{{"ids", "a"}}, refusal(cmd, "ids", "invalid type: string \"a\", expected a sequence")},
            {"null", Json{{"ids", nullptr}}, refusal(cmd, "ids", "invalid type: null, expected a sequence")},
            {"absent", Json::object(), missing(cmd, "ids")},
        });
}

TEST(Args, Channels) {
  constexpr std::string_view cmd = "screen_capture_start";
  const auto bare = [](std::string_view value) {
    return "!invalid channel value `" + std::string(value) + "`, expected a string in the `__CHANNEL__:ID` format";
  };
  const Json channel_7{{"channel", 7}, {"window", "main"}};
  check(
      cmd, [](const Args& a) { return shown(a.channel("stream", "main")); },
      {
          {"number", Json{{"stream", "__CHANNEL__:7"}}, channel_7},
          {"plus sign", Json{{"stream", "__CHANNEL__:+7"}}, channel_7},
          {"leading zeros", Json{{"stream", "__CHANNEL__:007"}}, channel_7},
          {"largest", Json{{"stream", "__CHANNEL__:4294967295"}}, Json{{"channel", 4294967295u}, {"window", "main"}}},
          {"prefix alone", Json{{"stream", "__CHANNEL__:"}}, bare("__CHANNEL__:")},
          {"plus alone", Json{{"stream", "__CHANNEL__:+"}}, bare("__CHANNEL__:+")},
          {"letter", Json{{"stream", "__CHANNEL__:x"}}, bare("__CHANNEL__:x")},
          {"minus", Json{{"stream", "__CHANNEL__:-1"}}, bare("__CHANNEL__:-1")},
          {"too large", Json{{"stream", "__CHANNEL__:4294967296"}}, bare("__CHANNEL__:4294967296")},
          {"digits without prefix", Json{{"stream", "7"}}, bare("7")},
          {"trailing blank", Json{{"stream", "__CHANNEL__:7 "}}, bare("__CHANNEL__:7 ")},
          {"not a string", Json{{"stream", 7}}, refusal(cmd, "stream", "invalid type: integer `7`, expected a string")},
          {"null", Json{{"stream", nullptr}}, refusal(cmd, "stream", "invalid type: null, expected a string")},
          {"absent", Json::object(), missing(cmd, "stream")},
      });
  constexpr std::string_view audio = "screen_audio_start";
  check(audio, [](const Args& a) { return shown(a.optional_channel_number("status")); },
        {
            {"number", Json{{"status", "__CHANNEL__:3"}}, 3},
            {"absent", Json::object(), nullptr},
            {"null", Json{{"status", nullptr}}, nullptr},
            {"malformed, inside the wrapper", Json{{"status", "3"}},
             refusal(audio, "status", "invalid channel value `3`, expected a string in the `__CHANNEL__:ID` format")},
            {"not a string", Json{{"status", 3}},
             refusal(audio, "status", "invalid type: integer `3`, expected a string")},
        });
}

TEST(Args, RecordsAndEnumerations) {
  constexpr std::string_view cmd = "native_voice_set_processing";
  check(cmd, [](const Args& a) { return shown(a.record<records::MicSettings>("settings")); },
        {
            {"empty object takes the defaults", Json{{"settings", Json::object()}}, "MicSettings"},
            {"unknown field", Json{{"settings", {{"loud", true}}}},
             refusal(cmd, "settings", records::MicSettings::read(Json{{"loud", true}}).error())},
            {"number", Json{{"settings", 5}},
             refusal(cmd, "settings", "invalid type: integer `5`, expected struct MicSettings")},
            {"null", Json{{"settings", nullptr}},
             refusal(cmd, "settings", "invalid type: null, expected struct MicSettings")},
            {"absent", Json::object(), missing(cmd, "settings")},
        });
  constexpr std::string_view viewer = "control_screen_viewer";
  check(
      viewer, [](const Args& a) { return shown(a.value("action", records::read_screen_viewer_action)); },
      {
          {"name", Json{{"action", "toggle_maximize"}}, static_cast<int>(records::ScreenViewerAction::toggle_maximize)},
          {"unknown name", Json{{"action", "fly"}},
           refusal(viewer, "action",
                   "unknown variant `fly`, expected one of `state`, `ready`, `minimize`, `toggle_maximize`, "
                   "`start_dragging`")},
          {"number", Json{{"action", 1}},
           refusal(viewer, "action", "invalid type: integer `1`, expected string or map")},
          {"absent", Json::object(), missing(viewer, "action")},
      });
}

TEST(Args, BodiesThatAreNoObject) {
  constexpr std::string_view cmd = "screen_capture_stop";
  const shell::Body bytes = shell::Bytes{1, 2, 3};
  const auto bytes_refusal =
      refusal(cmd, "requestId",
              "command screen_capture_stop expected a value for key requestId but the IPC call used a bytes payload");
  check(cmd, [](const Args& a) { return shown(a.optional_text("requestId")); },
        {
            {"bytes refuse even an optional key", bytes, bytes_refusal},
            {"array has no members", Json::array({"r1"}), nullptr},
            {"string has no members", Json("r1"), nullptr},
            {"null has no members", Json(), nullptr},
        });
  check("managed_update_cancel", [](const Args& a) { return shown(a.u64("generation")); },
        {
            {"array", Json::array({1}), missing("managed_update_cancel", "generation")},
            {"empty object", Json::object(), missing("managed_update_cancel", "generation")},
        });
}

TEST(Args, MembersNoParameterNamesAreIgnored) {
  const shell::Body body = Json{{"window", "login"}, {"окно", 1}, {"state", {1, 2}}, {"trip", "t"}, {"extra", nullptr}};
  const Args args("login_ui_ready", body);
  EXPECT_EQ(shown(args.text("trip")), "t");
}

TEST(Args, ChannelNumbers) {
  EXPECT_EQ(channel_number("__CHANNEL__:0"), 0u);
  EXPECT_EQ(channel_number("__CHANNEL__:+4294967295"), 4294967295u);
  EXPECT_EQ(channel_number("__CHANNEL__:99999999999999999999999"), std::nullopt);
  EXPECT_EQ(channel_number("__channel__:1"), std::nullopt);
  EXPECT_EQ(channel_number("__CHANNEL__:++1"), std::nullopt);
}

}  // namespace
}  // namespace quorin::commands
