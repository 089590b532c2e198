// The game object's pacing, driven with a hand-set clock: game steps never
// lost or invented, frames only when the simulation is current and never more
// than 60 a second, loading time thrown away, the network hook gated.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/input/Input.h"
#include "Engine/util/Timer.h"
#include "Game/app/MenuHooks.h"
#include "Game/app/Game.h"
#include "Platform/clock.h"
#include "Platform/input.h"
#include "Platform/window.h"

namespace {

std::string g_log;
int StateA() {
  g_log += "A";
  return 1;
}
int StateB() {
  g_log += "B";
  return 1;
}
int Hook() {
  g_log += "h";
  return 1;
}
void OpenPause() { g_log += "P"; }
// Logs "!" when it sees Escape just pressed.
int StateSeeingEscape() {
  g_log += "A";
  if (GetInput() && GetInput()->CheckState(1) == Cinput::kStatePressed) g_log += "!";
  return 1;
}
int SwitchToB() {
  g_log += "S";
  GetGame()->SetStateFunction(StateB);
  return 1;
}

class GameTickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log.clear();
    SetManualClock(1000);
  }
  void TearDown() override {
    SetGame(nullptr);
    ReleaseManualClock();
  }

  // The busy main loop: `callsPerMs` ticks at each millisecond up to `until`.
  static void RunUntil(Cgame &game, u32 &now, u32 until, int callsPerMs = 1) {
    while (now < until) {
      SetManualClock(++now);
      for (int i = 0; i < callsPerMs; ++i) game.Tick();
    }
  }
};

TEST_F(GameTickTest, SixtyStepsAndAtMostSixtyFramesASecond) {
  Cgame game(nullptr, StateA);
  u32 now = 1000;
  RunUntil(game, now, 2001, 3);
  EXPECT_EQ(GetFrameCount(), 60u);
  EXPECT_EQ(g_log, std::string(60, 'A'));
  EXPECT_EQ(game.GetGameFps(), 60);
  EXPECT_EQ(game.GetRenderFps(), 60);
}

TEST_F(GameTickTest, LateStepsRunBackToBackThenOneFrame) {
  Cgame game(nullptr, StateA);
  u32 now = 1000;
  RunUntil(game, now, 1500);
  game.TakeRenderFrames();
  u32 stepsBefore = GetFrameCount();

  // The loop stalled (a window drag) for half a second.
  now = 2001;
  SetManualClock(now);
  u32 frames = 0;
  bool stepAfterFrame = false;
  for (int call = 0; call < 60; ++call) {
    u32 steps = GetFrameCount();
    game.Tick();
    EXPECT_LE(GetFrameCount() - steps, 1u) << "one step per call at most";
    if (frames && GetFrameCount() != steps) stepAfterFrame = true;
    frames += game.TakeRenderFrames();
  }
  EXPECT_FALSE(stepAfterFrame) << "a frame was drawn before the steps caught up";
  // Every missed step ran: as many as a loop that never stalled, none more.
  EXPECT_EQ(GetFrameCount(), 60u);
  EXPECT_GT(GetFrameCount() - stepsBefore, 25u);
  // The missed frames are dropped, not made up.
  EXPECT_EQ(frames, 1u);

  // Then the next frame waits a full period.
  RunUntil(game, now, 2017);
  EXPECT_EQ(game.TakeRenderFrames(), 0u);
  RunUntil(game, now, 2018);
  EXPECT_EQ(game.TakeRenderFrames(), 1u);
}

TEST_F(GameTickTest, SlowFramesSkipFramesNotSteps) {
  Cgame game(nullptr, StateA);
  u32 now = 1000;
  // Every pass that draws takes 40 ms; in between, the loop spins without
  // the clock moving until the steps have caught up and a frame is drawn.
  for (int cycle = 0; cycle < 100; ++cycle) {
    now += 40;
    SetManualClock(now);
    for (int call = 0; call < 6; ++call) game.Tick();
  }
  EXPECT_NEAR(game.GetGameFps(), 60, 2);
  EXPECT_NEAR(game.GetRenderFps(), 25, 1);

  // A fast loop again: back to 60 frames a second.
  RunUntil(game, now, now + 2000);
  EXPECT_EQ(game.GetGameFps(), 60);
  EXPECT_EQ(game.GetRenderFps(), 60);
}

TEST_F(GameTickTest, ResyncTimersDiscardsLoadingTime) {
  Cgame game(nullptr, StateA);
  u32 now = 6000;  // five seconds of loading
  SetManualClock(now);
  game.ResyncTimers();
  for (int call = 0; call < 10; ++call) game.Tick();
  EXPECT_EQ(GetFrameCount(), 0u);
  EXPECT_EQ(game.TakeRenderFrames(), 0u);
  RunUntil(game, now, 6016);
  EXPECT_EQ(GetFrameCount(), 0u);
  RunUntil(game, now, 6017);
  EXPECT_EQ(GetFrameCount(), 1u);
  EXPECT_EQ(game.TakeRenderFrames(), 1u);
}

// A loop that sleeps for GetIdleMs between ticks runs the same steps and
// draws the same frames at the same milliseconds as one that ticks at every
// millisecond as long as it finds work, stalls included (late steps still run
// back to back), and it
// never ticks in vain: each call finds a step, a frame or the fps update due.
TEST_F(GameTickTest, SleepingForTheIdleTimeChangesNoStepAndNoFrame) {
  // One pass: the events it caused at the clock's current time ("1017s" a
  // step, "1017f" a frame).
  auto pass = [](Cgame &game, u32 now, std::vector<std::string> &events) {
    const u32 steps = GetFrameCount();
    const i32 fps = game.GetRenderFps();
    game.Tick();
    const u32 stepped = GetFrameCount() - steps;
    const u32 drawn = game.TakeRenderFrames();
    if (stepped) events.push_back(std::to_string(now) + "s");
    if (drawn) events.push_back(std::to_string(now) + "f");
    return stepped || drawn || game.GetRenderFps() != fps;
  };
  const u32 stallAt = 1700, stallTo = 1950, end = 3000;

  std::vector<std::string> busy;
  {
    ResetFrameCount();
    SetManualClock(1000);
    Cgame game(nullptr, StateA);
    for (u32 now = 1001; now <= end; ++now) {
      if (now == stallAt) now = stallTo;
      SetManualClock(now);
      // As many passes as find work: late steps run back to back.
      for (int i = 0; i < 100 && pass(game, now, busy); ++i) {
      }
    }
  }
  std::vector<std::string> sleeping;
  u32 calls = 0, vain = 0;
  {
    ResetFrameCount();
    SetManualClock(1000);
    Cgame game(nullptr, StateA);
    u32 now = 1000;
    while (now <= end) {
      const u32 idle = game.GetIdleMs();
      if (now < stallAt && now + idle >= stallAt) {
        now = stallTo;
      } else {
        now += idle;
      }
      if (now > end) break;
      SetManualClock(now);
      ++calls;
      if (!pass(game, now, sleeping)) ++vain;
    }
  }
  EXPECT_GT(busy.size(), 200u);
  ASSERT_EQ(sleeping.size(), busy.size());
  for (size_t i = 0; i < busy.size(); ++i) ASSERT_EQ(sleeping[i], busy[i]) << "event " << i;
  EXPECT_EQ(vain, 0u) << "of " << calls << " calls";
}

TEST_F(GameTickTest, HookRunsBeforeTheStateOnlyWhileEnabledAndSet) {
  struct Case {
    u32 enabled;
    NetworkHook hook;
    const char *log;
  } cases[] = {
      {0, nullptr, "AA"},
      {0, Hook, "AA"},
      {1, nullptr, "AA"},
      {1, Hook, "hAhA"},
  };
  for (const Case &c : cases) {
    g_log.clear();
    SetManualClock(1000);
    Cgame game(nullptr, StateA);
    game.SetNetworkHook(c.hook);
    game.SetHookEnabled(c.enabled);
    u32 now = 1000;
    RunUntil(game, now, 1034);  // two steps
    EXPECT_EQ(g_log, c.log) << "enabled " << c.enabled << ", hook " << (c.hook != nullptr);
  }
}

TEST_F(GameTickTest, InstalledStateTakesOverAtTheNextStep) {
  IncrementFrameCount();
  Cgame game(nullptr, SwitchToB);
  SetGame(&game);
  EXPECT_EQ(GetFrameCount(), 0u) << "the step counter starts with the game object";
  u32 now = 1000;
  RunUntil(game, now, 1051);  // three steps
  EXPECT_EQ(g_log, "SBB");
}

TEST_F(GameTickTest, FpsDisplayToggles) {
  Cgame game(nullptr, StateA);
  EXPECT_EQ(game.IsFpsShown(), 0u);
  game.ToggleFpsDisplay();
  EXPECT_EQ(game.IsFpsShown(), 1u);
  game.ToggleFpsDisplay();
  EXPECT_EQ(game.IsFpsShown(), 0u);
}

TEST(MoveCursorByKeys, OnlyHeldDirectionsMove) {
  struct Case {
    i32 states[4];  // left, right, up, down
    i32 x, y;
  } cases[] = {
      {{0, 0, 0, 0}, 100, 100},
      {{1, 0, 0, 0}, 95, 100},
      {{0, 1, 0, 1}, 105, 105},
      {{0, 0, 1, 0}, 100, 95},
      {{2, 2, 2, 2}, 100, 100},  // pressed this poll only: no move
      {{3, 0, 0, 4}, 100, 100},  // released, invalid
      {{1, 1, 0, 0}, 100, 100},  // opposite keys cancel
  };
  for (const Case &c : cases) {
    i32 x = 100, y = 100;
    MoveCursorByKeys(&x, &y, c.states);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
  }
  // Not clamped here: the next mouse update does that.
  i32 x = 2, y = 0;
  const i32 upLeft[4] = {1, 0, 1, 0};
  MoveCursorByKeys(&x, &y, upLeft);
  EXPECT_EQ(x, -3);
  EXPECT_EQ(y, -5);
}

}  // namespace

TEST_F(GameTickTest, EscapeOpensThePauseAtTheNextStepBeforeTheStateSeesItHeld) {
  ClearInputRecords();
  auto window = GameWindow::CreateHeadless("tick", 800, 600);
  Cinput input;
  input.Init(window.get());
  SetInput(&input);
  Cgame game(nullptr, StateSeeingEscape);
  SetGame(&game);
  SetMenuHooks({.openPauseMenu = OpenPause});
  PushKeyRecord(1, true);
  u32 now = 1000;
  RunUntil(game, now, 1051);  // three steps
  // The state function has the fresh press; the opener sees it one step
  // later, when the state function reads it as held: one press never both
  // opens the pause menu and acts in it.
  EXPECT_EQ(g_log, "A!PAA");
  SetMenuHooks({});
  SetInput(nullptr);
}
