// The registry of shown toasts: at most 64 tracked, the oldest generation evicted, and the
// service's signals acting only on the notice and generation they name.
#include <gtest/gtest.h>

#include "src/toasts/launch.h"
#include "src/toasts/registry.h"

namespace quorin::toasts {
namespace {

// Session "s" and address "/u" are fixed here, so tests vary just the id and tag and can spell out
// the click they expect back.
std::string launch_of(std::uint32_t id, const std::string& tag) { return launch_argument({id, tag, "s", "/u"}); }

TEST(ToastRegistry, OldestEntryIsTheSmallestGenerationAndNoneWhenEmpty) {
  std::map<std::string, Entry> entries;
  EXPECT_FALSE(oldest_entry(entries));
  // The first number of each entry is its generation. "b" and "c" tie at 2, and a std::map is
  // walked in key order, so "b" is met first.
  entries = {{"a", {5, 1}}, {"b", {2, 2}}, {"c", {2, 3}}, {"d", {9, 4}}};
  EXPECT_EQ(oldest_entry(entries), "b") << "the first met of a tie";
}

TEST(ToastRegistry, The65thToastEvictsTheOldestButKeepsItsServiceId) {
  Registry registry;
  // Each show takes a generation one above the last, so "t0" holds the smallest, and the 65th
  // show, "t64", pushes it out. Service ids run from 100 to 164.
  for (std::uint32_t i = 0; i < 65; ++i) {
    const auto tag = "t" + std::to_string(i);
    record_shown(registry, tag, 100 + i, registry.counter.fetch_add(1), launch_of(i, tag));
  }
  EXPECT_EQ(registry.entries.size(), registry_limit);
  EXPECT_FALSE(registry.entries.contains("t0"));
  EXPECT_TRUE(registry.entries.contains("t64"));
  // Eviction removes the entry but not the tag's service id, so the two maps may differ in size.
  EXPECT_EQ(registry.ids.at("t0"), 100u) << "a withdrawal must still find it";
}

TEST(ToastRegistry, IdsBeyondTheirLimitGoOldestFirst) {
  Registry registry;
  // The loop runs one past the limit. The show of "t0", with service id 1, is the oldest and must
  // leave both maps, while "t1" stays.
  for (std::uint32_t i = 0; i <= notice_limit; ++i) {
    const auto tag = "t" + std::to_string(i);
    record_shown(registry, tag, 1 + i, registry.counter.fetch_add(1), launch_of(i, tag));
  }
  EXPECT_EQ(registry.handlers.size(), notice_limit);
  EXPECT_EQ(registry.ids.size(), notice_limit);
  EXPECT_FALSE(registry.ids.contains("t0"));
  // Handlers are keyed by the service's id, not by tag, and 1 is the id "t0" was given.
  EXPECT_FALSE(registry.handlers.contains(1));
  EXPECT_TRUE(registry.ids.contains("t1"));
}

TEST(ToastRegistry, TheDefaultActionGivesTheClickAndEndsTheTracking) {
  Registry registry;
  record_shown(registry, "dm-1", 7, 0, launch_of(3, "dm-1"));
  // Both refused calls come before the real one, and the entry must survive them, since a
  // successful activation removes it.
  EXPECT_FALSE(activated(registry, 7, "reply")) << "only the default action";
  EXPECT_FALSE(activated(registry, 8, "default")) << "a notice this process never showed";
  EXPECT_TRUE(registry.entries.contains("dm-1"));

  auto activation = activated(registry, 7, "default");
  // Two things are checked: that there was an activation, and that it carries a click. The next
  // test shows the first without the second.
  ASSERT_TRUE(activation && activation->click);
  EXPECT_EQ(activation->click->serialize(), (records::ToastClick{3, "dm-1", "s", "/u"}).serialize());
  EXPECT_FALSE(registry.entries.contains("dm-1"));
}

TEST(ToastRegistry, AnUndecodableLaunchArgumentStillActivatesWithoutAClick) {
  Registry registry;
  record_shown(registry, "x", 1, 0, "garbage");
  auto activation = activated(registry, 1, "default");
  ASSERT_TRUE(activation);
  EXPECT_FALSE(activation->click);
}

TEST(ToastRegistry, CloseReasonsTwoAndThreeEndTheTrackingOneKeepsIt) {
  struct Case {
    std::uint32_t reason;
    bool entry_kept;
    bool id_kept;
  };
  // Reason 4 is the mixed case: the service id is forgotten but the entry stays. The unlisted
  // values 0 and 99 behave like 1 and change nothing.
  const std::vector<Case> cases = {{1, true, true},  {2, false, false}, {3, false, false},
                                   {4, true, false}, {0, true, true},   {99, true, true}};
  for (const auto& c : cases) {
    // A new registry for each row, because reasons 2, 3 and 4 remove state that the next row
    // needs.
    Registry registry;
    record_shown(registry, "tag", 5, 0, launch_of(1, "tag"));
    dismissed(registry, 6, c.reason);  // another notice's
    dismissed(registry, 5, c.reason);
    EXPECT_EQ(registry.entries.contains("tag"), c.entry_kept) << c.reason;
    EXPECT_EQ(registry.ids.contains("tag"), c.id_kept) << c.reason;
  }
}

TEST(ToastRegistry, ALaterShowUnderTheTagIsLeftAloneByTheEarliersSignals) {
  Registry registry;
  record_shown(registry, "tag", 5, 0, launch_of(1, "tag"));
  record_shown(registry, "tag", 6, 1, launch_of(2, "tag"));  // the service gave the replacement a new id
  // Reason 2 would end the tracking if it matched, but id 5 belongs to generation 0 and the entry
  // now holds generation 1.
  dismissed(registry, 5, 2);
  EXPECT_FALSE(activated(registry, 5, "default"));
  ASSERT_TRUE(registry.entries.contains("tag"));
  EXPECT_EQ(registry.entries.at("tag").generation, 1u);

  // The same id again, as servers answer a replacement: the entry is the later generation's.
  record_shown(registry, "tag", 6, 2, launch_of(3, "tag"));
  auto activation = activated(registry, 6, "default");
  ASSERT_TRUE(activation && activation->click);
  // Click id 3 comes from the third launch argument, so the later show replaced the handler that
  // id 6 had before.
  EXPECT_EQ(activation->click->id, 3u);
}

TEST(ToastRegistry, AnIdTheServiceGivesAgainNamesOnlyTheNewNotice) {
  Registry registry;
  record_shown(registry, "old", 5, 0, launch_of(1, "old"));
  record_shown(registry, "new", 5, 1, launch_of(2, "new"));
  // If "old" kept id 5, looking up its id would lead to the notice of "new".
  EXPECT_FALSE(registry.ids.contains("old"));
  EXPECT_EQ(registry.ids.at("new"), 5u);
}

}  // namespace
}  // namespace quorin::toasts
