// The one-shot road back to a page.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/shell/responder.h"

namespace quorin::shell {
namespace {

TEST(Responder, OnlyTheFirstAnswerTravelsAcrossCopies) {
  std::vector<Reply> delivered;
  Responder first([&](Reply reply) { delivered.push_back(std::move(reply)); });
  // Copies share one answered state. The return value tells a caller whether its own answer was
  // the one delivered, so `resolve` gives true here and both later rejections give false.
  Responder copy = first;
  EXPECT_FALSE(first.answered());
  EXPECT_TRUE(copy.resolve(42));
  EXPECT_FALSE(first.reject("late"));
  EXPECT_FALSE(copy.reject_value(Json::object()));
  EXPECT_TRUE(first.answered());
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_TRUE(delivered[0].ok);
  EXPECT_EQ(delivered[0].value, 42);
}

TEST(Responder, RacingThreadsDeliverOnce) {
  std::atomic<int> deliveries{0};
  Responder responder([&](Reply) { ++deliveries; });
  std::vector<std::thread> threads;
  // Each thread holds its own copy, so eight copies race for the one shared answer.
  for (int i = 0; i < 8; ++i) threads.emplace_back([responder, i] { responder.resolve(i); });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(deliveries.load(), 1);
}

TEST(Responder, EmptyResponderCountsAsAnswered) {
  // A responder without a callback has nowhere to deliver, so it reports itself as spent and
  // refuses answers.
  Responder none;
  EXPECT_TRUE(none.answered());
  EXPECT_FALSE(none.resolve(1));
}

}  // namespace
}  // namespace quorin::shell
