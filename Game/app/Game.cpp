#include "Game/app/Game.h"

#include "Engine/graphics/Graphics.h"
#include "Engine/input/Input.h"

namespace {
Cgame *g_game = nullptr;

constexpr f64 kStepSeconds = 1.0 / 60.0;
constexpr i32 kCursorKeyStep = 5;
constexpr i32 kHeld = 1;
}  // namespace

Cgame::Cgame(Cgraphics *graphicsSystem, StateFunction firstState)
    : gameFrames(0),
      renderFrames(0),
      gameFps(60),
      renderFps(60),
      fpsShown(0),
      graphics(graphicsSystem),
      stateFunction(firstState),
      networkHook(nullptr),
      hookEnabled(0),
      quit(0) {
  UpdateSystemTime();
  gameTimer.Start(kStepSeconds, 1);
  renderTimer.Start(kStepSeconds, 1);
  oneSecondTimer.Start(1.0, 1);
  ResetFrameCount();
}

int Cgame::Tick() {
  UpdateSystemTime();

  // Without catch-up the game timer moves on by exactly one period per step,
  // so late steps stay due and run in the next calls.
  if (gameTimer.IsDue(0, 0)) {
    ++gameFrames;
    IncrementFrameCount();
    if (hookEnabled && networkHook) networkHook();
    if (Cinput *input = GetInput()) input->Update();
    if (stateFunction) stateFunction();
  }

  // While the simulation is behind, no frame: catching up comes first. The
  // render timer catches up, so it never makes up frames it missed.
  if (!gameTimer.IsDue(0, 1) && renderTimer.IsDue(1, 0)) {
    ++renderFrames;
    if (graphics) graphics->RenderFrame();
  }

  if (oneSecondTimer.IsDue(0, 0)) {
    gameFps = static_cast<i32>(TakeGameFrames());
    renderFps = static_cast<i32>(TakeRenderFrames());
  }
  return 1;
}

int Cgame::ResyncTimers() {
  // Nothing ticks while loading, so the snapshot still holds the time loading
  // began; measured from there, the load would be replayed after all.
  UpdateSystemTime();
  gameTimer.IsDue(1, 0);
  renderTimer.IsDue(1, 0);
  return 1;
}

u32 Cgame::TakeGameFrames() {
  u32 n = gameFrames;
  gameFrames = 0;
  return n;
}

u32 Cgame::TakeRenderFrames() {
  u32 n = renderFrames;
  renderFrames = 0;
  return n;
}

void Cgame::ToggleFpsDisplay() { fpsShown = fpsShown ? 0 : 1; }

Cgame *GetGame() { return g_game; }
void SetGame(Cgame *game) { g_game = game; }

void MoveCursorByKeys(i32 *x, i32 *y, const i32 directionStates[4]) {
  if (directionStates[kCursorLeft] == kHeld) *x -= kCursorKeyStep;
  if (directionStates[kCursorRight] == kHeld) *x += kCursorKeyStep;
  if (directionStates[kCursorUp] == kHeld) *y -= kCursorKeyStep;
  if (directionStates[kCursorDown] == kHeld) *y += kCursorKeyStep;
}
