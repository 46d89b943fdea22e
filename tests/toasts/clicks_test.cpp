// A click on its way to the page, on a clock the test moves: once within 5 s, again after; parked
// before the page is ready and delivered 1.5 s after it said so, only the newest.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <vector>

#include "src/toasts/clicks.h"

namespace quorin::toasts {
namespace {

using namespace std::chrono_literals;

class HandClock final : public ClickClock {
 public:
  std::chrono::steady_clock::time_point now() override {
    std::lock_guard lock(mutex_);
    return now_;
  }
  void sleep_for(std::chrono::milliseconds span) override {
    std::unique_lock lock(mutex_);
    const auto until = now_ + span;
    ++sleepers_;
    moved_.notify_all();
    moved_.wait(lock, [&] { return now_ >= until; });
    --sleepers_;
  }
  void advance(std::chrono::milliseconds by) {
    std::lock_guard lock(mutex_);
    now_ += by;
    moved_.notify_all();
  }
  bool wait_for_sleeper() {
    std::unique_lock lock(mutex_);
    return moved_.wait_for(lock, 10s, [&] { return sleepers_ > 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable moved_;
  std::chrono::steady_clock::time_point now_{std::chrono::hours(1000)};
  int sleepers_ = 0;
};

struct Seen {
  std::mutex mutex;
  std::condition_variable told;
  int forward = 0;
  std::vector<records::ToastClick> page;

  bool wait_for_page(std::size_t count) {
    std::unique_lock lock(mutex);
    return told.wait_for(lock, 10s, [&] { return page.size() >= count; });
  }
};

class ToastClicks : public ::testing::Test {
 protected:
  std::shared_ptr<HandClock> clock = std::make_shared<HandClock>();
  std::shared_ptr<Seen> seen = std::make_shared<Seen>();
  std::shared_ptr<ToastClickState> state =
      std::make_shared<ToastClickState>(ClickRoad{[seen = seen] {
                                                    std::lock_guard lock(seen->mutex);
                                                    ++seen->forward;
                                                  },
                                                  [seen = seen](const records::ToastClick& click) {
                                                    std::lock_guard lock(seen->mutex);
                                                    seen->page.push_back(click);
                                                    seen->told.notify_all();
                                                  }},
                                        clock);
};

TEST_F(ToastClicks, TheSameClickWithinFiveSecondsGoesOnceAndAgainAfter) {
  state->page_ready = true;
  const records::ToastClick click{4, "dm-1", "p.0", "/u"};
  on_toast_click(*state, click);
  clock->advance(4999ms);
  on_toast_click(*state, click);
  EXPECT_EQ(seen->forward, 1) << "a double delivery moves no window";
  EXPECT_EQ(seen->page.size(), 1u);

  on_toast_click(*state, records::ToastClick{5, "dm-1", "p.0", "/u"});
  EXPECT_EQ(seen->page.size(), 2u) << "another toast within the 5 s";
  on_toast_click(*state, records::ToastClick{4, "dm-1", "p.1", "/u"});
  EXPECT_EQ(seen->page.size(), 3u) << "another session's toast";

  clock->advance(5000ms);
  on_toast_click(*state, click);
  EXPECT_EQ(seen->page.size(), 4u);
  EXPECT_EQ(seen->forward, 4);
}

TEST_F(ToastClicks, WithoutAClickOnlyTheWindowComesForward) {
  state->page_ready = true;
  on_toast_click(*state, std::nullopt);
  on_toast_click(*state, std::nullopt);
  EXPECT_EQ(seen->forward, 2);
  EXPECT_TRUE(seen->page.empty());
}

TEST_F(ToastClicks, ClicksBeforeThePageIsReadyArriveAfterItOnlyTheNewest) {
  on_toast_click(*state, records::ToastClick{1, "a", "s", ""});
  on_toast_click(*state, records::ToastClick{2, "b", "s", ""});
  EXPECT_EQ(seen->forward, 2);
  EXPECT_TRUE(seen->page.empty()) << "parked";

  on_page_ready(state);
  ASSERT_TRUE(clock->wait_for_sleeper());
  clock->advance(1499ms);
  EXPECT_TRUE(seen->page.empty()) << "not before 1.5 s";
  clock->advance(1ms);
  ASSERT_TRUE(seen->wait_for_page(1));
  EXPECT_EQ(seen->page[0].id, 2u);

  // Ready now: the next click goes at once, and a second ready report has nothing left to send.
  on_toast_click(*state, records::ToastClick{3, "c", "s", ""});
  EXPECT_EQ(seen->page.size(), 2u);
  on_page_ready(state);
  clock->advance(10s);
  EXPECT_EQ(seen->page.size(), 2u);
}

}  // namespace
}  // namespace quorin::toasts
