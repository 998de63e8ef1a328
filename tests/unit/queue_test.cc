// A queue's tasks run one after another in the order pushed, while the
// caller goes on; waiting for a count of them sees all they did, a task
// that throws is reported, and the queue ends only after what was pushed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "threads/threads.h"

namespace {

// A failure that the standard library throws, as it does when memory runs
// out. (A throw of the task's own is more than MinGW's g++ 12 can compile
// with the stack clash protection.)
void Throw() {
  std::string text;
  text.reserve(text.max_size() + 1);
}

TEST(Queue, RunsTasksInOrderAndWaitingSeesThem) {
  std::vector<int> ran;
  threads::Queue queue;
  if (!queue.started()) {
    GTEST_SKIP() << "no threads on this platform";
  }
  for (int i = 0; i < 100; ++i) {
    queue.Push([&ran, i] { ran.push_back(i); });
  }
  EXPECT_TRUE(queue.WaitFor(100));
  ASSERT_EQ(ran.size(), 100U);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(ran[static_cast<std::size_t>(i)], i);
  }
}

TEST(Queue, ATaskThatThrowsIsReportedAndTheNextStillRun) {
  int after = 0;
  threads::Queue queue;
  if (!queue.started()) {
    GTEST_SKIP() << "no threads on this platform";
  }
  queue.Push([] {});
  EXPECT_TRUE(queue.WaitFor(1));
  queue.Push(Throw);
  queue.Push([&] { ++after; });
  EXPECT_FALSE(queue.WaitFor(3));
  EXPECT_EQ(after, 1);
}

TEST(Queue, EndsAfterTheTasksPushed) {
  int ran = 0;
  {
    threads::Queue queue;
    if (!queue.started()) {
      GTEST_SKIP() << "no threads on this platform";
    }
    for (int i = 0; i < 10; ++i) {
      queue.Push([&] { ++ran; });
    }
  }
  EXPECT_EQ(ran, 10);
}

}  // namespace
