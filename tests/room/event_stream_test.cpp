// The room's event stream: bounded while its reader lags, and its last event always delivered.
#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>

#include "room/event_stream.h"

namespace {

using quorin::room::EventStream;

TEST(EventStream, HoldsAtMostItsLimitAndStillTakesTheLastEvent) {
  boost::asio::io_context io;
  EventStream<int> stream(io.get_executor());
  for (std::size_t i = 0; i < EventStream<int>::limit; ++i) ASSERT_TRUE(stream.push(static_cast<int>(i)));
  EXPECT_FALSE(stream.push(-1));
  stream.end_with(-2);
  EXPECT_FALSE(stream.push(-3));
  std::vector<int> taken;
  while (auto event = stream.try_next()) taken.push_back(*event);
  ASSERT_EQ(taken.size(), EventStream<int>::limit + 1);
  EXPECT_EQ(taken.front(), 0);
  EXPECT_EQ(taken.back(), -2);
  EXPECT_TRUE(stream.ended());
}

}  // namespace
