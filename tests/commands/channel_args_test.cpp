// Channel arguments decoded into handles that push into the calling page.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/shell/headless/headless_shell.h"
#include "src/lib/commands/reply.h"
#include "tests/commands/probe.h"

namespace quorin::commands {
namespace {

using shell::Bytes;
using shell::ChannelMessage;
using testing::make_call;

std::string shown(std::uint32_t id, const std::optional<ChannelMessage>& message) {
  std::string text = std::to_string(id) + ":";
  if (!message) return text + "end";
  if (const auto* record = std::get_if<Json>(&*message)) return text + record->dump();
  return text + "bytes:" + std::to_string(std::get<Bytes>(*message).size());
}

// A call from "main" whose page channels note what reaches them.
struct CallWithChannels {
  explicit CallWithChannels(Json args) : call(make_call("screen_audio_start", std::move(args))) {
    call.invocation.channels = [this](std::uint32_t id, std::optional<ChannelMessage> message) {
      carried.push_back(shown(id, message));
      return true;
    };
  }
  testing::Call call;
  std::vector<std::string> carried;
};

std::string bare_invalid(const std::string& value) {
  return "invalid channel value `" + value + "`, expected a string in the `__CHANNEL__:ID` format";
}

TEST(ChannelArguments, ARequiredChannelBecomesAHandleIntoTheCallingPage) {
  CallWithChannels valid(Json{{"stream", "__CHANNEL__:+9"}});
  auto stream = page_channel(valid.call.invocation, "stream");
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->id(), 9u);
  ASSERT_TRUE(stream->push(Json{{"seq", 1}}));
  stream->close();
  EXPECT_EQ(valid.carried, (std::vector<std::string>{R"(9:{"seq":1})", "9:end"}));

  struct Case {
    const char* name;
    Json args;
    std::string refusal;
  };
  const std::vector<Case> refused = {
      {"malformed, unwrapped", Json{{"stream", "__CHANNEL__:x"}}, bare_invalid("__CHANNEL__:x")},
      {"absent, wrapped", Json::object(),
       "invalid args `stream` for command `screen_audio_start`: command screen_audio_start missing required key "
       "stream"},
      {"a number, wrapped", Json{{"stream", 9}},
       "invalid args `stream` for command `screen_audio_start`: invalid type: integer `9`, expected a string"},
  };
  for (const auto& each : refused) {
    CallWithChannels call(each.args);
    auto stream_of = page_channel(call.call.invocation, "stream");
    ASSERT_FALSE(stream_of) << each.name;
    EXPECT_EQ(stream_of.error(), each.refusal) << each.name;
  }
}

TEST(ChannelArguments, AnOptionalChannelIsNoneWhenAbsentOrNullAndRefusedInsideTheWrapper) {
  for (const Json& args : {Json::object(), Json{{"status", nullptr}}}) {
    CallWithChannels call(args);
    auto status = optional_page_channel(call.call.invocation, "status");
    ASSERT_TRUE(status) << args;
    EXPECT_FALSE(status->has_value()) << args;
  }
  CallWithChannels given(Json{{"status", "__CHANNEL__:4"}});
  auto status = optional_page_channel(given.call.invocation, "status");
  ASSERT_TRUE(status && *status);
  ASSERT_TRUE((*status)->push(Json{{"code", "route-ready"}}));
  EXPECT_EQ(given.carried, std::vector<std::string>{R"(4:{"code":"route-ready"})"});

  CallWithChannels malformed(Json{{"status", "4"}});
  auto refused = optional_page_channel(malformed.call.invocation, "status");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "invalid args `status` for command `screen_audio_start`: " + bare_invalid("4"));
}

// A command of the task path that pushes into its `stream` from the task and answers when done.
TEST(ChannelArguments, ATaskPushesIntoThePageForTheLifeOfItsRequest) {
  Runtime runtime({2, 1, nullptr});
  ASSERT_TRUE(runtime.start());
  shell::ShellSpec spec;
  spec.access = [](const shell::AccessRequest&) { return true; };
  spec.invoke = [&runtime](shell::Invocation& call) {
    task(runtime, call, [](shell::Invocation& inside) -> Outcome {
      auto stream = page_channel(inside, "stream");
      if (!stream) return records::fail(stream.error());
      for (const auto& message : {ChannelMessage{Json{{"event", "Started"}}}, ChannelMessage{Bytes{7, 7}},
                                  ChannelMessage{Json{{"event", "Finished"}}}}) {
        auto pushed = std::visit([&](const auto& value) { return stream->push(value); }, message);
        if (!pushed) return records::fail(pushed.error());
      }
      return Json(nullptr);
    });
    return true;
  };
  shell::headless::HeadlessShell host(std::move(spec));
  ASSERT_TRUE(host.start({}));
  shell::WindowOptions main;
  main.label = "main";
  ASSERT_TRUE(host.create_window(main));
  auto reply = host.invoke("main", "quorin://localhost/index.html", "stream_test", Json{{"stream", "__CHANNEL__:12"}});
  ASSERT_EQ(reply.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_TRUE(reply.get().ok);
  EXPECT_TRUE(runtime.stop(std::chrono::seconds(5)));
  host.run_pending();
  std::vector<std::string> delivered;
  for (const auto& delivery : host.window("main")->channel_messages)
    delivered.push_back(shown(delivery.id, delivery.message));
  EXPECT_EQ(delivered, (std::vector<std::string>{R"(12:{"event":"Started"})", "12:bytes:2",
                                                 R"(12:{"event":"Finished"})", "12:end"}));
}

}  // namespace
}  // namespace quorin::commands
