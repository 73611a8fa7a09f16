/*
 * Checks a random index picker that remembers its last draw and leaves it out of the next one. Its
 * second argument is a number of candidates counted up from the first, not an upper bound. The
 * memory belongs to the instance and starts at 0, so many tests build a fresh one per trial. The
 * static list function is tested separately, as it needs no instance.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>

#include "engine/core/Errors.h"
#include "util/RandomHelper.h"

namespace {

using Quillmark::Helpers::RandomHelper;

TEST(RandomHelper, TwoCandidatesAlternateFromAFreshInstance) {
  RandomHelper r;
  // With 0 remembered from the start, 1 is the only candidate left, so even this random draw has a
  // fixed result.
  EXPECT_EQ(r.Range(0, 2), 1) << "the first draw avoids 0";
  EXPECT_EQ(r.Range(0, 2), 0);
  EXPECT_EQ(r.Range(0, 2), 1);
}

// With one candidate the exclusion has to give way, or nothing could be returned.
TEST(RandomHelper, ASingleCandidateAlwaysComesBack) {
  RandomHelper r;
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(r.Range(0, 1), 0);
  EXPECT_EQ(r.Range(7, 1), 7);
  // The single draw remembered 7, which is no candidate of Range(0, 2): both values can come.
  std::set<int> seen;
  // A hundred fresh instances, since one draw shows only one value; missing either by chance is
  // practically impossible.
  for (int i = 0; i < 100; ++i) {
    RandomHelper fresh;
    fresh.Range(7, 1);
    seen.insert(fresh.Range(0, 2));
  }
  EXPECT_EQ(seen, (std::set<int>{0, 1}));
}

// Read as a count, Range(3, 3) would draw from 3, 4 and 5; equal arguments are a case of their
// own. Fifty trials make it very unlikely that a forgotten exclusion goes unnoticed, as a repeat
// would come up about once in five.
TEST(RandomHelper, EqualArgumentsReturnMinAndForgetNothing) {
  for (int trial = 0; trial < 50; ++trial) {
    RandomHelper r;
    const int first = r.Range(0, 5);
    EXPECT_EQ(r.Range(3, 3), 3);
    EXPECT_NE(r.Range(0, 5), first) << "the exclusion still holds the draw before Range(3, 3)";
  }
}

TEST(RandomHelper, AFreshInstanceNeverStartsWithZero) {
  std::set<int> seen;
  for (int trial = 0; trial < 300; ++trial)
    seen.insert(RandomHelper().Range(0, 4));
  EXPECT_EQ(seen, (std::set<int>{1, 2, 3}));
}

TEST(RandomHelper, NoImmediateRepeatAndEveryValueComesUp) {
  RandomHelper r;
  int counts[3] = {};
  int last = -1;
  for (int i = 0; i < 3000; ++i) {
    const int v = r.Range(0, 3);
    ASSERT_NE(v, last);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 3);
    ++counts[v];
    last = v;
  }
  // Each value is expected 1000 times in 3000 draws; the tolerance is wide enough that chance
  // alone hardly ever fails it.
  for (int c : counts)
    EXPECT_NEAR(c, 1000, 150);
}

TEST(RandomHelper, OneExclusionAcrossDifferentLists) {
  // An owner drawing for two lists never gets the same index twice in a row.
  RandomHelper r;
  int last = r.Range(0, 2);
  for (int i = 0; i < 200; ++i) {
    // The count switches between 3 and 2, so a remembered 2 is at times no candidate of the next
    // draw.
    const int v = r.Range(0, i % 2 ? 2 : 3);
    ASSERT_NE(v, last);
    last = v;
  }
}

TEST(RandomHelper, ImpossibleRangesAreRefusedAndKeepTheLastValue) {
  RandomHelper r;
  EXPECT_EQ(r.Range(0, 2), 1);
  EXPECT_THROW(r.Range(0, -1), engine::ArgumentError);
  EXPECT_THROW(r.Range(5, 0), engine::ArgumentError);
  EXPECT_THROW(r.Range(INT_MAX, 2), engine::ArgumentError) << "INT_MAX + 1 does not exist";
  EXPECT_EQ(r.Range(0, 2), 0) << "the refused calls left the last value at 1";
  // INT_MAX - 1 with two candidates ends exactly at INT_MAX, the largest range start that still
  // fits two values.
  const int top = r.Range(INT_MAX - 1, 2);
  EXPECT_TRUE(top == INT_MAX - 1 || top == INT_MAX) << "the last two ints are a valid range";
}

TEST(RandomHelper, RandomListsHoldDistinctValuesOfTheRange) {
  // `max` is again a number of candidates, so the values run from min to min + max - 1. The size
  // is `count` limited to 0..max: {0, 3, 10} gives 3 values and {10, 4, -2} gives none.
  struct Case {
    int min, max, count;
    size_t size;
  };
  for (Case c : {Case{0, 5, 3, 3}, Case{0, 3, 10, 3}, Case{0, 0, 3, 0}, Case{0, 5, 0, 0},
                 Case{10, 4, -2, 0}, Case{-3, 4, 4, 4}}) {
    const std::vector<int> list = RandomHelper::RandomList(c.min, c.max, c.count);
    EXPECT_EQ(list.size(), c.size);
    const std::set<int> distinct(list.begin(), list.end());
    EXPECT_EQ(distinct.size(), list.size());
    for (int v : list) {
      EXPECT_GE(v, c.min);
      EXPECT_LT(v, c.min + c.max);
    }
  }
  EXPECT_THROW(RandomHelper::RandomList(0, -1, 2), engine::ArgumentError);
  EXPECT_THROW(RandomHelper::RandomList(INT_MAX, 2, 1), engine::ArgumentError);
}

// Takes only the first element of each list: a shuffle that favours a position would push one of
// the three counts away from 1000.
TEST(RandomHelper, RandomListOrderIsUniform) {
  int firstCounts[3] = {};
  for (int i = 0; i < 3000; ++i)
    ++firstCounts[RandomHelper::RandomList(0, 3, 1)[0]];
  for (int c : firstCounts)
    EXPECT_NEAR(c, 1000, 150);
}

}  // namespace
