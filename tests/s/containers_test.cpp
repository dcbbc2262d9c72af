/*
 * Pins down the storage layout, the bounds checks and the reset behaviour of a resizable
 * two-dimensional array and of a fixed-capacity vector that keeps its elements inline. The layout
 * cases read raw memory, so reordering or padding the members breaks them even if the public calls
 * still work. The death tests match the text of the failed assertion, which makes the wording of
 * each guard part of what is tested.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "s/ary2d.h"
#include "s/vector_stack_allocated.h"

namespace {

TEST(Ary2d, ElementLivesAtColumnPlusRowTimesDim2) {
  ary2d<int> a(3, 5);
  EXPECT_EQ(a.dim1(), 3);
  EXPECT_EQ(a.dim2(), 5);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 5; ++c) a(r, c) = r * 100 + c;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 5; ++c) EXPECT_EQ(a.data()[c + r * a.dim2()], r * 100 + c);
}

TEST(Ary2d, ResizeAndFill) {
  ary2d<int> a;
  a.resize(4, 2);
  a.fill(7);
  int sum = 0;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 2; ++c) sum += a(r, c);
  EXPECT_EQ(sum, 56);
  a.resize(2, 2);  // a resize starts from value-initialised elements
  // Offset 1 + 1 * 2 = 3 held a 7 before the resize, so a leftover value would show here.
  EXPECT_EQ(a(1, 1), 0);
}

TEST(Ary2dDeathTest, OutOfRangeAccessReportsItsText) {
  ary2d<int> a(2, 3);
  const char* expected = "in_range\\(a,b\\) && \"out of range\".*s/ary2d";
  EXPECT_DEATH(a(2, 0), expected);
  // Column 3 maps to offset 3, still inside the six elements, so each index needs its own check.
  EXPECT_DEATH(a(0, 3), expected);
  EXPECT_DEATH(a(-1, 0), expected);
  EXPECT_DEATH(a(0, -1), expected);
}

using Vec = vector_stack_allocated<int, 4>;

TEST(VectorStackAllocated, PushBackPopClear) {
  Vec v;
  EXPECT_EQ(v.size(), 0u);
  for (int i = 0; i < 4; ++i) v.push_back(i * 10);
  EXPECT_EQ(v.size(), 4u);
  EXPECT_EQ(v[2], 20);
  EXPECT_EQ(v.back(), 30);
  v.pop_back();
  EXPECT_EQ(v.back(), 20);
  v.clear();
  EXPECT_EQ(v.size(), 0u);
}

TEST(VectorStackAllocated, LayoutIsSizeThenInlineElements) {
  static_assert(sizeof(Vec) == 4 + 4 * sizeof(int));
  static_assert(std::is_trivially_copyable_v<Vec>);
  Vec v;
  v.push_back(5);
  std::uint32_t size;
  std::memcpy(&size, &v, 4);
  EXPECT_EQ(size, 1u);
}

TEST(VectorStackAllocated, ByteCopyOfFullVectorIsEqual) {
  Vec a;
  for (int i = 0; i < 4; ++i) a.push_back(i + 1);
  Vec b;
  // A plain byte copy is valid only because Vec is trivially copyable, as asserted in the layout
  // test.
  std::memcpy(static_cast<void*>(&b), &a, sizeof a);
  ASSERT_EQ(b.size(), a.size());
  for (std::uint32_t i = 0; i < a.size(); ++i) EXPECT_EQ(b[i], a[i]);
  EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
}

// Each death statement runs in a child process, so v stays empty for the first three checks and
// still holds four elements for the last.
TEST(VectorStackAllocatedDeathTest, EachGuardFiresWithItsText) {
  Vec v;
  EXPECT_DEATH(v[0], "i<_size && \"out of range\".*s/vector_stack_allocated");
  EXPECT_DEATH(v.back(), "_size>0 && \"empty vector\".*s/vector_stack_allocated");
  EXPECT_DEATH(v.pop_back(), "_size>0 && \"pop_back from empty vector_s\".*s/vector_stack_allocated");
  for (int i = 0; i < 4; ++i) v.push_back(i);
  EXPECT_DEATH(v.push_back(9), "_size<max_capacity && \"out of capacity\".*s/vector_stack_allocated");
  EXPECT_DEATH(v[4], "i<_size && \"out of range\"");
}

}  // namespace
