// The door into the GUI thread and the helper-process starter.
#include "platform/linux/ChildProcess.h"
#include "platform/linux/WakeQueue.h"
#include "support/TempTree.h"

#include <poll.h>
#include <signal.h>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace larkspin {
namespace {

// Checks the queue that carries work from other threads to the one calling runPending, and the
// starting and collecting of helper processes. A post makes the queue's descriptor readable, and
// runPending runs what is waiting and returns how many functions it ran. For processes,
// spawnProgram gives a pid or nothing, and that pid is either waited for directly or adopted by a
// reaper that polls.
TEST(WakeQueue, RunsEveryPostOnceInEachThreadsOrder) {
  WakeQueue queue;
  constexpr int kThreads = 4;
  constexpr int kPosts = 500;
  std::vector<std::vector<int>> seen(kThreads);  // touched only by runPending's thread
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&queue, &seen, t] {
      for (int i = 0; i < kPosts; ++i) queue.post([&seen, t, i] { seen[static_cast<size_t>(t)].push_back(i); });
    });
  }
  size_t ran = 0;
  // Joining first means all 2000 posts are queued, so a single pass must run them all.
  for (auto& thread : threads) thread.join();
  ran += queue.runPending();
  EXPECT_EQ(ran, static_cast<size_t>(kThreads * kPosts));
  for (const auto& list : seen) {
    ASSERT_EQ(list.size(), static_cast<size_t>(kPosts));
    // Order is promised within one posting thread only; how the threads interleave is left open.
    for (int i = 0; i < kPosts; ++i) EXPECT_EQ(list[static_cast<size_t>(i)], i);
  }
}

TEST(WakeQueue, APostMakesTheDescriptorReadableAndRunningClearsIt) {
  WakeQueue queue;
  ASSERT_GE(queue.descriptor(), 0);
  pollfd fd{queue.descriptor(), POLLIN, 0};
  EXPECT_EQ(::poll(&fd, 1, 0), 0);
  queue.post([] {});
  EXPECT_EQ(::poll(&fd, 1, 0), 1);
  EXPECT_EQ(queue.runPending(), 1u);
  fd.revents = 0;
  // Were the descriptor still readable, a loop polling it would wake again at once with nothing to
  // do.
  EXPECT_EQ(::poll(&fd, 1, 0), 0);
}

TEST(WakeQueue, WhatAPostedFunctionPostsRunsOnTheNextPass) {
  WakeQueue queue;
  int inner = 0;
  // The inner post waits for the next pass, so a function that keeps posting itself cannot hold
  // runPending for ever.
  queue.post([&] { queue.post([&] { ++inner; }); });
  queue.post(nullptr);  // ignored
  EXPECT_EQ(queue.runPending(), 1u);
  EXPECT_EQ(inner, 0);
  EXPECT_EQ(queue.runPending(), 1u);
  EXPECT_EQ(inner, 1);
  EXPECT_EQ(queue.runPending(), 0u);
}

TEST(ChildProcess, ArgumentsArriveVerbatimWithoutAShell) {
  testing::TempTree tree;
  // A shell would split this at the semicolon and run the touch inside $(...), leaving a file
  // named pwned.
  const std::string name = "a;b $(touch pwned) `id` & 'c'";
  const auto pid = spawnProgram({"touch", (tree.root() / name).string()});
  ASSERT_TRUE(pid.has_value());
  // The wait comes before the file checks, as the child may not have created anything yet.
  EXPECT_EQ(waitForChild(*pid), 0);
  EXPECT_TRUE(std::filesystem::exists(tree.root() / name));
  EXPECT_FALSE(std::filesystem::exists("pwned"));
  EXPECT_FALSE(std::filesystem::exists(tree.root() / "pwned"));
}

TEST(ChildProcess, MissingProgramsAndEmptyCommandsFailQuietly) {
  EXPECT_FALSE(spawnProgram({}).has_value());
  EXPECT_FALSE(spawnProgram({""}).has_value());
  const auto pid = spawnProgram({"larkspin-no-such-program-anywhere"});
  if (pid) {
    EXPECT_NE(waitForChild(*pid), 0);
  }  // glibc may report it as exit 127
}

TEST(ChildProcess, TheReaperCollectsEndedChildrenWithoutBlocking) {
  ChildReaper reaper;
  const auto pid = spawnProgram({"true"});
  ASSERT_TRUE(pid.has_value());
  reaper.adopt(*pid);
  // Long enough that a reap which blocked on this child would visibly stall the test.
  const auto sleeper = spawnProgram({"sleep", "30"});
  ASSERT_TRUE(sleeper.has_value());
  reaper.adopt(*sleeper);
  // `true` ends on its own; wait for that through the reaper alone.
  while (reaper.pending() == 2) {
    reaper.reap();
    std::this_thread::yield();
  }
  EXPECT_EQ(reaper.pending(), 1u) << "the sleeper is still running and was not waited for";
  ::kill(*sleeper, SIGKILL);
  // Takes the exit status away from the reaper, which must then drop a pid it can no longer wait
  // for.
  waitForChild(*sleeper);
  reaper.reap();
  EXPECT_EQ(reaper.pending(), 0u) << "a child reaped elsewhere is forgotten";
}

}  // namespace
}  // namespace larkspin
