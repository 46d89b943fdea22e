/*
 * Checks which command names exist, which of two dispatchers serves each, and which bodies a guard
 * turns away before a handler runs. Apart from the check of the table itself, a test builds a
 * ProbeChain, whose arms are generated from kCommandTable, sends calls through run_chain and
 * compares the verdict, the reply and the list of arms that ran. That list grows across the calls
 * made on one chain, so its order and length show whether each call ran the one arm it should. The
 * guard cases use body_of_size for bodies that end right at the budget or one byte past it.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "records/encoding.h"
#include "src/lib/commands/command_table.h"
#include "src/lib/commands/dispatch.h"
#include "tests/commands/probe.h"

namespace quorin::commands {
namespace {

using shell::Json;
using testing::make_call;

struct Hit {
  Dispatcher dispatcher;
  std::string name;
  // Comparing whole vectors of hits checks dispatcher, name and order at once, so a missing, extra
  // or swapped call shows up as a mismatch.
  bool operator==(const Hit&) const = default;
};

// Both dispatchers with a probe arm for every listed name: each arm records that it ran and
// answers with its name.
struct ProbeChain {
  ProbeChain() {
    std::vector<Route> media_routes, main_routes;
    for (const auto& entry : kCommandTable) {
      // The arm copies entry but reaches the chain through this, so a ProbeChain has to stay where
      // it was built: arms in a copied chain would still write to the hits of the first one.
      Arm arm = [this, entry](shell::Invocation& call) {
        hits.push_back({entry.dispatcher, std::string(entry.name)});
        call.responder.resolve(std::string(entry.name));
      };
      (entry.dispatcher == Dispatcher::media ? media_routes : main_routes).push_back({entry.name, std::move(arm)});
    }
    media = CommandTable(std::move(media_routes));
    main = CommandTable(std::move(main_routes));
  }

  // The chain's verdict and the reply, which the shell would give as not found on false.
  std::pair<bool, shell::Reply> call(const std::string& name, shell::Body body) {
    auto call = make_call(name, std::move(body));
    bool handled = run_chain(media, main, call.invocation);
    // A false verdict means that nothing has answered, so this reject supplies the reply that wait
    // needs below. A name the guard turns down counts as handled: run_chain returns true and the
    // refusal is already on its way.
    if (!handled) call.invocation.responder.reject("Command " + name + " not found");
    return {handled, call.wait()->reply};
  }

  std::vector<Hit> hits;
  CommandTable media;
  CommandTable main;
};

// {"x":"…"} whose compact form takes exactly `size` bytes, the text mostly of three-byte characters.
Json body_of_size(std::size_t size) {
  // size has to be at least 8, or the unsigned subtraction wraps. For a size of 15 the text gets 7
  // bytes: two euro signs make 6 and one 'a' fills the last.
  const std::size_t text_bytes = size - 8;  // {"x":""}
  std::string text;
  while (text.size() + 3 <= text_bytes) text += "€";
  text.append(text_bytes - text.size(), 'a');
  Json body{{"x", text}};
  EXPECT_EQ(body.dump().size(), size);
  return body;
}

TEST(CommandTable, ListsSixtyTwoDistinctNamesInTwoDisjointDispatchers) {
  std::set<std::string_view> names;
  std::size_t media = 0, voice_media = 0, voice_main = 0;
  for (const auto& entry : kCommandTable) {
    EXPECT_TRUE(names.insert(entry.name).second) << entry.name;
    const bool voice = entry.name.starts_with("native_voice_");
    if (entry.dispatcher == Dispatcher::media) {
      ++media;
      voice_media += voice;
      EXPECT_TRUE(entry.path == ReplyPath::posted || entry.path == ReplyPath::two_stage) << entry.name;
    } else {
      voice_main += voice;
      EXPECT_TRUE(entry.path == ReplyPath::at_once || entry.path == ReplyPath::task) << entry.name;
    }
  }
  EXPECT_EQ(names.size(), 62u);
  EXPECT_EQ(media, kMediaCommands);
  // Voice names are split 12 to 6 over both dispatchers, so the prefix alone does not tell which
  // of them serves a command.
  EXPECT_EQ(voice_media, 12u);
  EXPECT_EQ(voice_main, 6u);
  // The media commands come first, and each dispatcher lists its names in byte order.
  for (std::size_t i = 1; i < kCommandTable.size(); ++i) {
    // At this index the pair would be the last media name and the first main name, and the byte
    // order starts afresh there.
    if (i == kMediaCommands) continue;
    EXPECT_LT(kCommandTable[i - 1].name, kCommandTable[i].name);
  }
  EXPECT_EQ(kCommandTable[kMediaCommands - 1].dispatcher, Dispatcher::media);
  EXPECT_EQ(kCommandTable[kMediaCommands].dispatcher, Dispatcher::main);
}

TEST(CommandTable, EveryNameReachesItsDispatchersArmInOrder) {
  ProbeChain chain;
  std::vector<Hit> expected;
  for (const auto& entry : kCommandTable) {
    auto [handled, reply] = chain.call(std::string(entry.name), Json::object());
    EXPECT_TRUE(handled) << entry.name;
    EXPECT_EQ(reply.value, entry.name);
    expected.push_back({entry.dispatcher, std::string(entry.name)});
  }
  // Equal lists mean that each call ran one arm, once, in the dispatcher the table gives for it.
  EXPECT_EQ(chain.hits, expected);
}

TEST(CommandTable, NamesMatchByteForByte) {
  ProbeChain chain;
  // These calls carry a small empty object, so the guard lets the native_voice_ names through and
  // the lookup itself is tested: a letter too few or too many, another case, a trailing space and
  // an empty name all miss.
  for (const std::string name :
       {"native_voice_", "Native_voice_start", "native_voice_start ", "native_voice_star", "native_voice_startx",
        "DIAGNOSE", "diagnos", "", "frame_bench_start", "frame_bench_stop", "frame_bench_report", "frame_bench_wanted",
        "screen_probe_wanted"}) {
    auto [handled, reply] = chain.call(name, Json::object());
    EXPECT_FALSE(handled) << name;
    EXPECT_EQ(reply.value, "Command " + name + " not found");
  }
  EXPECT_TRUE(chain.hits.empty());
}

TEST(NativeVoiceGuard, ScreensOnlyNativeVoiceNames) {
  ProbeChain chain;
  const Json oversized = body_of_size(kNativeVoiceBodyBudget + 1);
  // Collects just the names outside the prefix: 62 minus the 12 and 6 voice names leaves 44 arms
  // that may run.
  std::vector<Hit> expected;
  for (const auto& entry : kCommandTable) {
    auto [handled, reply] = chain.call(std::string(entry.name), oversized);
    EXPECT_TRUE(handled) << entry.name;
    if (entry.name.starts_with("native_voice_")) {
      EXPECT_FALSE(reply.ok);
      EXPECT_EQ(reply.value, "invalid native voice IPC body") << entry.name;
    } else {
      EXPECT_TRUE(reply.ok) << entry.name;
      expected.push_back({entry.dispatcher, std::string(entry.name)});
    }
  }
  EXPECT_EQ(chain.hits, expected);

  // A name that only looks like one passes the guard and is not found.
  auto [handled, reply] = chain.call("Native_voice_start", oversized);
  // The guard compares the prefix byte for byte, so the capital N takes this oversized body past
  // it to the lookup, where no arm matches.
  EXPECT_FALSE(handled);
  // The prefix alone is screened.
  std::tie(handled, reply) = chain.call("native_voice_", oversized);
  // With the small body in NamesMatchByteForByte the same name was not found; here the guard
  // answers first, so the chain counts the call as handled.
  EXPECT_TRUE(handled);
  EXPECT_EQ(reply.value, "invalid native voice IPC body");
}

TEST(NativeVoiceGuard, BudgetIsCountedAsCompactJson) {
  ProbeChain chain;
  struct Case {
    const char* what;
    shell::Body body;
    bool passes;
  };
  // Eight characters that the writer escapes into 20 bytes: quote, reverse solidus, the five short
  // escapes and one \u00XX.
  const std::string escaped = "\"\\\b\f\n\r\t\x01";
  const auto escaping = [&](std::size_t written) {
    // Three copies of escaped are 24 characters in memory but 60 bytes when written, and the frame
    // adds 8. The body is thus written 36 bytes longer than its unescaped text, so the case one
    // byte over the budget would pass if the guard counted unescaped bytes.
    return Json{{"x", std::string(written - 8 - 60, 'a') + escaped + escaped + escaped}};
  };
  // The second field adds ,"v":0.1 which is 8 bytes, so the text comes from a body 8 bytes
  // smaller. A longer spelling such as 0.10000000000000001 would take the whole past the budget.
  const auto with_number = Json{{"x", body_of_size(kNativeVoiceBodyBudget - 8)["x"]}, {"v", 0.1}};
  EXPECT_EQ(escaping(kNativeVoiceBodyBudget).dump().size(), kNativeVoiceBodyBudget);
  EXPECT_EQ(with_number.dump().size(), kNativeVoiceBodyBudget);
  // Each \x1f is written as six bytes, so 30,000 of them come to 180,008 with the frame. A null
  // body is JSON too and takes four bytes. Raw bytes are refused whatever they hold: the two bytes
  // {} would parse as JSON and an empty buffer exceeds no size, yet both fail.
  const std::vector<Case> cases{
      {"exactly the budget", body_of_size(kNativeVoiceBodyBudget), true},
      {"one byte over", body_of_size(kNativeVoiceBodyBudget + 1), false},
      {"escapes at the budget", escaping(kNativeVoiceBodyBudget), true},
      {"escapes count as written", escaping(kNativeVoiceBodyBudget + 1), false},
      {"numbers as their shortest text", with_number, true},
      {"30,000 control characters", Json{{"x", std::string(30'000, '\x1f')}}, false},
      {"null", Json(), true},
      {"raw bytes", shell::Bytes{'{', '}'}, false},
      {"empty raw bytes", shell::Bytes{}, false},
  };
  for (const auto& c : cases) {
    // All cases share the chain, so hits must be emptied for the count below to speak of this case
    // alone.
    chain.hits.clear();
    auto [handled, reply] = chain.call("native_voice_set_mic", c.body);
    EXPECT_TRUE(handled) << c.what;
    EXPECT_EQ(reply.ok, c.passes) << c.what;
    EXPECT_EQ(chain.hits.size(), c.passes ? 1u : 0u) << c.what;
    if (!c.passes) {
      EXPECT_EQ(reply.value, "invalid native voice IPC body") << c.what;
    }
  }
}

TEST(NativeVoiceGuard, RawBytesPassToOtherCommands) {
  ProbeChain chain;
  // The refusal of raw bytes is tied to the native_voice_ prefix: here three bytes that are not
  // JSON reach the arm.
  auto [handled, reply] = chain.call("save_download", shell::Bytes{1, 2, 3});
  EXPECT_TRUE(handled);
  EXPECT_EQ(reply.value, "save_download");
  ASSERT_EQ(chain.hits.size(), 1u);
  EXPECT_EQ(chain.hits[0].dispatcher, Dispatcher::main);
}

}  // namespace
}  // namespace quorin::commands
