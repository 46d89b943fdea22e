// The page's channels as native code holds them, over a recording road and over the headless shell.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/shell/page_channel.h"
#include "shell_fixture.h"

namespace quorin::shell {
namespace {

using testing::main_only_spec;
using testing::started;

// An empty optional is the end mark of a channel. Bytes are shown by size alone, so Bytes(4, 0)
// reads "bytes:4", while a record is shown as its JSON text.
std::string shown(const std::optional<ChannelMessage>& message) {
  if (!message) return "end";
  if (const auto* record = std::get_if<Json>(&*message)) return record->dump();
  return "bytes:" + std::to_string(std::get<Bytes>(*message).size());
}

// What a road carried, as text: the record, "bytes:<n>" or "end", each after "<id>:".
struct Carried {
  std::vector<std::string> items;
  // Set to false, it makes the road answer false and record nothing, as for a page that has gone.
  bool page_there = true;

  // The lambda holds this, so a Carried must outlive every channel made from it: the last copy of
  // an open channel still sends its end through the road. The tests declare Carried first for that
  // reason.
  ChannelRoad road() {
    return [this](std::uint32_t id, std::optional<ChannelMessage> message) {
      if (!page_there) return false;
      items.push_back(std::to_string(id) + ":" + shown(message));
      return true;
    };
  }
};

// Gives the error text and not a bool, so a failed comparison prints which error came back.
std::string failure(const std::expected<void, std::string>& pushed) { return pushed ? "ok" : pushed.error(); }

// Copies share one channel: pushes through either land in one sequence, and closing either shuts
// both. Two closes give a single "7:end", and the push after them never reaches the road.
TEST(PageChannel, CarriesRecordsAndBytesInOrderThenRefusesOnceClosed) {
  Carried carried;
  PageChannel channel(7, carried.road());
  PageChannel copy = channel;
  EXPECT_EQ(failure(channel.push(Json{{"n", 1}})), "ok");
  EXPECT_EQ(failure(copy.push(Bytes{1, 2, 3})), "ok");
  EXPECT_EQ(failure(channel.push(Json{{"n", 2}})), "ok");
  copy.close();
  channel.close();
  EXPECT_FALSE(channel.open());
  EXPECT_EQ(failure(channel.push(Json{{"n", 3}})), std::string(kChannelClosed));
  EXPECT_EQ(carried.items, (std::vector<std::string>{R"(7:{"n":1})", "7:bytes:3", R"(7:{"n":2})", "7:end"}));
}

TEST(PageChannel, TheLastCopyToGoEndsAnOpenChannel) {
  Carried carried;
  {
    PageChannel channel(3, carried.road());
    PageChannel copy = channel;
    { PageChannel gone = std::move(copy); }
    // Moving copy into gone and letting gone end does not end the channel, as this holder is still
    // there. "3:end" comes when the outer block closes.
    EXPECT_TRUE(channel.open());
    EXPECT_EQ(carried.items, std::vector<std::string>{});
  }
  EXPECT_EQ(carried.items, std::vector<std::string>{"3:end"});
}

TEST(PageChannel, APageThatIsGoneShutsTheChannel) {
  Carried carried;
  PageChannel channel(1, carried.road());
  carried.page_there = false;
  // A plain false from the road means the page is gone, and the channel shuts for good. The next
  // push fails the same way although page_there is true again.
  EXPECT_EQ(failure(channel.push(Json{{"late", true}})), std::string(kChannelPageGone));
  carried.page_there = true;
  EXPECT_EQ(failure(channel.push(Bytes{})), std::string(kChannelPageGone));
  EXPECT_FALSE(channel.open());
  {
    // A channel built without a road is usable: its pushes report a missing page.
    PageChannel nowhere;
    EXPECT_EQ(failure(nowhere.push(Json{})), std::string(kChannelPageGone));
  }
  EXPECT_EQ(carried.items, std::vector<std::string>{});
}

// Carried has no lock, so the test relies on the channel calling its road from one thread at a
// time. Four threads with 200 pushes each must leave exactly 800 items.
TEST(PageChannel, PushesFromSeveralThreadsKeepEachThreadsOrder) {
  Carried carried;
  PageChannel channel(2, carried.road());
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([channel, t] {
      for (int n = 0; n < 200; ++n) (void)channel.push(Json{{"t", t}, {"n", n}});
    });
  }
  for (auto& thread : threads) thread.join();
  ASSERT_EQ(carried.items.size(), 800u);
  std::vector<int> next(4, 0);
  for (const auto& item : carried.items) {
    // Items start with "2:", so dropping two characters leaves the JSON. A channel id of more than
    // one digit would need a longer cut.
    auto record = Json::parse(item.substr(2));
    // Each thread has its own counter that must run 0, 1, 2 and so on; how the threads interleave
    // is left open.
    EXPECT_EQ(record["n"], next[record["t"].get<int>()]++) << item;
  }
}

// A command that pushes into the page's channel named by `stream` (a number here: the shell
// layer takes numbers, decoding the page's text form is the command layer's).
struct Streaming {
  // Empty until the command has run, so a test must make the call before it pushes.
  std::optional<PageChannel> channel;

  // The handler captures this, so the Streaming object has to outlive the shell; the tests declare
  // it first.
  ShellSpec spec() {
    auto spec = main_only_spec();
    spec.invoke = [this](Invocation& invocation) {
      // invocation.channels is the road back to the calling page. The channel is kept outside the
      // handler, so pushing goes on after the command has been answered.
      channel = PageChannel(std::get<Json>(invocation.body)["stream"].get<std::uint32_t>(), invocation.channels);
      invocation.responder.resolve(nullptr);
      return true;
    };
    return spec;
  }
};

WindowOptions main_window() {
  WindowOptions options;
  options.label = "main";
  options.url = "index.html";
  return options;
}

// Reads the record of "main" without a null check, so the window must exist; the last test calls
// it only when the window was kept.
std::vector<std::string> delivered(const headless::HeadlessShell& shell) {
  std::vector<std::string> shown_items;
  for (const auto& delivery : shell.window("main")->channel_messages)
    shown_items.push_back(std::to_string(delivery.id) + ":" + shown(delivery.message));
  return shown_items;
}

TEST(HeadlessShellChannels, MessagesReachTheCallingPageOnTheMainThreadsQueue) {
  Streaming streaming;
  auto shell = started(streaming.spec());
  ASSERT_TRUE(shell->create_window(main_window()));
  ASSERT_TRUE(testing::call(*shell, "stream", Json{{"stream", 5}}).ok);
  ASSERT_TRUE(streaming.channel->push(Json{{"a", "б"}}));
  ASSERT_TRUE(streaming.channel->push(Bytes(4, 0)));
  streaming.channel->close();
  // A successful push means queued, not delivered. The messages and the end mark reach the page
  // together, in order, on the main thread's turn.
  EXPECT_EQ(delivered(*shell), std::vector<std::string>{});
  shell->run_pending();
  EXPECT_EQ(delivered(*shell), (std::vector<std::string>{R"(5:{"a":"б"})", "5:bytes:4", "5:end"}));
}

TEST(HeadlessShellChannels, RefusedPushesAreNotDeliveredAndTheChannelGoesOn) {
  Streaming streaming;
  auto shell = started(streaming.spec());
  ASSERT_TRUE(shell->create_window(main_window()));
  ASSERT_TRUE(testing::call(*shell, "stream", Json{{"stream", 2}}).ok);
  // The next two pushes will be refused. The third goes through, so a full channel is a passing
  // state, unlike a missing page, and the refused messages are not sent later.
  shell->engine("main")->refused_pushes->store(2);
  EXPECT_EQ(failure(streaming.channel->push(Bytes(3, 0))), std::string(kChannelFull));
  EXPECT_EQ(failure(streaming.channel->push(Json{{"n", 1}})), std::string(kChannelFull));
  EXPECT_TRUE(streaming.channel->open());
  EXPECT_EQ(failure(streaming.channel->push(Json{{"n", 2}})), "ok");
  streaming.channel->close();
  shell->run_pending();
  EXPECT_EQ(delivered(*shell), (std::vector<std::string>{R"(2:{"n":2})", "2:end"}));
}

TEST(PageChannel, ARoadsRefusalOfOneMessageLeavesTheChannelOpen) {
  bool refuse = true;
  std::vector<std::string> carried;
  PageChannel channel(4, [&](std::uint32_t, std::optional<ChannelMessage> message) -> RoadAnswer {
    // Refuses real messages but lets the end mark pass. The text given here becomes the error that
    // push returns, and unlike a plain false it leaves the channel open.
    if (refuse && message) return RoadAnswer::refused("занято");
    carried.push_back(shown(message));
    return true;
  });
  EXPECT_EQ(failure(channel.push(Bytes(2, 0))), "занято");
  EXPECT_TRUE(channel.open());
  refuse = false;
  EXPECT_EQ(failure(channel.push(Bytes(2, 0))), "ok");
  channel.close();
  EXPECT_EQ(carried, (std::vector<std::string>{"bytes:2", "end"}));
}

// Covers both ways a page can go, a new document in the same window and a destroyed window. The
// "queued" message was accepted while the page was there and is still dropped, because the page
// has gone by the time the queue runs.
TEST(HeadlessShellChannels, MessagesToAPageThatIsGoneAreDropped) {
  for (bool reload : {true, false}) {
    SCOPED_TRACE(reload ? "reloaded" : "window destroyed");
    Streaming streaming;
    auto shell = started(streaming.spec());
    ASSERT_TRUE(shell->create_window(main_window()));
    ASSERT_TRUE(testing::call(*shell, "stream", Json{{"stream", 1}}).ok);
    ASSERT_TRUE(streaming.channel->push(Json{{"queued", true}}));
    if (reload) {
      shell->page_loaded("main", testing::local_page);
    } else {
      shell->destroy("main");
    }
    EXPECT_EQ(failure(streaming.channel->push(Json{{"late", true}})), std::string(kChannelPageGone));
    shell->run_pending();
    if (reload) {
      EXPECT_EQ(delivered(*shell), std::vector<std::string>{});
    }
    // Lets go of the last holder after the page has gone, then runs the queue again to show that
    // anything left over is handled without a page.
    streaming.channel.reset();
    shell->run_pending();
  }
}

}  // namespace
}  // namespace quorin::shell
