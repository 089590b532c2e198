// The scheduler on the millisecond snapshot and the stopwatch on the
// game-step counter.
#include <gtest/gtest.h>

#include <vector>

#include "Engine/util/Timer.h"
#include "Platform/clock.h"

namespace {

class TimerTest : public ::testing::Test {
 protected:
  void TearDown() override { ReleaseManualClock(); }

  static void SetTime(u32 ms) {
    SetManualClock(ms);
    UpdateSystemTime();
  }

  // Starts a scheduler at `start` and walks the clock 1 ms at a time for
  // `span` ms, checking once per millisecond; returns the times it was due.
  static std::vector<u32> DueTimes(f64 period, u32 start, u32 span) {
    SetTime(start);
    Ctimer timer;
    timer.Start(period, 1);
    std::vector<u32> due;
    for (u32 i = 1; i <= span; ++i) {
      SetTime(start + i);
      if (timer.IsDue(0, 0)) due.push_back(start + i);
    }
    return due;
  }
};

TEST_F(TimerTest, SixtyHertzRunsSixteenSeventeenSeventeen) {
  // Due once the snapshot has passed the end of the period, not when it equals it.
  std::vector<u32> expected = {1017, 1034, 1051, 1067, 1084, 1101};
  EXPECT_EQ(DueTimes(1.0 / 60.0, 1000, 101), expected);
  // The carried fraction keeps exactly 60 periods a second over a long run.
  EXPECT_EQ(DueTimes(1.0 / 60.0, 1000, 60001).size(), 3600u);
}

TEST_F(TimerTest, OneSecondNeverDrifts) {
  std::vector<u32> due = DueTimes(1.0, 5000, 100001);
  ASSERT_EQ(due.size(), 100u);
  for (size_t k = 0; k < due.size(); ++k) EXPECT_EQ(due[k], 5000 + 1000 * (k + 1) + 1) << k;
}

TEST_F(TimerTest, KeepsPaceAcrossTheClockWrap) {
  const u32 start = 0xFFFFFFFFu - 500;  // the 32-bit clock wraps half a second in
  std::vector<u32> due = DueTimes(1.0 / 60.0, start, 3001);
  EXPECT_EQ(due.size(), 180u);
  for (size_t k = 1; k < due.size(); ++k) {
    u32 gap = due[k] - due[k - 1];
    EXPECT_TRUE(gap == 16 || gap == 17) << "gap " << gap << " at " << due[k];
  }

  // Catching up across the wrap drops the missed periods as anywhere else.
  SetTime(0xFFFFFFF0u);
  Ctimer timer;
  timer.Start(1.0 / 60.0, 1);
  SetTime(200);
  EXPECT_EQ(timer.IsDue(1, 0), 1);
  EXPECT_EQ(timer.IsDue(1, 0), 0);
  SetTime(216);
  EXPECT_EQ(timer.IsDue(1, 0), 0);
  SetTime(217);
  EXPECT_EQ(timer.IsDue(1, 0), 1);
}

TEST_F(TimerTest, MsUntilDueNamesTheFirstMillisecondThatIsDue) {
  // At every millisecond, before and across the clock's wrap: the wait it
  // names ends exactly where a due-check first answers 1, and reading it
  // changes nothing.
  for (u32 start : {1000u, 0xFFFFFFFFu - 40}) {
    SetTime(start);
    Ctimer timer;
    timer.Start(1.0 / 60.0, 1);
    u32 dueAt = start + timer.MsUntilDue(start);
    EXPECT_EQ(dueAt, start + 17);
    for (u32 t = start; t != start + 120; ++t) {
      SetTime(t);
      const u32 wait = timer.MsUntilDue(t);
      EXPECT_EQ(wait, t == dueAt ? 0u : dueAt - t) << "at " << t;
      EXPECT_EQ(timer.IsDue(0, 1), wait == 0 ? 1 : 0) << "at " << t;
      if (wait == 0) {
        EXPECT_EQ(timer.IsDue(0, 0), 1);
        dueAt = t + timer.MsUntilDue(t);
        EXPECT_TRUE(dueAt - t == 16 || dueAt - t == 17) << "at " << t;
      }
    }
  }
  // Behind: nothing to wait for.
  SetTime(5000);
  Ctimer late;
  late.Start(1.0 / 60.0, 1);
  EXPECT_EQ(late.MsUntilDue(5100), 0u);
}

TEST_F(TimerTest, BehindWithAndWithoutCatchUp) {
  for (u32 catchUp : {0u, 1u}) {
    SetTime(1000);
    Ctimer timer;
    timer.Start(1.0 / 60.0, 1);
    SetTime(1116);  // 100 ms after the first period ended
    int dueInARow = 0;
    while (timer.IsDue(catchUp, 0) && dueInARow < 100) ++dueInARow;
    if (catchUp) {
      EXPECT_EQ(dueInARow, 1);
      SetTime(1132);
      EXPECT_EQ(timer.IsDue(1, 0), 0) << "waits one full period from now";
      SetTime(1133);
      EXPECT_EQ(timer.IsDue(1, 0), 1);
    } else {
      EXPECT_EQ(dueInARow, 6);  // the periods ending at 1016, 1033, 1050, 1066, 1083, 1100
    }
  }
}

TEST_F(TimerTest, PeekAndManualAdvanceLeaveTheDueTimeAlone) {
  SetTime(1000);
  Ctimer peeked;
  peeked.Start(1.0 / 60.0, 1);
  Ctimer manual;
  manual.Start(1.0 / 60.0, 0);
  SetTime(1040);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(peeked.IsDue(0, 1), 1);
    EXPECT_EQ(manual.IsDue(0, 0), 1);
  }
  manual.Advance(0);
  manual.Advance(0);
  EXPECT_EQ(manual.IsDue(0, 0), 0);  // now due at 1050
  // The peeked timer still owes its two periods.
  EXPECT_EQ(peeked.IsDue(0, 0), 1);
  EXPECT_EQ(peeked.IsDue(0, 0), 1);
  EXPECT_EQ(peeked.IsDue(0, 0), 0);
}

TEST_F(TimerTest, StopwatchCountsGameStepsAndPauses) {
  ResetFrameCount();
  Ctimer watch;
  watch.SetDuration(0.25);
  watch.Reset();
  EXPECT_DOUBLE_EQ(watch.GetProgress(), 0.0);
  for (int i = 0; i < 15; ++i) IncrementFrameCount();
  EXPECT_DOUBLE_EQ(watch.GetProgress(), 1.0);
  for (int i = 0; i < 15; ++i) IncrementFrameCount();
  EXPECT_DOUBLE_EQ(watch.GetProgress(), 2.0);

  watch.Pause();
  for (int i = 0; i < 100; ++i) IncrementFrameCount();
  EXPECT_DOUBLE_EQ(watch.GetProgress(), 2.0);
  watch.Resume();
  EXPECT_DOUBLE_EQ(watch.GetProgress(), 2.0);
  for (int i = 0; i < 15; ++i) IncrementFrameCount();
  EXPECT_DOUBLE_EQ(watch.GetProgress(), 3.0);

  // A second pause without a resume measures again from the same start.
  watch.Pause();
  for (int i = 0; i < 15; ++i) IncrementFrameCount();
  watch.Pause();
  EXPECT_DOUBLE_EQ(watch.GetProgress(), 4.0);
  watch.Resume();
  watch.Resume();  // not paused: nothing to undo
  EXPECT_DOUBLE_EQ(watch.GetProgress(), 4.0);
}

TEST_F(TimerTest, StopwatchWithoutDurationIsAlreadyDone) {
  ResetFrameCount();
  for (f64 duration : {0.0, -1.0}) {
    Ctimer watch;
    watch.SetDuration(duration);
    watch.Reset();
    EXPECT_EQ(watch.GetProgress(), 1.0) << duration;
    watch.Pause();
    EXPECT_EQ(watch.GetProgress(), 1.0) << duration;
  }
}

}  // namespace
